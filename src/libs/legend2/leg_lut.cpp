#include "leg_lut.h"

#include "leg_text_io.h"

#include "BaMath.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Legend2
{
std::vector<LUT::LUTInfo> LUT::_system_luts;

namespace
{
struct SystemEntry
{
  double value;
  std::uint8_t r, g, b;
};

struct SystemTable
{
  const char* id;
  bool discrete;
  std::vector<SystemEntry> entries;
};

const std::vector<SystemTable>& systemTables()
{
  static const std::vector<SystemTable> tables = {
      {COLOR_LUT_256,
       false,
       {{0, 0, 0, 255},
        {0.25, 0, 255, 255},
        {0.3125, 0, 255, 255},
        {0.5, 0, 255, 0},
        {0.6875, 255, 255, 0},
        {0.75, 255, 255, 0},
        {1, 255, 0, 0}}},
      {COLOR_FEM_256,
       false,
       {{0, 0, 0, 160},
        {0.09375, 0, 0, 255},
        {0.25, 0, 255, 255},
        {0.375, 0, 160, 0},
        {0.4375, 0, 255, 0},
        {0.625, 255, 255, 0},
        {0.75, 255, 128, 0},
        {0.875, 255, 0, 0},
        {1, 210, 0, 210}}},
      {COLOR_LUT_8,
       true,
       {{-1, 0, 0, 160},
        {-0.75, 0, 0, 255},
        {-0.5, 0, 255, 255},
        {-0.25, 0, 160, 0},
        {0, 0, 255, 0},
        {0.25, 255, 255, 0},
        {0.5, 255, 128, 0},
        {0.75, 255, 0, 0},
        {1, 255, 0, 0}}},
      {COLOR_LUT_5,
       true,
       {{-1, 0, 0, 255}, {-0.6, 0, 255, 255}, {-0.2, 0, 255, 0}, {0.2, 255, 255, 0}, {0.6, 255, 0, 0}, {1, 255, 0, 0}}},
      {GRAY_LUT_256, false, {{0, 60, 60, 60}, {1, 240, 240, 240}}},
      {GRAY_LUT_8,
       true,
       {{-1, 60, 60, 60},
        {-0.75, 83, 83, 83},
        {-0.5, 105, 105, 105},
        {-0.25, 128, 128, 128},
        {0, 150, 150, 150},
        {0.25, 173, 173, 173},
        {0.5, 195, 195, 195},
        {0.75, 218, 218, 218},
        {1, 240, 240, 240}}},
      {GO_NOGO_LUT, true, {{-1, 255, 0, 0}, {-0.333, 0, 255, 0}, {0.333, 255, 0, 0}, {1, 255, 0, 0}}},
  };
  return tables;
}

// The table of an id; any unknown id gives the first, "color_lut_256".
const SystemTable& systemTable(const QString& id)
{
  for (const SystemTable& table : systemTables())
    if (id == QLatin1String(table.id))
      return table;
  return systemTables().front();
}

// The LUT comparison: the other table's value is the reference.
bool isEqualValue(double value, double reference)
{
  return Kyb::isEqual(value, reference, 1e-8);
}

std::vector<Kyb::Color> colorsOf(const std::vector<LutEntry>& entries)
{
  std::vector<Kyb::Color> colors;
  colors.reserve(entries.size());
  for (const LutEntry& entry : entries)
    colors.push_back(entry.getColor());
  return colors;
}
} // namespace

LUT::LUT(const QString& systemMapId)
{
  setSystemMap(systemMapId);
}

const LutEntry& LUT::getEntry(unsigned int index) const
{
  if (index >= m_entries.size())
    KYB_PROG_ERROR("invalid LUT index");
  return m_entries[index];
}

unsigned int LUT::setEntry(unsigned int index, const LutEntry& entry)
{
  if (index >= m_entries.size())
    KYB_PROG_ERROR("invalid LUT index");
  const double oldValue = m_entries[index].getValue();
  m_entries[index] = entry;
  if (entry.getValue() < oldValue)
  {
    while (index > 0 && m_entries[index - 1].getValue() > entry.getValue())
    {
      std::swap(m_entries[index - 1], m_entries[index]);
      --index;
    }
  }
  else if (entry.getValue() > oldValue)
  {
    while (index + 1 < m_entries.size() && m_entries[index + 1].getValue() < entry.getValue())
    {
      std::swap(m_entries[index + 1], m_entries[index]);
      ++index;
    }
  }
  return index;
}

unsigned int LUT::insertEntry(const LutEntry& entry)
{
  const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), entry.getValue(),
                                      [](double value, const LutEntry& e) { return value < e.getValue(); });
  return static_cast<unsigned int>(m_entries.insert(place, entry) - m_entries.begin());
}

unsigned int LUT::insertEntry(double value, Kyb::Color color, bool valid)
{
  return insertEntry(LutEntry(value, color, valid));
}

void LUT::deleteEntry(unsigned int index)
{
  if (index >= m_entries.size())
    KYB_PROG_ERROR("invalid LUT index");
  m_entries.erase(m_entries.begin() + index);
}

void LUT::setValues(const std::vector<double>& values)
{
  if (values.size() != m_entries.size())
    KYB_PROG_ERROR("invalid number of LUT values");
  if (std::is_sorted(values.begin(), values.end()) == false)
    KYB_PROG_ERROR("invalid series of LUT values");
  for (std::size_t k = 0; k < values.size(); ++k)
    m_entries[k].setValue(values[k]);
}

void LUT::setRange(double low, double high)
{
  if (m_entries.empty() || (getMinimum() == low && getMaximum() == high))
    return;
  const double first = getMinimum();
  const double last = getMaximum();
  const std::size_t n = m_entries.size();
  for (std::size_t k = 0; k < n; ++k)
  {
    double f = 0.0;
    if (first != last)
      f = (m_entries[k].getValue() - first) / (last - first);
    else if (n >= 2)
      f = double(k) / double(n - 1);
    m_entries[k].setValue((1 - f) * low + f * high);
  }
}

void LUT::normalize()
{
  if (m_entries.empty() || (getMinimum() == 0.0 && getMaximum() == 1.0))
    return;
  const double first = getMinimum();
  const double last = getMaximum();
  const std::size_t n = m_entries.size();
  for (std::size_t k = 0; k < n; ++k)
  {
    if (first != last)
      m_entries[k].setValue((m_entries[k].getValue() - first) / (last - first));
    else
      m_entries[k].setValue(n >= 2 ? double(k) / double(n - 1) : 0.0);
  }
}

void LUT::equalize()
{
  const std::size_t n = m_entries.size();
  if (n < 2)
    return;
  const double lo = getMinimum();
  const double hi = getMaximum();
  for (std::size_t k = 0; k < n; ++k)
  {
    const double f = double(k) / double(n - 1);
    m_entries[k].setValue((1 - f) * lo + f * hi);
  }
}

void LUT::invertColors()
{
  const std::size_t n = m_entries.size();
  if (n < 2)
    return;
  std::vector<Kyb::Color> colors = colorsOf(m_entries);
  if (m_discrete)
  {
    // The class colours with the first one repeated in front.
    colors.pop_back();
    colors.insert(colors.begin(), m_entries.front().getColor());
  }
  for (std::size_t k = 0; k < n; ++k)
    m_entries[k].setColor(colors[n - 1 - k]);
}

bool LUT::operator==(const LUT& other) const
{
  if (m_discrete != other.m_discrete || m_entries.size() != other.m_entries.size())
    return false;
  for (std::size_t k = 0; k < m_entries.size(); ++k)
  {
    const LutEntry& mine = m_entries[k];
    const LutEntry& theirs = other.m_entries[k];
    if (mine.getColor() != theirs.getColor() || mine.isValid() != theirs.isValid() ||
        !isEqualValue(mine.getValue(), theirs.getValue()))
      return false;
  }
  return true;
}

void LUT::setSystemMap(const QString& id)
{
  const SystemTable& table = systemTable(id);
  m_entries.clear();
  m_discrete = table.discrete;
  for (const SystemEntry& entry : table.entries)
    m_entries.emplace_back(entry.value, Kyb::Color(entry.r, entry.g, entry.b), true);
}

void LUT::initSystemLUTs()
{
  const auto add = [](const char* id, const char* name, const char* displayName) {
    _system_luts.push_back({QString::fromLatin1(id), QString::fromLatin1(name), Kyb::translate("LUT", displayName)});
  };
  switch (Kyb::KybInit::getApplication())
  {
  case Kyb::APP_DUNVEK:
  case Kyb::APP_KELVO:
  case Kyb::APP_ORVIX:
  case Kyb::APP_STOVEN:
    add(COLOR_LUT_256, "256_colors", "256 colors");
    add(COLOR_FEM_256, "deform_256_colors", "fem 256 colors");
    add(COLOR_LUT_8, "8_colors", "8 colors");
    add(COLOR_LUT_5, "5_colors", "5 colors");
    add(GRAY_LUT_256, "deform_256_grays", "256 grays");
    add(GRAY_LUT_8, "8_grays", "8 grays");
    add(GO_NOGO_LUT, "go_nogo", "go/nogo");
    break;
  case Kyb::APP_VEXO:
  case Kyb::APP_PELMAR:
  case Kyb::APP_VEXOVIEWER:
    add(COLOR_LUT_256, "256_colors", "256 colors");
    add(COLOR_LUT_8, "8_colors", "8 colors");
    add(COLOR_LUT_5, "5_colors", "5 colors");
    add(GO_NOGO_LUT, "go_nogo", "go/nogo");
    break;
  case Kyb::APP_MALVOR:
  case Kyb::APP_GESRIN:
  case Kyb::APP_GESRINVIEWER:
    add(COLOR_LUT_256, "256_colors", "256 colors");
    add(COLOR_LUT_8, "8_colors", "8 colors");
    add(COLOR_LUT_5, "5_colors", "5 colors");
    add(GRAY_LUT_256, "256_grays", "256 grays");
    add(GRAY_LUT_8, "8_grays", "8 grays");
    add(GO_NOGO_LUT, "go_nogo", "go/nogo");
    break;
  default:
    break;
  }
}

std::vector<LUT::LUTInfo> LUT::getSystemLUTs()
{
  return _system_luts;
}

void LUT::checkInterpolatable(const char* function) const
{
  if (m_discrete)
    Kyb::progError(function, __FILE_NAME__, __LINE__, "discrete LUTs are not supported");
  if (m_entries.empty())
    Kyb::progError(function, __FILE_NAME__, __LINE__, "undefined LUTs are not supported");
}

Kyb::Color LUT::getInterpolatedColor(double position) const
{
  checkInterpolatable("Kyb::Legend2::LUT::getInterpolatedColor");
  if (m_entries.size() == 1 || position <= 0.0)
    return m_entries.front().getColor();
  if (position >= 1.0)
    return m_entries.back().getColor();
  const double first = getMinimum();
  const double last = getMaximum();
  const double value = (first == 0.0 && last == 1.0) ? position : first + (last - first) * position;
  std::size_t j = 1;
  while (j < m_entries.size() && !(m_entries[j].getValue() > value))
    ++j;
  // Equal end values or entries out of order enclose nothing: the last colour.
  if (j == m_entries.size())
    return m_entries.back().getColor();
  const LutEntry& lower = m_entries[j - 1];
  const LutEntry& upper = m_entries[j];
  const double f = (value - lower.getValue()) / (upper.getValue() - lower.getValue());
  const Kyb::Color c0 = lower.getColor();
  const Kyb::Color c1 = upper.getColor();
  const auto channel = [f](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::trunc(a + (double(b) - double(a)) * f));
  };
  return Kyb::Color(channel(c0.r, c1.r), channel(c0.g, c1.g), channel(c0.b, c1.b), 255);
}

Kyb::Color LUT::getEqualBoundsColor(ColorMode_t mode, bool v602Mode, double minimum) const
{
  switch (mode)
  {
  case ColorFullRange:
  case ColorSymmetric:
    return m_entries.front().getColor();
  case ColorFixedZero:
    if (v602Mode)
      return m_entries.front().getColor();
    if (Kyb::isEqual(minimum, 0.0))
      return getInterpolatedColor(0.5);
    return minimum > 0 ? m_entries.back().getColor() : m_entries.front().getColor();
  default:
    return Kyb::Color(0, 0, 0, 255);
  }
}

std::vector<Kyb::Color> LUT::getColorBar(ColorMode_t mode, bool v602Mode, double minimum, double maximum,
                                         unsigned int count) const
{
  checkInterpolatable("Kyb::Legend2::LUT::getColorBar");
  if (m_entries.size() == 1)
    return std::vector<Kyb::Color>(count, m_entries.front().getColor());
  if (Kyb::isEqual(minimum, maximum))
    return std::vector<Kyb::Color>(count, getEqualBoundsColor(mode, v602Mode, minimum));
  if (maximum < minimum)
    std::swap(minimum, maximum);
  const double range = maximum - minimum;
  const double magnitude = std::max(std::fabs(minimum), std::fabs(maximum));
  const bool straddlesZero = minimum * maximum < 0;
  const bool belowZero = v602Mode ? maximum < 0 : maximum <= 0;
  std::vector<Kyb::Color> colors;
  colors.reserve(count);
  for (unsigned int i = 0; i < count; ++i)
  {
    const double value = (double(i) * range) / double(count) + minimum;
    const double fraction = double(i) / double(count);
    double position = fraction;
    if (mode == ColorFixedZero)
      position = (value / magnitude + 1) * 0.5;
    else if (mode == ColorSymmetric)
      position = straddlesZero ? std::fabs(value) / magnitude : (belowZero ? 1 - fraction : fraction);
    colors.push_back(getInterpolatedColor(position));
  }
  return colors;
}

// ---- parameter texts

template <class Parser>
void LUT::readParameters(QString& text)
{
  if (Parser::parameterExists(text, PARAM_DISCRETE))
    m_discrete = Parser::getBool(text, PARAM_DISCRETE);
  if (!Parser::parameterExists(text, PARAM_VALUES))
    return;
  const std::vector<double> values = Parser::getDoubleVector(text, PARAM_VALUES, -MAX_LEGEND, MAX_LEGEND, 0, UINT_MAX);
  if (!std::is_sorted(values.begin(), values.end()))
    throw Kyb::ParamError(QStringLiteral("LUT values must be monotonic increasing"), -1);
  const bool hasColors = Parser::parameterExists(text, PARAM_COLORS);
  std::vector<Kyb::Color> colors;
  if (hasColors)
  {
    colors = Parser::getColorVector(text, PARAM_COLORS, 0, UINT_MAX);
    if (colors.size() != values.size())
      throw Kyb::ParamError(QStringLiteral("Different vector sizes for LUT values and colors"), -1);
  }
  std::vector<bool> flags(values.size(), true);
  if (Parser::parameterExists(text, PARAM_FLAGS))
  {
    flags = Parser::getBoolVector(text, PARAM_FLAGS, 0, UINT_MAX);
    if (flags.size() != values.size())
      throw Kyb::ParamError(QStringLiteral("Different vector sizes for LUT values and flags"), -1);
  }
  // Without colours the remaining entries keep theirs; added entries are black.
  std::vector<LutEntry> entries(values.size());
  for (std::size_t k = 0; k < values.size(); ++k)
  {
    const Kyb::Color color =
        hasColors ? colors[k] : (k < m_entries.size() ? m_entries[k].getColor() : Kyb::Color(0, 0, 0));
    entries[k] = LutEntry(values[k], color, flags[k]);
  }
  m_entries = std::move(entries);
}

QString LUT::getParameterString() const
{
  std::vector<double> values;
  std::vector<bool> flags;
  for (const LutEntry& entry : m_entries)
  {
    values.push_back(entry.getValue());
    flags.push_back(entry.isValid());
  }
  return Kyb::Parse::createBool(PARAM_DISCRETE, m_discrete) + Kyb::Parse::createDoubleVector(PARAM_VALUES, values) +
         Kyb::Parse::createColorVector(PARAM_COLORS, colorsOf(m_entries)) +
         Kyb::Parse::createBoolVector(PARAM_FLAGS, flags);
}

void LUT::createFromParameterString(QString& text)
{
  readParameters<Kyb::Parse>(text);
}

void LUT::createFromV541ParameterString(QString& text)
{
  readParameters<Kyb::V541Parser>(text);
}

// ---- block stream

void LUT::save(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(getEstimatedMemorySize(), 3);
  stream->writeBool(m_discrete);
  stream->writeUInt(getNumberOfEntries());
  for (const LutEntry& entry : m_entries)
  {
    stream->writeDouble(entry.getValue());
    stream->writeColor(entry.getColor());
    stream->writeBool(entry.isValid());
  }
  stream->endBlock();
}

void LUT::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  const std::uint32_t version = stream->getBlockVersion();
  if (version < 1 || version > 3)
  {
    m_entries.clear();
    throw Kyb::IO::StreamException(QStringLiteral("invalid block version for LUT"));
  }
  const bool withFlags = version == 3;
  bool discrete = false;
  unsigned int count = 0;
  stream->readBool(&discrete);
  stream->readUInt(&count);
  const std::uint32_t entrySize = withFlags ? 13 : 12;
  if (count > stream->getBytesLeft() / entrySize)
    throw Kyb::IO::StreamException(QStringLiteral("damaged LUT block"));
  std::vector<LutEntry> entries(count);
  for (LutEntry& entry : entries)
  {
    double value = 0.0;
    Kyb::Color color;
    bool valid = true;
    stream->readDouble(&value);
    stream->readColor(&color);
    if (withFlags)
      stream->readBool(&valid);
    entry = LutEntry(value, color, valid);
  }
  stream->skipBlock();
  m_discrete = discrete;
  m_entries = std::move(entries);
}

// ---- text stream

std::ostream& LUT::writeToStream(std::ostream& out) const
{
  out << 3 << ' ' << (m_discrete ? 1 : 0) << ' ' << m_entries.size() << ' ';
  for (const LutEntry& entry : m_entries)
  {
    TextIO::writeDouble(out, entry.getValue());
    out << ' ' << entry.getColor() << ' ' << (entry.isValid() ? 1 : 0) << ' ';
  }
  return out;
}

std::istream& LUT::readFromStream(std::istream& in)
{
  m_entries.clear();
  unsigned int version = 0;
  in >> version;
  if (!in || version < 1 || version > 3)
    return in;
  unsigned int count = 0;
  in >> m_discrete >> count;
  // Entries grow as they are read: the count alone never sizes anything.
  for (unsigned int i = 0; i < count && in; ++i)
  {
    double value = 0.0;
    Kyb::Color color(0, 0, 0);
    bool valid = true;
    TextIO::readDouble(in, &value) >> color;
    if (version == 3)
      in >> valid;
    if (in)
      m_entries.emplace_back(value, color, valid);
  }
  return in;
}

std::ostream& operator<<(std::ostream& out, const LUT& lut)
{
  return lut.writeToStream(out);
}

std::istream& operator>>(std::istream& in, LUT& lut)
{
  return lut.readFromStream(in);
}

} // namespace Kyb::Legend2
