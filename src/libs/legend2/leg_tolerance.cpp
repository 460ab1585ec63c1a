#include "leg_tolerance.h"

#include "leg_text_io.h"
#include "leg_types.h"

#include "BaMath.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Legend2
{
namespace
{
struct PassTypeNames
{
  const char* token;
  const char* name;
};

constexpr PassTypeNames PASS_TYPE_NAMES[10] = {{"pos_pass", "pos. pass"},     {"pos_warn", "pos. warn"},
                                               {"pos_failed", "pos. failed"}, {"pos_extrema", "pos. extrema"},
                                               {"unused", "unused"},          {"novalue", "no value"},
                                               {"neg_pass", "neg. pass"},     {"neg_warn", "neg. warn"},
                                               {"neg_failed", "neg. failed"}, {"neg_extrema", "neg. extrema"}};

// The types of the oldest stored form, in their stored order.
constexpr TolerancePassType_t OLD_STORED_TYPES[5] = {TOL_NEG_PASS, TOL_NEG_WARN, TOL_NEG_FAILED, TOL_NO_VALUE,
                                                     TOL_UNUSED};
// The types of the oldest parameter text, in their order there.
constexpr TolerancePassType_t OLD_PARAMETER_TYPES[5] = {TOL_POS_PASS, TOL_POS_WARN, TOL_POS_FAILED, TOL_NO_VALUE,
                                                        TOL_UNUSED};

QString defaultTitle()
{
  return Kyb::translate("LegendTolerances", "tol. #keep translation short");
}

QString storedTitle()
{
  return Kyb::translate("LegendTolerances", "tolerances");
}

// Doubles mapped onto unsigned integers in the order of the doubles, +0 and -0 alike.
std::uint64_t orderedKey(double value)
{
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & ~(std::uint64_t(1) << 63);
  const std::uint64_t middle = std::uint64_t(1) << 63;
  return (bits >> 63) ? middle - magnitude : middle + magnitude;
}

bool withinOneUlp(double a, double b)
{
  const std::uint64_t ka = orderedKey(a);
  const std::uint64_t kb = orderedKey(b);
  return (ka > kb ? ka - kb : kb - ka) <= 1;
}

ToleranceParams::PassTypeEntry readEntry(Kyb::IO::InStream* stream, TolerancePassType_t* type)
{
  ToleranceParams::PassTypeEntry entry;
  unsigned int value = 0;
  stream->readUInt(&value);
  *type = TolerancePassType_t(value);
  stream->readColor(&entry.color);
  stream->readBool(&entry.valid);
  stream->readColor(&entry.label_color);
  stream->readString(&entry.text);
  stream->readString(&entry.label_text);
  return entry;
}

std::istream& readEntry(std::istream& in, TolerancePassType_t* type, ToleranceParams::PassTypeEntry* entry)
{
  std::uint32_t value = 0;
  in >> value >> entry->color >> entry->valid >> entry->label_color;
  TextIO::readText(in, &entry->text);
  TextIO::readText(in, &entry->label_text);
  *type = TolerancePassType_t(value);
  return in;
}
} // namespace

// ---- ToleranceData

bool ToleranceData::operator==(const ToleranceData& other) const
{
  return m_in_use == other.m_in_use && withinOneUlp(m_first, other.m_first) && withinOneUlp(m_second, other.m_second);
}

void ToleranceData::saveStream(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(17, 2);
  stream->writeDouble(m_first);
  stream->writeDouble(m_second);
  stream->writeBool(m_in_use);
  stream->endBlock();
}

void ToleranceData::loadStream(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version != 1 && version != 2)
    throw Kyb::IO::StreamException(QStringLiteral("failed to load tolerance data"));
  double first = 0.0, second = 0.0, ignoredNumber = 0.0;
  bool inUse = false, ignoredFlag = false;
  stream->readDouble(&first);
  stream->readDouble(&second);
  if (version == 1)
    stream->readDouble(&ignoredNumber);
  stream->readBool(&inUse);
  if (version == 1)
    stream->readBool(&ignoredFlag);
  stream->closeBlock();
  *this = ToleranceData(first, second, inUse);
}

std::ostream& ToleranceData::save(std::ostream& out) const
{
  out << 2 << ' ';
  TextIO::writeDouble(out, m_first);
  out << ' ';
  TextIO::writeDouble(out, m_second);
  out << ' ' << (m_in_use ? 1 : 0) << ' ';
  return out;
}

std::istream& ToleranceData::load(std::istream& in)
{
  unsigned int version = 0;
  if (!(in >> version))
    return in;
  if (version != 1 && version != 2)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  TextIO::readDouble(in, &m_first);
  TextIO::readDouble(in, &m_second);
  if (version == 1)
  {
    double ignored = 0.0;
    TextIO::readDouble(in, &ignored);
  }
  return in >> m_in_use;
}

std::ostream& operator<<(std::ostream& out, const ToleranceData& data)
{
  return data.save(out);
}

std::istream& operator>>(std::istream& in, ToleranceData& data)
{
  return data.load(in);
}

// ---- ToleranceParams

ToleranceParams::ToleranceParams() : m_title(defaultTitle()) {}

ToleranceParams::ToleranceParams(const QString& title) : m_title(title) {}

std::vector<TolerancePassType_t> ToleranceParams::getAllTolerancePassTypes()
{
  return {TOL_POS_EXTREMA, TOL_POS_FAILED, TOL_POS_WARN,    TOL_POS_PASS, TOL_NEG_PASS,
          TOL_NEG_WARN,    TOL_NEG_FAILED, TOL_NEG_EXTREMA, TOL_NO_VALUE, TOL_UNUSED};
}

QString ToleranceParams::getTolerancePassToken(TolerancePassType_t type)
{
  return QString::fromLatin1(PASS_TYPE_NAMES[type <= TOL_NEG_EXTREMA ? type : TOL_NO_VALUE].token);
}

QString ToleranceParams::getTolerancePassName(TolerancePassType_t type)
{
  if (type > TOL_NEG_EXTREMA)
    return QStringLiteral("none");
  return Kyb::translate("LegendToleranceTypes", PASS_TYPE_NAMES[type].name);
}

TolerancePassType_t ToleranceParams::getTolerancePassType(const QString& token)
{
  for (std::uint32_t type = 0; type <= TOL_NEG_EXTREMA; ++type)
    if (token == QLatin1String(PASS_TYPE_NAMES[type].token))
      return TolerancePassType_t(type);
  throw Kyb::ParamError(QStringLiteral("Unknown Tolerance type '%1'").arg(token), -1);
}

const ToleranceParams::PassTypeEntry& ToleranceParams::entry(TolerancePassType_t type) const
{
  static const PassTypeEntry defaultEntry;
  const auto found = m_entries.find(type);
  return found == m_entries.end() ? defaultEntry : found->second;
}

void ToleranceParams::setWarningLevel(double level)
{
  m_warning_level = level < 0 ? 0.0 : (level > 1 ? 1.0 : level);
}

void ToleranceParams::setExtremaLevel(double level)
{
  m_extrema_level = level < 1 ? 1.0 : level;
}

void ToleranceParams::setColor(TolerancePassType_t type, Kyb::Color color, bool valid)
{
  PassTypeEntry& record = m_entries[type];
  record.color = color;
  record.valid = valid;
}

TolerancePassType_t ToleranceParams::testTolerance(const ToleranceData& data, double value, double* ratio) const
{
  if (ratio)
    *ratio = DBL_MAX;
  if (!data.isInUse())
    return TOL_UNUSED;
  if (value == UNCOMPUTED_VALUE)
    return TOL_NO_VALUE;
  const double mid = (data.getFirstLimit() + data.getSecondLimit()) * 0.5;
  const double dev = value - mid;
  const double half = std::fabs(data.getFirstLimit() - data.getSecondLimit()) * 0.5;
  if (ratio)
  {
    if (Kyb::isEqual(dev, 0.0))
      *ratio = 0.0;
    else if (!Kyb::isEqual(half, 0.0))
      *ratio = dev / half;
  }
  return classify(data, value);
}

std::vector<TolerancePassType_t> ToleranceParams::getPassTypesForDrawing() const
{
  std::vector<TolerancePassType_t> types;
  if (!m_negative_linked)
  {
    if (m_extrema_level_used)
      types.push_back(TOL_NEG_EXTREMA);
    types.push_back(TOL_NEG_FAILED);
    if (m_warning_level_used)
      types.push_back(TOL_NEG_WARN);
    types.push_back(TOL_NEG_PASS);
  }
  types.push_back(TOL_POS_PASS);
  if (m_warning_level_used)
    types.push_back(TOL_POS_WARN);
  types.push_back(TOL_POS_FAILED);
  if (m_extrema_level_used)
    types.push_back(TOL_POS_EXTREMA);
  return types;
}

std::vector<QString> ToleranceParams::getStringsForDrawing() const
{
  std::vector<QString> texts;
  for (TolerancePassType_t type : getPassTypesForDrawing())
    texts.push_back(getText(type));
  return texts;
}

bool ToleranceParams::hasSameSettings(const ToleranceParams& other) const
{
  if (m_title != other.m_title || m_negative_linked != other.m_negative_linked ||
      m_colors_linked != other.m_colors_linked || m_texts_linked != other.m_texts_linked ||
      m_warning_level_used != other.m_warning_level_used || m_extrema_level_used != other.m_extrema_level_used ||
      !Kyb::isEqual(m_warning_level, other.m_warning_level) || !Kyb::isEqual(m_extrema_level, other.m_extrema_level))
    return false;
  for (TolerancePassType_t type : getAllTolerancePassTypes())
    if (!(entry(type) == other.entry(type)))
      return false;
  return true;
}

bool ToleranceParams::operator==(const ToleranceParams& other) const
{
  return m_template_name == other.m_template_name && hasSameSettings(other);
}

bool ToleranceParams::isEquivalent(const ToleranceParams& other) const
{
  return hasSameSettings(other);
}

// ---- parameter text

QString ToleranceParams::getParameterString() const
{
  std::vector<QString> tokens, texts, labelTexts;
  std::vector<Kyb::Color> colors, labelColors;
  std::vector<bool> valid;
  for (TolerancePassType_t type : getAllTolerancePassTypes())
  {
    const PassTypeEntry& record = entry(type);
    tokens.push_back(getTolerancePassToken(type));
    colors.push_back(record.color);
    valid.push_back(record.valid);
    texts.push_back(record.text);
    labelColors.push_back(record.label_color);
    labelTexts.push_back(record.label_text);
  }
  using Kyb::Parse;
  return Parse::createString(PARAM_TEMPLATE_NAME, m_template_name) + Parse::createString(PARAM_TITLE, m_title) +
         Parse::createBool(PARAM_LINK_NEGATIVE, m_negative_linked) +
         Parse::createBool(PARAM_LINK_COLORS, m_colors_linked) + Parse::createBool(PARAM_LINK_STRINGS, m_texts_linked) +
         Parse::createDouble(PARAM_WARNING_LEVEL, m_warning_level) +
         Parse::createDouble(PARAM_EXTREMA_LEVEL, m_extrema_level) +
         Parse::createBool(PARAM_USE_WARNING, m_warning_level_used) +
         Parse::createBool(PARAM_USE_EXTREMA, m_extrema_level_used) +
         Parse::createStringVector(PARAM_TOLERANCE_TYPES, tokens) +
         Parse::createColorVector(PARAM_TOLERANCE_COLORS, colors) +
         Parse::createBoolVector(PARAM_TOLERANCE_COLORS_VALID, valid) +
         Parse::createStringVector(PARAM_TOLERANCE_STRINGS, texts) +
         Parse::createColorVector(PARAM_TOLERANCE_LABEL_COLORS, labelColors) +
         Parse::createStringVector(PARAM_TOLERANCE_LABEL_STRINGS, labelTexts);
}

void ToleranceParams::createFromParameterString(QString& text)
{
  using Kyb::Parse;
  if (Parse::parameterExists(text, PARAM_TEMPLATE_NAME))
    m_template_name = Parse::getString(text, PARAM_TEMPLATE_NAME);
  if (Parse::parameterExists(text, PARAM_TITLE))
    m_title = Parse::getString(text, PARAM_TITLE);
  for (const char* key : {PARAM_LINK_NEGATIVE, PARAM_LINK_COLORS, PARAM_LINK_STRINGS, PARAM_WARNING_LEVEL,
                          PARAM_EXTREMA_LEVEL, PARAM_USE_WARNING, PARAM_USE_EXTREMA, PARAM_TOLERANCE_TYPES})
    if (Parse::parameterExists(text, key))
    {
      readCurrentParameters(text);
      return;
    }
  readOldParameters(text);
}

void ToleranceParams::readCurrentParameters(QString& text)
{
  using Kyb::Parse;
  const auto readFlag = [&text](const char* key, bool* flag) {
    if (Parse::parameterExists(text, key))
      *flag = Parse::getBool(text, key);
  };
  readFlag(PARAM_LINK_NEGATIVE, &m_negative_linked);
  readFlag(PARAM_LINK_COLORS, &m_colors_linked);
  readFlag(PARAM_LINK_STRINGS, &m_texts_linked);
  if (Parse::parameterExists(text, PARAM_WARNING_LEVEL))
    m_warning_level = Parse::getDouble(text, PARAM_WARNING_LEVEL, 0.0, 1.0);
  if (Parse::parameterExists(text, PARAM_EXTREMA_LEVEL))
    m_extrema_level = Parse::getDouble(text, PARAM_EXTREMA_LEVEL, 1.0, DBL_MAX);
  readFlag(PARAM_USE_WARNING, &m_warning_level_used);
  readFlag(PARAM_USE_EXTREMA, &m_extrema_level_used);

  std::vector<TolerancePassType_t> types;
  if (Parse::parameterExists(text, PARAM_TOLERANCE_TYPES))
    for (const QString& token : Parse::getStringVector(text, PARAM_TOLERANCE_TYPES, 0, UINT_MAX))
    {
      const TolerancePassType_t type = getTolerancePassType(token);
      if (std::find(types.begin(), types.end(), type) != types.end())
        throw Kyb::ParamError(QStringLiteral("Multiple Tolerance type '%1'").arg(token), -1);
      types.push_back(type);
    }
  const unsigned int n = unsigned(types.size());
  if (Parse::parameterExists(text, PARAM_TOLERANCE_COLORS))
  {
    const std::vector<Kyb::Color> colors = Parse::getColorVector(text, PARAM_TOLERANCE_COLORS, n, n);
    for (unsigned int i = 0; i < n; ++i)
      m_entries[types[i]].color = colors[i];
  }
  if (Parse::parameterExists(text, PARAM_TOLERANCE_COLORS_VALID))
  {
    const std::vector<bool> valid = Parse::getBoolVector(text, PARAM_TOLERANCE_COLORS_VALID, n, n);
    for (unsigned int i = 0; i < n; ++i)
      m_entries[types[i]].valid = valid[i];
  }
  if (Parse::parameterExists(text, PARAM_TOLERANCE_STRINGS))
  {
    const std::vector<QString> texts = Parse::getStringVector(text, PARAM_TOLERANCE_STRINGS, n, n);
    for (unsigned int i = 0; i < n; ++i)
      m_entries[types[i]].text = texts[i];
  }
  if (Parse::parameterExists(text, PARAM_TOLERANCE_LABEL_COLORS))
  {
    const std::vector<Kyb::Color> colors = Parse::getColorVector(text, PARAM_TOLERANCE_LABEL_COLORS, n, n);
    for (unsigned int i = 0; i < n; ++i)
      m_entries[types[i]].label_color = colors[i];
  }
  if (Parse::parameterExists(text, PARAM_TOLERANCE_LABEL_STRINGS))
  {
    const std::vector<QString> texts = Parse::getStringVector(text, PARAM_TOLERANCE_LABEL_STRINGS, n, n);
    for (unsigned int i = 0; i < n; ++i)
      m_entries[types[i]].label_text = texts[i];
  }
}

void ToleranceParams::readOldParameters(QString& text)
{
  using Kyb::Parse;
  const bool hasColors = Parse::parameterExists(text, PARAM_TOLERANCE_COLORS);
  const bool hasTexts = Parse::parameterExists(text, PARAM_TOLERANCE_STRINGS);
  if (!hasColors && !hasTexts)
    return;
  m_negative_linked = m_colors_linked = m_texts_linked = true;
  if (hasColors)
  {
    const std::vector<Kyb::Color> colors = Parse::getColorVector(text, PARAM_TOLERANCE_COLORS, 5, 5);
    for (unsigned int i = 0; i < 5; ++i)
    {
      setColor(OLD_PARAMETER_TYPES[i], colors[i], true);
      setLabelColor(OLD_PARAMETER_TYPES[i], colors[i]);
    }
  }
  if (hasTexts)
  {
    const std::vector<QString> texts = Parse::getStringVector(text, PARAM_TOLERANCE_STRINGS, 5, 5);
    for (unsigned int i = 0; i < 5; ++i)
    {
      setText(OLD_PARAMETER_TYPES[i], texts[i]);
      setLabelText(OLD_PARAMETER_TYPES[i], texts[i]);
    }
  }
}

// ---- oldest stored form

void ToleranceParams::setOldDefaults()
{
  m_template_name.clear();
  m_title = storedTitle();
  m_warning_level = 0.75;
  m_extrema_level = 1.5;
  m_negative_linked = m_colors_linked = m_texts_linked = true;
  m_warning_level_used = true;
  m_extrema_level_used = false;
  m_entries.clear();
}

void ToleranceParams::applyOldColor(TolerancePassType_t type, Kyb::Color color)
{
  for (TolerancePassType_t target : {type, getPositivePassType(type)})
  {
    setColor(target, color, true);
    setLabelColor(target, color);
  }
}

void ToleranceParams::applyOldText(TolerancePassType_t type, const QString& text)
{
  for (TolerancePassType_t target : {type, getPositivePassType(type)})
  {
    setText(target, text);
    setLabelText(target, text);
  }
}

// ---- block stream

void ToleranceParams::save(Kyb::IO::OutStream* stream) const
{
  using Kyb::IO::Stream;
  std::uint64_t size = 25 + std::uint64_t(Stream::sizeOf(m_template_name)) + Stream::sizeOf(m_title);
  for (const auto& [type, record] : m_entries)
    size += 13 + std::uint64_t(Stream::sizeOf(record.text)) + Stream::sizeOf(record.label_text);
  stream->beginBlock(Stream::blockSize(size), 4);
  stream->writeString(m_template_name);
  stream->writeString(m_title);
  stream->writeBool(m_negative_linked);
  stream->writeBool(m_colors_linked);
  stream->writeBool(m_texts_linked);
  stream->writeDouble(m_warning_level);
  stream->writeDouble(m_extrema_level);
  stream->writeBool(m_warning_level_used);
  stream->writeBool(m_extrema_level_used);
  stream->writeUInt(unsigned(m_entries.size()));
  for (const auto& [type, record] : m_entries)
  {
    stream->writeUInt(type);
    stream->writeColor(record.color);
    stream->writeBool(record.valid);
    stream->writeColor(record.label_color);
    stream->writeString(record.text);
    stream->writeString(record.label_text);
  }
  stream->endBlock();
}

void ToleranceParams::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version < 1 || version > 4)
  {
    m_title = storedTitle();
    throw Kyb::IO::StreamException(QStringLiteral("failed to load tolerance parameters"));
  }
  // Read into a copy: a damaged block leaves this object as it was.
  ToleranceParams loaded = *this;
  loaded.m_title = storedTitle();
  if (version == 1)
  {
    loaded.setOldDefaults();
    Kyb::Color colors[5];
    for (Kyb::Color& color : colors)
      stream->readColor(&color);
    for (unsigned int i = 0; i < 5; ++i)
      loaded.applyOldColor(OLD_STORED_TYPES[i], colors[i]);
    for (TolerancePassType_t type : OLD_STORED_TYPES)
    {
      QString text;
      stream->readString(&text);
      loaded.applyOldText(type, text);
    }
  }
  else
  {
    stream->readString(&loaded.m_template_name);
    if (version >= 3)
      stream->readString(&loaded.m_title);
    stream->readBool(&loaded.m_negative_linked);
    stream->readBool(&loaded.m_colors_linked);
    stream->readBool(&loaded.m_texts_linked);
    stream->readDouble(&loaded.m_warning_level);
    stream->readDouble(&loaded.m_extrema_level);
    loaded.m_warning_level_used = loaded.m_extrema_level_used = true;
    if (version == 4)
    {
      stream->readBool(&loaded.m_warning_level_used);
      stream->readBool(&loaded.m_extrema_level_used);
    }
    unsigned int count = 0;
    stream->readUInt(&count);
    // The smallest entry: type, two colours, flag and two empty strings.
    if (count > stream->getBytesLeft() / 21)
      throw Kyb::IO::StreamException(QStringLiteral("failed to load tolerance parameters"));
    loaded.m_entries.clear();
    for (unsigned int i = 0; i < count; ++i)
    {
      TolerancePassType_t type = TOL_UNUSED;
      const PassTypeEntry record = readEntry(stream, &type);
      loaded.m_entries[type] = record;
    }
  }
  stream->closeBlock();
  *this = std::move(loaded);
}

// ---- text stream

std::ostream& ToleranceParams::writeToStream(std::ostream& out) const
{
  out << 4 << ' ';
  TextIO::writeText(out, m_template_name);
  out << ' ';
  TextIO::writeText(out, m_title);
  out << ' ' << m_negative_linked << ' ' << m_colors_linked << ' ' << m_texts_linked << ' ';
  TextIO::writeDouble(out, m_warning_level);
  out << ' ';
  TextIO::writeDouble(out, m_extrema_level);
  out << ' ' << m_warning_level_used << ' ' << m_extrema_level_used << ' ' << m_entries.size();
  for (const auto& [type, record] : m_entries)
  {
    out << ' ' << std::uint32_t(type) << ' ' << record.color << ' ' << record.valid << ' ' << record.label_color << ' ';
    TextIO::writeText(out, record.text);
    out << ' ';
    TextIO::writeText(out, record.label_text);
  }
  return out;
}

std::istream& ToleranceParams::readFromStream(std::istream& in)
{
  unsigned int version = 0;
  if (!(in >> version))
    return in;
  if (version < 1 || version > 4)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  ToleranceParams loaded = *this;
  if (version == 1)
  {
    loaded.setOldDefaults();
    Kyb::Color colors[5];
    for (Kyb::Color& color : colors)
      in >> color;
    QString texts[5];
    for (QString& text : texts)
      TextIO::readText(in, &text);
    for (unsigned int i = 0; i < 5; ++i)
    {
      loaded.applyOldColor(OLD_STORED_TYPES[i], colors[i]);
      loaded.applyOldText(OLD_STORED_TYPES[i], texts[i]);
    }
  }
  else
  {
    TextIO::readText(in, &loaded.m_template_name);
    if (version >= 3)
      TextIO::readText(in, &loaded.m_title);
    else
      loaded.m_title = storedTitle();
    double warning = 0.0, extrema = 0.0;
    in >> loaded.m_negative_linked >> loaded.m_colors_linked >> loaded.m_texts_linked;
    TextIO::readDouble(in, &warning);
    TextIO::readDouble(in, &extrema);
    loaded.setWarningLevel(warning);
    loaded.setExtremaLevel(extrema);
    loaded.m_warning_level_used = true;
    loaded.m_extrema_level_used = version != 2;
    if (version == 4)
      in >> loaded.m_warning_level_used >> loaded.m_extrema_level_used;
    unsigned int count = 0;
    in >> count;
    // Entries grow as they are read: the count alone never sizes anything.
    loaded.m_entries.clear();
    for (unsigned int i = 0; i < count && in; ++i)
    {
      TolerancePassType_t type = TOL_UNUSED;
      PassTypeEntry record;
      if (readEntry(in, &type, &record))
        loaded.m_entries[type] = record;
    }
  }
  if (in)
    *this = std::move(loaded);
  return in;
}

std::ostream& operator<<(std::ostream& out, const ToleranceParams& params)
{
  return params.writeToStream(out);
}

std::istream& operator>>(std::istream& in, ToleranceParams& params)
{
  return params.readFromStream(in);
}

} // namespace Kyb::Legend2
