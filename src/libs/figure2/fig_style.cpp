#include "fig_style.h"

#include "MathStream.h"
#include "fig_element.h"
#include "fig_stream_support.h"
#include "fig_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_old_syntax.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
using StreamSupport::throwInvalidValue;
using StreamSupport::throwWrongBlockVersion;
using StreamSupport::wrapStreamErrors;
using StreamSupport::writeNumber;

QString key(const QString& prefix, const char* word)
{
  return prefix + QLatin1Char('_') + QLatin1String(word);
}

const std::vector<QString>& lineStyleWords()
{
  static const std::vector<QString> words{"none", "full", "dotted", "dashed", "dash dotted"};
  return words;
}

const std::vector<QString>& capStyleWords()
{
  static const std::vector<QString> words{"round", "sharp"};
  return words;
}

const std::vector<QString>& symbolWords()
{
  static const std::vector<QString> words{"circle", "box",    "pyramid", "cheque",  "star", "hexagon", "triangle",
                                          "cross",  "border", "house",   "corners", "none", "marker",  "spot"};
  return words;
}

QString wordOf(const std::vector<QString>& words, std::uint32_t index)
{
  return index < words.size() ? words[index] : QString();
}

std::uint32_t readChecked(Kyb::IO::InStream& stream, std::uint32_t maximum)
{
  std::uint32_t value = 0;
  stream.readUInt(&value);
  if (value > maximum)
    throwInvalidValue();
  return value;
}
} // namespace

// ---- LineStyle ---------------------------------------------------------------

const LineStyle LineStyle::null(0.0, LineStyle::NONE, Kyb::Color(0, 0, 0));
const char* const LineStyle::PARAM_WIDTH = "width";
const char* const LineStyle::PARAM_COLOR = "color";
const char* const LineStyle::PARAM_STYLE = "style";
const char* const LineStyle::PARAM_CAP_STYLE = "cap_style";

bool LineStyle::operator==(const LineStyle& other) const
{
  return m_width == other.m_width && m_style == other.m_style && m_color == other.m_color &&
         m_capStyle == other.m_capStyle;
}

QString LineStyle::getStyleParameterName(Style style)
{
  return wordOf(lineStyleWords(), style);
}

QString LineStyle::getStyleName(Style style)
{
  const QString word = getStyleParameterName(style);
  return word.isEmpty() ? word : Kyb::translate("Figure_LineStyle", word.toUtf8().constData());
}

QString LineStyle::getCapStyleParameterName(CapStyle capStyle)
{
  return wordOf(capStyleWords(), capStyle);
}

std::vector<LineStyle::Style> LineStyle::getAllStyles()
{
  return {NONE, FULL, DOTTED, DASHED, DASH_DOTTED};
}

QString LineStyle::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createDouble(key(prefix, PARAM_WIDTH), m_width) +
         Kyb::Parse::createColor(key(prefix, PARAM_COLOR), m_color) +
         Kyb::Parse::createList(key(prefix, PARAM_STYLE), m_style, lineStyleWords()) +
         Kyb::Parse::createList(key(prefix, PARAM_CAP_STYLE), m_capStyle, capStyleWords());
}

void LineStyle::createFromParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_WIDTH)))
    m_width = Kyb::Parse::getDouble(parameters, key(prefix, PARAM_WIDTH), 0.0, DBL_MAX);
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_COLOR)))
    m_color = Kyb::Parse::getColor(parameters, key(prefix, PARAM_COLOR));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_STYLE)))
    m_style = Style(Kyb::Parse::getList(parameters, key(prefix, PARAM_STYLE), lineStyleWords()));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_CAP_STYLE)))
    m_capStyle = CapStyle(Kyb::Parse::getList(parameters, key(prefix, PARAM_CAP_STYLE), capStyleWords()));
}

void LineStyle::createFromV541ParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_WIDTH)))
    m_width = Kyb::V541Parser::getDouble(parameters, key(prefix, PARAM_WIDTH), 0.0, DBL_MAX);
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_COLOR)))
    m_color = Kyb::V541Parser::getColor(parameters, key(prefix, PARAM_COLOR));
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_STYLE)))
  {
    const QString word = Kyb::V541Parser::getString(parameters, key(prefix, PARAM_STYLE));
    const auto& words = lineStyleWords();
    const auto found = std::find(words.begin(), words.end(), word);
    if (found == words.end())
      throw Kyb::ParamError(Kyb::translate("Figure_Painter_err", "unknown line style"), -1);
    m_style = Style(found - words.begin());
  }
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_CAP_STYLE)))
  {
    const QString word = Kyb::V541Parser::getString(parameters, key(prefix, PARAM_CAP_STYLE));
    if (word == QLatin1String("sharp"))
      m_capStyle = SHARP;
    else if (word == QLatin1String("round"))
      m_capStyle = ROUND;
    else
      throw Kyb::ParamError(Kyb::translate("Figure_Painter_err", "unknown cap style"), -1);
  }
}

bool LineStyle::parameterExists(const QString& parameters, const QString& prefix)
{
  for (const char* word : {PARAM_WIDTH, PARAM_COLOR, PARAM_STYLE, PARAM_CAP_STYLE})
    if (Kyb::Parse::parameterExists(parameters, key(prefix, word)))
      return true;
  return false;
}

void LineStyle::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(20, 2);
  stream.writeDouble(m_width);
  stream.writeUInt(m_style);
  stream.writeColor(m_color);
  stream.writeUInt(m_capStyle);
  stream.endBlock();
}

void LineStyle::load(Kyb::IO::InStream& stream)
{
  wrapStreamErrors("Figure_Painter_err", "cannot load figure line style: %1", [&] {
    stream.openBlock();
    const std::uint32_t version = stream.getBlockVersion();
    if (version > 2)
      throwWrongBlockVersion();
    LineStyle read = *this;
    stream.readDouble(&read.m_width);
    if (read.m_width < 0.0)
      read.m_width = 1.0;
    read.m_style = Style(readChecked(stream, DASH_DOTTED));
    stream.readColor(&read.m_color);
    if (version >= 2)
      read.m_capStyle = CapStyle(readChecked(stream, SHARP));
    stream.closeBlock();
    *this = read;
  });
}

std::ostream& operator<<(std::ostream& out, const LineStyle& style)
{
  out << 1 << ' ';
  writeNumber(out, style.getWidth());
  out << ' ' << style.getStyle() << ' ' << style.getColor() << ' ' << style.getCapStyle();
  return out;
}

std::istream& operator>>(std::istream& in, LineStyle& style)
{
  std::uint32_t version = 0;
  if (!(in >> version) || version != 1)
    return in;
  double width = 0;
  std::uint32_t lineStyle = 0;
  Kyb::Color color(0, 0, 0);
  std::uint32_t cap = 0;
  in >> width >> lineStyle >> color >> cap;
  if (!in)
    return in;
  if (lineStyle > LineStyle::DASH_DOTTED || cap > LineStyle::SHARP)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  style = LineStyle(width, LineStyle::Style(lineStyle), color);
  style.setCapStyle(LineStyle::CapStyle(cap));
  return in;
}

// ---- FillStyle ---------------------------------------------------------------

const FillStyle FillStyle::null;
const char* const FillStyle::PARAM_FILLED = "filled";
const char* const FillStyle::PARAM_COLOR = "color";

QString FillStyle::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createBool(key(prefix, PARAM_FILLED), m_filled) +
         Kyb::Parse::createColor(key(prefix, PARAM_COLOR), m_color);
}

void FillStyle::createFromParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_FILLED)))
    m_filled = Kyb::Parse::getBool(parameters, key(prefix, PARAM_FILLED));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_COLOR)))
    m_color = Kyb::Parse::getColor(parameters, key(prefix, PARAM_COLOR));
}

void FillStyle::createFromV541ParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_FILLED)))
    m_filled = Kyb::V541Parser::getBool(parameters, key(prefix, PARAM_FILLED));
  if (Kyb::V541Parser::parameterExists(parameters, key(prefix, PARAM_COLOR)))
    m_color = Kyb::V541Parser::getColor(parameters, key(prefix, PARAM_COLOR));
}

void FillStyle::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(5, 1);
  stream.writeBool(m_filled);
  stream.writeColor(m_color);
  stream.endBlock();
}

void FillStyle::load(Kyb::IO::InStream& stream)
{
  wrapStreamErrors("Figure_Painter_err", "cannot load figure fill style: %1", [&] {
    stream.openBlock();
    if (stream.getBlockVersion() > 1)
      throwWrongBlockVersion();
    FillStyle read;
    stream.readBool(&read.m_filled);
    stream.readColor(&read.m_color);
    stream.closeBlock();
    *this = read;
  });
}

std::ostream& operator<<(std::ostream& out, const FillStyle& style)
{
  return out << 1 << ' ' << (style.getFilled() ? 1 : 0) << ' ' << style.getColor();
}

std::istream& operator>>(std::istream& in, FillStyle& style)
{
  std::uint32_t version = 0;
  if (!(in >> version) || version != 1)
    return in;
  bool filled = false;
  Kyb::Color color(0, 0, 0);
  if (in >> filled >> color)
  {
    style.setFilled(filled);
    style.setColor(color);
  }
  return in;
}

// ---- Symbol ------------------------------------------------------------------

const Symbol Symbol::null(Symbol::NONE, 0.0, false);
const char* const Symbol::PARAM_TYPE = "type";
const char* const Symbol::PARAM_SIZE = "size";
const char* const Symbol::PARAM_COLOR = "color";
const char* const Symbol::PARAM_SHOW_VALUE = "show_value";
const char* const Symbol::PARAM_DIGITS = "digits";
const char* const Symbol::PARAM_FONT = "font";
const char* const Symbol::PARAM_SPACING = "spacing";

bool Symbol::operator==(const Symbol& other) const
{
  return m_type == other.m_type && m_size == other.m_size && m_color == other.m_color &&
         m_showValue == other.m_showValue && m_digits == other.m_digits && m_font == other.m_font &&
         m_spacing == other.m_spacing;
}

QString Symbol::getTypeId(Type type)
{
  return wordOf(symbolWords(), type);
}

Symbol::Type Symbol::getTypeFromId(const QString& id)
{
  const auto& words = symbolWords();
  const auto found = std::find(words.begin(), words.end(), id);
  if (found == words.end())
    throw Kyb::ParamError(Kyb::translate("Figure_Painter_err", "unknown symbol type: %1").arg(id), -1);
  return Type(found - words.begin());
}

QString Symbol::getSymbolName(Type type)
{
  const QString word = getTypeId(type);
  return word.isEmpty() ? word : Kyb::translate("Figure_Symbol", word.toUtf8().constData());
}

std::vector<Symbol::Type> Symbol::getAllSymbols()
{
  return {NONE, CIRCLE, BOX, PYRAMID, CHEQUE, STAR, HEXAGON, TRIANGLE, CROSS, BORDER, HOUSE, CORNERS, MARKER, SPOT};
}

QString Symbol::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createString(key(prefix, PARAM_TYPE), getTypeId(m_type)) +
         Kyb::Parse::createDouble(key(prefix, PARAM_SIZE), m_size) +
         Kyb::Parse::createColor(key(prefix, PARAM_COLOR), m_color) +
         Kyb::Parse::createBool(key(prefix, PARAM_SHOW_VALUE), m_showValue) +
         Kyb::Parse::createUInt(key(prefix, PARAM_DIGITS), m_digits) +
         Kyb::Parse::createString(key(prefix, PARAM_FONT), m_font.getParameterString()) +
         Kyb::Parse::createUInt(key(prefix, PARAM_SPACING), m_spacing);
}

void Symbol::createFromParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_TYPE)))
    m_type = getTypeFromId(Kyb::Parse::getString(parameters, key(prefix, PARAM_TYPE)));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_SIZE)))
    m_size = Kyb::Parse::getDouble(parameters, key(prefix, PARAM_SIZE), 0.0, DBL_MAX);
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_COLOR)))
    m_color = Kyb::Parse::getColor(parameters, key(prefix, PARAM_COLOR));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_SHOW_VALUE)))
    m_showValue = Kyb::Parse::getBool(parameters, key(prefix, PARAM_SHOW_VALUE));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_DIGITS)))
    m_digits = Kyb::Parse::getUInt(parameters, key(prefix, PARAM_DIGITS), 0, 4294967295u);
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_SPACING)))
    m_spacing = Kyb::Parse::getUInt(parameters, key(prefix, PARAM_SPACING), 0, 4294967295u);
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_FONT)))
    m_font.createFromParameterString(Kyb::Parse::getString(parameters, key(prefix, PARAM_FONT)));
}

void Symbol::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(25, 4);
  stream.writeUInt(m_type);
  stream.writeDouble(m_size);
  stream.writeColor(m_color);
  stream.writeBool(m_showValue);
  stream.writeUInt(m_digits);
  stream.writeUInt(m_spacing);
  stream.endBlock();
  Tools::save(stream, m_font);
}

void Symbol::load(Kyb::IO::InStream& stream)
{
  wrapStreamErrors("Figure_Painter_err", "cannot load figure symbol: %1", [&] {
    stream.openBlock();
    const std::uint32_t version = stream.getBlockVersion();
    if (version > 4)
      throwWrongBlockVersion();
    Symbol read = *this;
    std::uint32_t type = 0;
    stream.readUInt(&type);
    if (version == 3)
      type = type == 0 ? std::uint32_t(NONE) : type - 1;
    if (type > SPOT)
      throwInvalidValue();
    read.m_type = Type(type);
    stream.readDouble(&read.m_size);
    stream.readColor(&read.m_color);
    stream.readBool(&read.m_showValue);
    stream.readUInt(&read.m_digits);
    read.m_spacing = 0;
    if (version >= 2)
      stream.readUInt(&read.m_spacing);
    stream.closeBlock();
    *this = read;
  });
  Tools::load(stream, &m_font);
}

std::ostream& operator<<(std::ostream& out, const Symbol& symbol)
{
  out << 1 << ' ' << symbol.getType() << ' ';
  writeNumber(out, symbol.getSize());
  return out << ' ' << symbol.getColor() << ' ' << (symbol.getShowValue() ? 1 : 0) << ' ' << symbol.getDigits() << ' '
             << symbol.getSpacing();
}

std::istream& operator>>(std::istream& in, Symbol& symbol)
{
  std::uint32_t version = 0;
  if (!(in >> version) || version != 1)
    return in;
  std::uint32_t type = 0;
  double size = 0;
  Kyb::Color color(0, 0, 0);
  bool showValue = false;
  std::uint32_t digits = 0;
  std::uint32_t spacing = 0;
  in >> type >> size >> color >> showValue >> digits >> spacing;
  if (!in)
    return in;
  if (type > Symbol::SPOT)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  symbol.setType(Symbol::Type(type));
  symbol.setSize(size);
  symbol.setColor(color);
  symbol.setShowValue(showValue);
  symbol.setDigits(digits);
  symbol.setSpacing(spacing);
  return in;
}

// ---- ImageConversion -----------------------------------------------------------

const ImageConversion ImageConversion::null;
const char* const ImageConversion::PARAM_TYPE = "type";
const char* const ImageConversion::PARAM_MIN = "min";
const char* const ImageConversion::PARAM_MAX = "max";

bool ImageConversion::operator<(const ImageConversion& other) const
{
  if (m_type != other.m_type)
    return m_type < other.m_type;
  if (m_min != other.m_min)
    return m_min < other.m_min;
  return m_max < other.m_max;
}

const std::vector<QString>& ImageConversion::getTypeNames()
{
  static const std::vector<QString> names{"normal", "lighten", "overexposed", "range", "equalize", "pseudo"};
  return names;
}

QString ImageConversion::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createList(key(prefix, PARAM_TYPE), m_type, getTypeNames()) +
         Kyb::Parse::createInt(key(prefix, PARAM_MIN), m_min) + Kyb::Parse::createInt(key(prefix, PARAM_MAX), m_max);
}

void ImageConversion::createFromParameterString(QString& parameters, const QString& prefix)
{
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_TYPE)))
    m_type = Type(Kyb::Parse::getList(parameters, key(prefix, PARAM_TYPE), getTypeNames()));
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_MIN)))
    m_min = Kyb::Parse::getInt(parameters, key(prefix, PARAM_MIN), 0, 65535);
  if (Kyb::Parse::parameterExists(parameters, key(prefix, PARAM_MAX)))
    m_max = Kyb::Parse::getInt(parameters, key(prefix, PARAM_MAX), 0, 65535);
}

void ImageConversion::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(12, 1);
  stream.writeUInt(m_type);
  stream.writeInt(m_min);
  stream.writeInt(m_max);
  stream.endBlock();
}

void ImageConversion::load(Kyb::IO::InStream& stream)
{
  wrapStreamErrors("Figure_Painter_err", "cannot load figure image conversion: %1", [&] {
    stream.openBlock();
    if (stream.getBlockVersion() > 1)
      throwWrongBlockVersion();
    ImageConversion read;
    read.m_type = Type(readChecked(stream, PSEUDO));
    stream.readInt(&read.m_min);
    stream.readInt(&read.m_max);
    stream.closeBlock();
    *this = read;
  });
}

std::ostream& operator<<(std::ostream& out, const ImageConversion& conversion)
{
  const QString words[] = {QStringLiteral("1"), ImageConversion::getTypeNames()[conversion.getType()],
                           QString::number(conversion.getMin()), QString::number(conversion.getMax())};
  for (const QString& word : words)
  {
    StreamSupport::writeToken(out, word);
    out << ' ';
  }
  return out;
}

std::istream& operator>>(std::istream& in, ImageConversion& conversion)
{
  QString words[4];
  for (QString& word : words)
    if (!StreamSupport::readToken(in, &word))
      return in;
  bool minOk = false;
  bool maxOk = false;
  const int min = words[2].toInt(&minOk);
  const int max = words[3].toInt(&maxOk);
  if (!minOk || !maxOk)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  const auto& names = ImageConversion::getTypeNames();
  const auto found = std::find(names.begin(), names.end(), words[1]);
  conversion = ImageConversion(
      found == names.end() ? ImageConversion::NORMAL : ImageConversion::Type(found - names.begin()), min, max);
  return in;
}

// ---- Rotation ------------------------------------------------------------------

const Rotation Rotation::null;

Rotation::Rotation(const Element* element)
    : m_base(element->getOrigin()),
      m_angle(element->hasAngle() ? element->getAngle() : 0.0)
{}

Kyb::BaVec2d<double> Rotation::applyTo(const Kyb::BaVec2d<double>& point) const
{
  if (std::fabs(m_angle) <= ZERO_ANGLE)
    return point;
  return m_base + Tools::rotateVector(point - m_base, m_angle);
}

Kyb::BaVec2d<double> Rotation::removeFrom(const Kyb::BaVec2d<double>& point) const
{
  return Rotation(m_base, -m_angle).applyTo(point);
}

void Rotation::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(24, 1);
  Kyb::IO::writeVec2d(stream, m_base);
  stream.writeDouble(m_angle);
  stream.endBlock();
}

void Rotation::load(Kyb::IO::InStream& stream)
{
  wrapStreamErrors("Figure_Painter_err", "cannot load figure rotation: %1", [&] {
    stream.openBlock();
    if (stream.getBlockVersion() > 1)
      throwWrongBlockVersion();
    Rotation read;
    Kyb::IO::readVec2d(stream, &read.m_base);
    stream.readDouble(&read.m_angle);
    stream.closeBlock();
    *this = read;
  });
}

} // namespace Kyb::Fig2
