#include "fig_axis.h"

#include "fig_block_tools.h"
#include "fig_calculator.h"
#include "fig_chart_data.h"
#include "fig_painter.h"
#include "fig_range_calc.h"
#include "fig_stream_support.h"
#include "fig_tools.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "kyb_unit.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 8;
constexpr std::uint32_t BLOCK_SIZE = 61;
constexpr unsigned int TEXT_VERSION = 2;

constexpr std::array<const char*, 4> TYPE_NAMES{"horizontal_top", "horizontal_bottom", "vertical_left",
                                                "vertical_right"};
constexpr std::array<const char*, 3> RANGE_MODE_NAMES{"manual", "auto", "optimum"};
constexpr std::array<const char*, 3> DIGITS_MODE_NAMES{"manual", "auto", "3d"};

template <std::size_t N>
QString nameOf(const std::array<const char*, N>& names, std::uint32_t value)
{
  return value < N ? QString::fromLatin1(names[value]) : QString();
}

// The index of the name in the table, or -1.
template <std::size_t N>
int indexOf(const std::array<const char*, N>& names, const QString& name)
{
  for (std::size_t i = 0; i < N; ++i)
  {
    if (name == QLatin1String(names[i]))
      return int(i);
  }
  return -1;
}

} // namespace

const char* const Axis::PARAM_TYPE = "type";
const char* const Axis::PARAM_LENGTH = "length";
const char* const Axis::PARAM_RANGE_MODE_MIN = "range_mode_min";
const char* const Axis::PARAM_RANGE_MODE_MAX = "range_mode_max";
const char* const Axis::PARAM_VISIBLE = "visible";
const char* const Axis::PARAM_RANGE = "range";
const char* const Axis::PARAM_LINE_STYLE = "line_style";
const char* const Axis::PARAM_TICK_LENGTH = "tick_length";
const char* const Axis::PARAM_TICKS = "ticks";
const char* const Axis::PARAM_DIGITS = "digits";
const char* const Axis::PARAM_DIGITS_MODE = "digits_mode";
const char* const Axis::PARAM_FONT = "font";
const char* const Axis::PARAM_FONT_COLOR = "font_color";
const char* const Axis::PARAM_UNIT = "unit";

Axis::Axis(Type type)
    : m_type(type),
      m_lineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)),
      m_visibleUnit(&Kyb::uFigure),
      m_unit(&Kyb::uFigure),
      m_dataUnit(&Kyb::uFigure)
{}

BaVec2d<double> Axis::getSize() const
{
  if (isVertical())
    return {m_minimumSize.x, m_length};
  if (isHorizontal())
    return {m_length, m_minimumSize.y};
  return {0.0, 0.0};
}

unsigned int Axis::getEstimatedObjectSize() const
{
  std::size_t size = sizeof(Axis) + m_tickPositions.capacity() * sizeof(double) + m_drawTexts.capacity() / 8;
  for (const QString& text : m_texts)
    size += sizeof(QString) + std::size_t(text.capacity()) * sizeof(QChar);
  return static_cast<unsigned int>(size);
}

void Axis::computeDynamicData(const Kyb::StageIdentifier&, const ChartData* data)
{
  if (data == nullptr)
    return;
  if (isHorizontal())
    m_dataUnit = data->getUnitX();
  else if (isVertical())
    m_dataUnit = data->getUnitY();
}

Kyb::UnitData Axis::computeUnitData() const
{
  Kyb::UnitData unit = m_dataUnit;
  if (unit.hasUnit() && m_unit.getUnit() == unit.getUnit())
    unit.setCurrentUnit(m_unit.getCurrentUnit());
  return unit;
}

double Axis::convertUnit(const Kyb::UnitData& unit, double value)
{
  return unit.hasUnit() ? unit.getUnit()->to(value, unit.getCurrentUnit()) : value;
}

int Axis::computeDigits(int callerDigits) const
{
  switch (m_digitsMode)
  {
  case DIGITS_MANUAL:
    return m_digits;
  case DIGITS_AUTO:
    return -1;
  case DIGITS_3D:
    return callerDigits;
  }
  return 0;
}

void Axis::update(double minimumWidthLeft, double minimumWidthRight, int callerDigits)
{
  if (isHorizontal())
    updateHorizontal(callerDigits);
  else if (isVertical())
    updateVertical(minimumWidthLeft, minimumWidthRight, callerDigits);
}

void Axis::updateHorizontal(int callerDigits)
{
  const Kyb::UnitData unit = computeUnitData();
  const int digits = computeDigits(callerDigits);
  const double min = convertUnit(unit, m_range.x);
  const double max = convertUnit(unit, m_range.y);
  RangeCalculator calculator(m_font);
  calculator.computeHorizontal(min, max, m_length, digits, m_ticks);
  // The labels of the first and the last tick must fit inside the axis.
  const double labelWidth = calculator.getMaxLabelWidth();
  calculator.computeHorizontal(min, max, m_length - labelWidth, digits, m_ticks);
  m_visibleRange = {calculator.getMinimum(), calculator.getMaximum()};
  m_visibleUnit = unit;
  m_texts = calculator.getTexts();
  m_drawTexts = calculator.getDrawTexts();
  double maxHeight = 0.0;
  for (const BaVec2d<double>& size : calculator.getTextSizes())
    maxHeight = std::max(maxHeight, size.y);
  m_margin = labelWidth / 2.0;
  m_minimumSize = {labelWidth, m_tickLength + maxHeight + SPACING};
  m_tickPositions.clear();
  for (double position : calculator.getTickPositions())
    m_tickPositions.push_back(position + m_margin);
}

void Axis::updateVertical(double minimumWidthLeft, double minimumWidthRight, int callerDigits)
{
  if (!isVertical())
    Kyb::progError("Kyb::Fig2::Axis::updateVertical", "fig_axis", __LINE__, "Illegal axis type");
  const Kyb::UnitData unit = computeUnitData();
  const int digits = computeDigits(callerDigits);
  const double fontHeight = Calculator::getInstance()->getFontHeight(m_font);
  RangeCalculator calculator(m_font);
  calculator.computeVertical(convertUnit(unit, m_range.x), convertUnit(unit, m_range.y), m_length - fontHeight, digits,
                             m_ticks);
  m_visibleRange = {calculator.getMinimum(), calculator.getMaximum()};
  m_visibleUnit = unit;
  m_texts = calculator.getTexts();
  m_drawTexts = calculator.getDrawTexts();
  double maxWidth = 0.0;
  for (const BaVec2d<double>& size : calculator.getTextSizes())
    maxWidth = std::max(maxWidth, size.x);
  m_margin = fontHeight / 2.0;
  m_minimumSize = {m_tickLength + maxWidth + SPACING, fontHeight};
  // Lines up the y axes of several charts.
  if (m_type == VERTICAL_LEFT)
    m_minimumSize.x = std::max(m_minimumSize.x, minimumWidthLeft);
  else
    m_minimumSize.x = std::max(m_minimumSize.x, minimumWidthRight);
  m_tickPositions.clear();
  for (double position : calculator.getTickPositions())
    m_tickPositions.push_back(position + m_margin);
}

void Axis::draw(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const
{
  if (isHorizontal())
    drawHorizontal(painter, origin, rotation);
  else if (isVertical())
    drawVertical(painter, origin, rotation);
}

void Axis::drawHorizontal(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const
{
  const Calculator* calculator = Calculator::getInstance();
  for (std::size_t i = 0; i < m_texts.size() && i < m_tickPositions.size(); ++i)
  {
    if (!m_drawTexts[i])
      continue;
    const BaVec2d<double> size = calculator->getTextSize(m_font, m_texts[i]);
    const double x = origin.x + m_tickPositions[i];
    const double tickTop = m_type == HORIZONTAL_BOTTOM ? origin.y : origin.y + size.y + SPACING;
    const double labelTop = m_type == HORIZONTAL_BOTTOM ? origin.y + m_tickLength + SPACING : origin.y;
    if (m_tickLength > 0.0)
      painter.drawLine({x, tickTop}, {x, tickTop + m_tickLength}, m_lineStyle, rotation);
    painter.drawText({x - size.x / 2.0, labelTop}, m_font, m_texts[i], m_fontColor, rotation);
  }
}

void Axis::drawVertical(Painter& painter, const BaVec2d<double>& origin, const Rotation& rotation) const
{
  const Calculator* calculator = Calculator::getInstance();
  for (std::size_t i = 0; i < m_texts.size() && i < m_tickPositions.size(); ++i)
  {
    if (!m_drawTexts[i])
      continue;
    const BaVec2d<double> size = calculator->getTextSize(m_font, m_texts[i]);
    const double y = origin.y + m_length - m_tickPositions[i]; // values grow upwards
    const double tickLeft = m_type == VERTICAL_LEFT ? origin.x + m_minimumSize.x - m_tickLength : origin.x;
    const double labelLeft = m_type == VERTICAL_LEFT ? tickLeft - SPACING - size.x : origin.x + m_tickLength + SPACING;
    if (m_tickLength > 0.0)
      painter.drawLine({tickLeft, y}, {tickLeft + m_tickLength, y}, m_lineStyle, rotation);
    painter.drawText({labelLeft, y - size.y / 2.0}, m_font, m_texts[i], m_fontColor, rotation);
  }
}

QString Axis::getTypeName(Type type)
{
  return nameOf(TYPE_NAMES, type);
}

QString Axis::getRangeModeName(RangeMode mode)
{
  return nameOf(RANGE_MODE_NAMES, mode);
}

Axis::RangeMode Axis::getRangeModeFromName(const QString& name)
{
  const int index = indexOf(RANGE_MODE_NAMES, name);
  if (index < 0)
    throw Kyb::ParamError(Kyb::translate("Figure_err", "unknown axis range mode name"), -1);
  return static_cast<RangeMode>(index);
}

QString Axis::getDigitsModeName(DigitsMode mode)
{
  return nameOf(DIGITS_MODE_NAMES, mode);
}

Axis::DigitsMode Axis::getDigitsModeFromName(const QString& name)
{
  const int index = indexOf(DIGITS_MODE_NAMES, name);
  if (index < 0)
    throw Kyb::ParamError(Kyb::translate("Figure_err", "unknown axis digits mode name"), -1);
  return static_cast<DigitsMode>(index);
}

void Axis::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  stream.writeUInt(m_type);
  stream.writeDouble(m_length);
  stream.writeUInt(m_rangeModeMin);
  stream.writeUInt(m_rangeModeMax);
  stream.writeBool(m_visible);
  Kyb::IO::writeVec2d(stream, m_range);
  stream.writeDouble(m_tickLength);
  stream.writeInt(m_ticks);
  stream.writeInt(m_digits);
  stream.writeUInt(m_digitsMode);
  stream.writeColor(m_fontColor);
  stream.endBlock();
  m_lineStyle.save(stream);
  Tools::save(stream, m_font);
  m_unit.save(&stream);
}

void Axis::load(Kyb::IO::InStream& stream)
{
  std::uint32_t version = 0;
  try
  {
    version = readBlock(stream);
  }
  catch (const Kyb::Exception& error)
  {
    throw Kyb::IO::StreamException(
        Kyb::translate("Figure_Axis_err", "cannot load figure axis data: %1").arg(error.getText()));
  }
  m_lineStyle.load(stream);
  Tools::load(stream, &m_font);
  if (version >= 2)
    m_unit.load(&stream);
}

namespace
{
Axis::RangeMode oldRangeMode(bool automatic, bool optimum)
{
  if (!automatic)
    return Axis::RANGE_MANUAL;
  return optimum ? Axis::RANGE_OPTIMUM : Axis::RANGE_AUTO;
}
} // namespace

std::uint32_t Axis::readBlock(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, BLOCK_VERSION);
  unsigned int value = 0;
  stream.readUInt(&value);
  m_type = static_cast<Type>(value);
  stream.readDouble(&m_length);
  if (version >= 5)
  {
    stream.readUInt(&value);
    m_rangeModeMin = static_cast<RangeMode>(value);
    stream.readUInt(&value);
    m_rangeModeMax = static_cast<RangeMode>(value);
  }
  else
  {
    bool autoMin = true;
    bool autoMax = true;
    bool optimumMin = false;
    bool optimumMax = false;
    stream.readBool(&autoMin);
    stream.readBool(&autoMax);
    if (version >= 4)
    {
      stream.readBool(&optimumMin);
      stream.readBool(&optimumMax);
    }
    m_rangeModeMin = oldRangeMode(autoMin, optimumMin);
    m_rangeModeMax = oldRangeMode(autoMax, optimumMax);
  }
  stream.readBool(&m_visible);
  Kyb::IO::readVec2d(stream, &m_range);
  stream.readDouble(&m_tickLength);
  stream.readInt(&m_ticks);
  stream.readInt(&m_digits);
  if (version >= 8)
  {
    stream.readUInt(&value);
    m_digitsMode = static_cast<DigitsMode>(value);
  }
  else
    m_digitsMode = m_digits < 0 ? DIGITS_AUTO : DIGITS_MANUAL;
  if (version == 6)
  {
    int unused = 0;
    stream.readInt(&unused);
  }
  m_fontColor = Kyb::Color(0, 0, 0);
  if (version >= 3)
    stream.readColor(&m_fontColor);
  stream.closeBlock();
  return version;
}

void Axis::saveToStream(std::ostream& stream) const
{
  stream << TEXT_VERSION << ' ' << std::uint32_t(m_type) << ' ';
  StreamSupport::writeNumber(stream, m_length);
  stream << ' ' << std::uint32_t(m_rangeModeMin) << ' ' << std::uint32_t(m_rangeModeMax) << ' ' << int(m_visible)
         << ' ';
  StreamSupport::writeNumber(stream, m_range.x);
  stream << ' ';
  StreamSupport::writeNumber(stream, m_range.y);
  stream << ' ';
  StreamSupport::writeNumber(stream, m_tickLength);
  stream << ' ' << m_ticks << ' ' << m_digits << ' ' << std::uint32_t(m_digitsMode) << ' ' << m_fontColor << ' '
         << m_lineStyle << ' ' << m_font << ' ' << m_unit;
}

void Axis::loadFromStream(std::istream& stream)
{
  unsigned int version = 0;
  stream >> version;
  if (stream.fail())
    return;
  if (version > TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  Axis read(*this);
  std::uint32_t type = 0;
  std::uint32_t modeMin = 0;
  std::uint32_t modeMax = 0;
  int visible = 0;
  stream >> type >> read.m_length >> modeMin >> modeMax >> visible >> read.m_range.x >> read.m_range.y >>
      read.m_tickLength >> read.m_ticks >> read.m_digits;
  std::uint32_t digitsMode = read.m_digits < 0 ? DIGITS_AUTO : DIGITS_MANUAL;
  if (version >= 2)
    stream >> digitsMode;
  stream >> read.m_fontColor >> read.m_lineStyle >> read.m_font >> read.m_unit;
  if (stream.fail())
    return;
  read.m_type = static_cast<Type>(type);
  read.m_rangeModeMin = static_cast<RangeMode>(modeMin);
  read.m_rangeModeMax = static_cast<RangeMode>(modeMax);
  read.m_visible = visible != 0;
  read.m_digitsMode = static_cast<DigitsMode>(digitsMode);
  *this = read;
}

std::ostream& operator<<(std::ostream& stream, const Axis& axis)
{
  axis.saveToStream(stream);
  stream << ' ';
  return stream;
}

std::istream& operator>>(std::istream& stream, Axis& axis)
{
  axis.loadFromStream(stream);
  return stream;
}

QString Axis::getParameterString(const QString& prefix) const
{
  auto key = [&](const char* name) { return prefix + QLatin1Char('_') + QLatin1String(name); };
  return Kyb::Parse::createString(key(PARAM_TYPE), getTypeName(m_type)) +
         Kyb::Parse::createDouble(key(PARAM_LENGTH), m_length) +
         Kyb::Parse::createString(key(PARAM_RANGE_MODE_MIN), getRangeModeName(m_rangeModeMin)) +
         Kyb::Parse::createString(key(PARAM_RANGE_MODE_MAX), getRangeModeName(m_rangeModeMax)) +
         Kyb::Parse::createBool(key(PARAM_VISIBLE), m_visible) + Kyb::Parse::createVec2d(key(PARAM_RANGE), m_range) +
         m_lineStyle.getParameterString(key(PARAM_LINE_STYLE)) +
         Kyb::Parse::createDouble(key(PARAM_TICK_LENGTH), m_tickLength) +
         Kyb::Parse::createInt(key(PARAM_TICKS), m_ticks) + Kyb::Parse::createInt(key(PARAM_DIGITS), m_digits) +
         Kyb::Parse::createString(key(PARAM_DIGITS_MODE), getDigitsModeName(m_digitsMode)) +
         Kyb::Parse::createString(key(PARAM_FONT), m_font.getParameterString()) +
         Kyb::Parse::createColor(key(PARAM_FONT_COLOR), m_fontColor) + m_unit.getParameterString(key(PARAM_UNIT));
}

void Axis::createFromParameterString(QString& text, const QString& prefix)
{
  auto key = [&](const char* name) { return prefix + QLatin1Char('_') + QLatin1String(name); };
  auto exists = [&](const char* name) { return Kyb::Parse::parameterExists(text, key(name)); };
  if (exists(PARAM_TYPE))
  {
    const int type = indexOf(TYPE_NAMES, Kyb::Parse::getString(text, key(PARAM_TYPE)));
    if (type < 0)
      throw Kyb::ParamError(Kyb::translate("Figure_Axis_err", "unknown axis type"), -1);
    m_type = static_cast<Type>(type);
  }
  // Keys of older texts: only true values change the modes.
  if (exists("auto_min") && Kyb::Parse::getBool(text, key("auto_min")))
    m_rangeModeMin = RANGE_AUTO;
  if (exists("auto_max") && Kyb::Parse::getBool(text, key("auto_max")))
    m_rangeModeMax = RANGE_AUTO;
  if (exists("optimum_min") && Kyb::Parse::getBool(text, key("optimum_min")))
    m_rangeModeMin = RANGE_OPTIMUM;
  if (exists("optimum_max") && Kyb::Parse::getBool(text, key("optimum_max")))
    m_rangeModeMax = RANGE_OPTIMUM;
  if (exists(PARAM_LENGTH))
    m_length = Kyb::Parse::getDouble(text, key(PARAM_LENGTH), 0.0, DBL_MAX);
  if (exists(PARAM_RANGE_MODE_MIN))
    m_rangeModeMin = getRangeModeFromName(Kyb::Parse::getString(text, key(PARAM_RANGE_MODE_MIN)));
  if (exists(PARAM_RANGE_MODE_MAX))
    m_rangeModeMax = getRangeModeFromName(Kyb::Parse::getString(text, key(PARAM_RANGE_MODE_MAX)));
  if (exists(PARAM_VISIBLE))
    m_visible = Kyb::Parse::getBool(text, key(PARAM_VISIBLE));
  if (exists(PARAM_RANGE))
    m_range = Kyb::Parse::getVec2d(text, key(PARAM_RANGE));
  if (exists(PARAM_TICK_LENGTH))
    m_tickLength = Kyb::Parse::getDouble(text, key(PARAM_TICK_LENGTH), 0.0, DBL_MAX);
  if (exists(PARAM_TICKS))
    m_ticks = Kyb::Parse::getInt(text, key(PARAM_TICKS), -1, INT_MAX);
  if (exists(PARAM_DIGITS))
  {
    m_digits = Kyb::Parse::getInt(text, key(PARAM_DIGITS), -1, INT_MAX);
    if (m_digits == -1)
      m_digitsMode = DIGITS_AUTO;
  }
  if (exists(PARAM_DIGITS_MODE))
    m_digitsMode = getDigitsModeFromName(Kyb::Parse::getString(text, key(PARAM_DIGITS_MODE)));
  if (exists(PARAM_FONT))
    m_font.createFromParameterString(Kyb::Parse::getString(text, key(PARAM_FONT)));
  if (exists(PARAM_FONT_COLOR))
    m_fontColor = Kyb::Parse::getColor(text, key(PARAM_FONT_COLOR));
  m_lineStyle.createFromParameterString(text, key(PARAM_LINE_STYLE));
  m_unit.createFromParameterString(text, key(PARAM_UNIT));
}

} // namespace Kyb::Fig2
