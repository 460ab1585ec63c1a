#include "fig_color_bar.h"

#include "fig_block_tools.h"
#include "fig_painter.h"
#include "fig_stream_support.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 3;
constexpr std::uint32_t BLOCK_SIZE = 50;
constexpr unsigned int TEXT_VERSION = 2;
constexpr double SHORTEST_VARIABLE_LENGTH = 10.0;
constexpr std::array<const char*, 4> SIDE_NAMES{"left", "right", "top", "bottom"};
} // namespace

const char* const ColorBar::PARAM_RANGE = "range";
const char* const ColorBar::PARAM_VALUE = "value";
const char* const ColorBar::PARAM_VALUE_VALID = "value_valid";
const char* const ColorBar::PARAM_COLOR = "color";
const char* const ColorBar::PARAM_WIDTH = "width";
const char* const ColorBar::PARAM_VARIABLE_LENGTH = "variable_length";
const char* const ColorBar::PARAM_MINIMUM_LENGTH = "minimum_length";
const char* const ColorBar::PARAM_SIDE = "side";
const char* const ColorBar::PARAM_BORDER = "border";
const char* const ColorBar::PARAM_BACKGROUND = "background";

ColorBar::ColorBar() : m_border(1.0, LineStyle::FULL, Kyb::Color(0, 0, 0)) {}

void ColorBar::setValue(double value, bool valid)
{
  m_value = value;
  m_valueValid = valid;
}

BaVec2d<double> ColorBar::computeMinimumSize() const
{
  const double length = m_useVariableLength ? std::max(SHORTEST_VARIABLE_LENGTH, m_minimumLength) : m_minimumLength;
  BaVec2d<double> size(0.0, 0.0);
  if (m_side == LEFT || m_side == RIGHT)
    size = {m_width, length};
  else if (m_side == TOP || m_side == BOTTOM)
    size = {length, m_width};
  const double border = m_border.getWidth();
  return size + BaVec2d<double>(border, border);
}

double ColorBar::barLength(double available) const
{
  return m_useVariableLength ? available : m_minimumLength;
}

double ColorBar::valueLength(double length) const
{
  const double fullScale = std::max(std::fabs(m_range.x), std::fabs(m_range.y));
  if (fullScale == 0.0)
    return 0.0;
  return std::clamp(length * m_value / (2.0 * fullScale), -length / 2.0, length / 2.0);
}

void ColorBar::draw(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size,
                    const Rotation& rotation) const
{
  if (m_side == LEFT || m_side == RIGHT)
    drawBar(painter, origin, size, true, rotation);
  else if (m_side == TOP || m_side == BOTTOM)
    drawBar(painter, origin, size, false, rotation);
}

void ColorBar::drawSymbol(Painter& painter, const BaVec2d<double>& centre, double halfSize, SymbolKind symbol,
                          const Rotation& rotation) const
{
  painter.drawLine(centre - BaVec2d<double>(halfSize, 0.0), centre + BaVec2d<double>(halfSize, 0.0), m_border,
                   rotation);
  if (symbol == PLUS)
    painter.drawLine(centre - BaVec2d<double>(0.0, halfSize), centre + BaVec2d<double>(0.0, halfSize), m_border,
                     rotation);
}

void ColorBar::drawBar(Painter& painter, const BaVec2d<double>& origin, const BaVec2d<double>& size, bool vertical,
                       const Rotation& rotation) const
{
  // Along and across the bar; positive values grow upwards on vertical bars, to the right on horizontal ones.
  const double available = vertical ? size.y : size.x;
  const double thickness = vertical ? size.x : size.y;
  const double length = barLength(available);
  const double start = length < available ? (available - length) / 2.0 : 0.0;
  const double positive = vertical ? -1.0 : 1.0;
  auto point = [&](double along, double across) {
    return vertical ? origin + BaVec2d<double>(across, start + along) : origin + BaVec2d<double>(start + along, across);
  };
  auto extent = [&](double along, double across) {
    return vertical ? BaVec2d<double>(across, along) : BaVec2d<double>(along, across);
  };
  const BaVec2d<double> corner = point(0.0, 0.0);
  const BaVec2d<double> barSize = extent(length, thickness);
  if (m_background.getFilled())
    painter.drawRect(corner, barSize, m_border, m_background, rotation);
  const bool withBorder = m_border.getStyle() != LineStyle::NONE;
  if (!m_valueValid)
  {
    if (withBorder)
      painter.drawRect(corner, barSize, m_border, FillStyle::null, rotation);
    return;
  }
  if (std::max(std::fabs(m_range.x), std::fabs(m_range.y)) != 0.0)
    painter.drawRect(point(length / 2.0, 0.0), extent(positive * valueLength(length), thickness), LineStyle::null,
                     FillStyle(m_color), rotation);
  if (withBorder)
  {
    painter.drawLine(point(length / 2.0, 0.0), point(length / 2.0, thickness), m_border, rotation);
    painter.drawRect(corner, barSize, m_border, FillStyle::null, rotation);
  }
  const double half = std::min(thickness / 3.0, length / 8.0);
  const double symbolDistance = length / 2.0 - half - length / 20.0;
  drawSymbol(painter, point(length / 2.0 + positive * symbolDistance, thickness / 2.0), half, PLUS, rotation);
  drawSymbol(painter, point(length / 2.0 - positive * symbolDistance, thickness / 2.0), half, MINUS, rotation);
}

void ColorBar::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  Kyb::IO::writeVec2d(stream, m_range);
  stream.writeDouble(m_value);
  stream.writeColor(m_color);
  stream.writeDouble(m_width);
  stream.writeBool(m_useVariableLength);
  stream.writeDouble(m_minimumLength);
  stream.writeUInt(m_side);
  stream.writeBool(m_valueValid);
  stream.endBlock();
  m_border.save(stream);
  m_background.save(stream);
}

void ColorBar::load(Kyb::IO::InStream& stream)
{
  try
  {
    readBlock(stream);
  }
  catch (const Kyb::Exception& error)
  {
    throw Kyb::IO::StreamException(
        Kyb::translate("Figure_ColorBar_err", "cannot load figure color bar: %1").arg(error.getText()));
  }
  m_border.load(stream);
  m_background.load(stream);
}

void ColorBar::readBlock(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, BLOCK_VERSION);
  Kyb::IO::readVec2d(stream, &m_range);
  stream.readDouble(&m_value);
  stream.readColor(&m_color);
  if (version >= 2)
    stream.readDouble(&m_width);
  else
  {
    BaVec2d<double> size;
    Kyb::IO::readVec2d(stream, &size);
    m_width = size.x;
  }
  stream.readBool(&m_useVariableLength);
  m_minimumLength = 0.0;
  if (version >= 2)
    stream.readDouble(&m_minimumLength);
  unsigned int side = 0;
  stream.readUInt(&side);
  m_side = static_cast<Side_t>(side);
  m_valueValid = true;
  if (version >= 3)
    stream.readBool(&m_valueValid);
  stream.closeBlock();
}

std::ostream& operator<<(std::ostream& stream, const ColorBar& bar)
{
  stream << TEXT_VERSION << ' ';
  for (double number : {bar.m_range.x, bar.m_range.y, bar.m_value})
  {
    StreamSupport::writeNumber(stream, number);
    stream << ' ';
  }
  stream << bar.m_color << ' ';
  StreamSupport::writeNumber(stream, bar.m_width);
  stream << ' ' << int(bar.m_useVariableLength) << ' ';
  StreamSupport::writeNumber(stream, bar.m_minimumLength);
  stream << ' ' << std::uint32_t(bar.m_side) << ' ' << bar.m_border << ' ' << bar.m_background << ' '
         << int(bar.m_valueValid);
  return stream;
}

std::istream& operator>>(std::istream& stream, ColorBar& bar)
{
  unsigned int version = 0;
  if (!(stream >> version) || (version != 1 && version != 2))
    return stream;
  ColorBar read(bar);
  int variableLength = 0;
  std::uint32_t side = 0;
  stream >> read.m_range.x >> read.m_range.y >> read.m_value >> read.m_color >> read.m_width >> variableLength >>
      read.m_minimumLength >> side >> read.m_border >> read.m_background;
  int valueValid = 1;
  if (version == 2)
    stream >> valueValid;
  // The flag ends the text without a blank: an end of input right after it still counts as read.
  if (stream.fail())
    return stream;
  read.m_useVariableLength = variableLength != 0;
  read.m_side = static_cast<ColorBar::Side_t>(side);
  read.m_valueValid = valueValid != 0;
  bar = read;
  return stream;
}

QString ColorBar::getParameterString(const QString& prefix) const
{
  auto key = [&](const char* name) { return prefix + QLatin1Char('_') + QLatin1String(name); };
  const QString side = m_side < SIDE_NAMES.size() ? QString::fromLatin1(SIDE_NAMES[m_side]) : QString();
  return Kyb::Parse::createVec2d(key(PARAM_RANGE), m_range) + Kyb::Parse::createDouble(key(PARAM_VALUE), m_value) +
         Kyb::Parse::createBool(key(PARAM_VALUE_VALID), m_valueValid) +
         Kyb::Parse::createColor(key(PARAM_COLOR), m_color) + Kyb::Parse::createDouble(key(PARAM_WIDTH), m_width) +
         Kyb::Parse::createBool(key(PARAM_VARIABLE_LENGTH), m_useVariableLength) +
         Kyb::Parse::createDouble(key(PARAM_MINIMUM_LENGTH), m_minimumLength) +
         Kyb::Parse::createString(key(PARAM_SIDE), side) + m_border.getParameterString(key(PARAM_BORDER)) +
         m_background.getParameterString(key(PARAM_BACKGROUND));
}

void ColorBar::createFromParameterString(QString& text, const QString& prefix)
{
  auto key = [&](const char* name) { return prefix + QLatin1Char('_') + QLatin1String(name); };
  auto exists = [&](const char* name) { return Kyb::Parse::parameterExists(text, key(name)); };
  if (exists(PARAM_RANGE))
    m_range = Kyb::Parse::getVec2d(text, key(PARAM_RANGE));
  if (exists(PARAM_VALUE))
    m_value = Kyb::Parse::getDouble(text, key(PARAM_VALUE), -DBL_MAX, DBL_MAX);
  m_valueValid = true;
  if (exists(PARAM_VALUE_VALID))
    m_valueValid = Kyb::Parse::getBool(text, key(PARAM_VALUE_VALID));
  if (exists(PARAM_COLOR))
    m_color = Kyb::Parse::getColor(text, key(PARAM_COLOR));
  if (exists(PARAM_WIDTH))
    m_width = Kyb::Parse::getDouble(text, key(PARAM_WIDTH), -DBL_MAX, DBL_MAX);
  if (exists(PARAM_VARIABLE_LENGTH))
    m_useVariableLength = Kyb::Parse::getBool(text, key(PARAM_VARIABLE_LENGTH));
  if (exists(PARAM_MINIMUM_LENGTH))
    m_minimumLength = Kyb::Parse::getDouble(text, key(PARAM_MINIMUM_LENGTH), -DBL_MAX, DBL_MAX);
  if (exists(PARAM_SIDE))
  {
    const QString name = Kyb::Parse::getString(text, key(PARAM_SIDE));
    const auto found = std::find_if(SIDE_NAMES.begin(), SIDE_NAMES.end(),
                                    [&](const char* side) { return name == QLatin1String(side); });
    if (found == SIDE_NAMES.end())
      throw Kyb::ParamError(Kyb::translate("Figure_ColorBar_err", "unknown color bar side"), -1);
    m_side = static_cast<Side_t>(found - SIDE_NAMES.begin());
  }
  m_border.createFromParameterString(text, key(PARAM_BORDER));
  m_background.createFromParameterString(text, key(PARAM_BACKGROUND));
}

} // namespace Kyb::Fig2
