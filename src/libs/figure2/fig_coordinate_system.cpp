#include "fig_coordinate_system.h"

#include "MathStream.h"
#include "Polygon2d.h"
#include "Rect.h"
#include "fig_block_tools.h"
#include "fig_calculator.h"
#include "fig_image_data_element.h"
#include "fig_painter.h"
#include "fig_rect_crossing.h"
#include "fig_stream_support.h"
#include "fig_tools.h"
#include "fig_transformation.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "leg_color_map.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 3;
constexpr std::uint32_t BLOCK_SIZE = 42;
constexpr unsigned int TEXT_VERSION = 1;
constexpr double MIN_HEAD_LENGTH = 0.3;
constexpr double MIN_ARROW_LENGTH = 1e-50;

struct Axis
{
  BaVec3d<double> direction;
  Color color;
  const char* name;
  double depth;
};

QString key(const QString& prefix, const QString& name)
{
  return prefix + "_" + name;
}
} // namespace

const QString CoordinateSystem::PARAM_ORIGIN = "origin";
const QString CoordinateSystem::PARAM_VISIBLE = "visible";
const QString CoordinateSystem::PARAM_TEXT_VISIBLE = "text_visible";
const QString CoordinateSystem::PARAM_LENGTH = "length";
const QString CoordinateSystem::PARAM_WIDTH = "width";
const QString CoordinateSystem::PARAM_FONT = "font";

CoordinateSystem::CoordinateSystem() : m_font(Font::DEFAULT_FONT_SANS, 12.0) {}

void CoordinateSystem::draw(Painter* painter, const BaVec2d<double>& imageOrigin, double scale, const Rect& visible,
                            const Transformation* transformation, const Rotation& rotation) const
{
  if (!m_visible || !transformation)
    return;
  const BaVec3d<double> translation = transformation->getTransformation().getTranslation();
  std::array<Axis, 3> axes = {Axis{{m_length, 0.0, 0.0}, Legend2::color_axis_x, "x", 0.0},
                              Axis{{0.0, m_length, 0.0}, Legend2::color_axis_y, "y", 0.0},
                              Axis{{0.0, 0.0, m_length}, Legend2::color_axis_z, "z", 0.0}};
  for (Axis& axis : axes)
    axis.depth = axis.direction.dot(translation);
  // The deepest axis is drawn last, over the others.
  std::stable_sort(axes.begin(), axes.end(), [](const Axis& p, const Axis& q) { return p.depth < q.depth; });
  for (const Axis& axis : axes)
  {
    BaVec2d<double> start;
    BaVec2d<double> end;
    if (!transformation->computeImagePoints(m_origin, m_origin + axis.direction, &start, &end))
      continue;
    LineStyle style(m_width, LineStyle::FULL, axis.color);
    style.setCapStyle(LineStyle::SHARP);
    drawVector(painter, imageOrigin + start * scale, imageOrigin + end * scale,
               translate("Figure_CoordinateSystem", axis.name), scale, visible, style, rotation);
  }
}

void CoordinateSystem::drawVector(Painter* painter, const BaVec2d<double>& a, BaVec2d<double> b, const QString& name,
                                  double scale, const Rect& visible, const LineStyle& style,
                                  const Rotation& rotation) const
{
  const BaVec2d<double> d = b - a;
  const double length = d.length();
  // A degenerate arrow has no direction for its head and name.
  if (length <= MIN_ARROW_LENGTH)
    return;
  BaVec2d<double> lineEnd = b;
  if (!findBorderCrossing(visible, a, b, &lineEnd))
  {
    const double head = std::min(std::max(5.0 * style.getWidth(), MIN_HEAD_LENGTH), length);
    Polygon2d polygon;
    Tools::getArrowHead(b, a, head, ARROW_HEAD_OPENING, &polygon, &lineEnd);
    painter->drawPolygon(polygon, LineStyle::null, FillStyle(style.getColor()), rotation, true);
    if (m_textVisible)
    {
      const BaVec2d<double> size = Calculator::getInstance()->getTextSize(m_font, name);
      const Rect textBox(size * -0.5, size * 0.5);
      const BaVec2d<double> probe =
          Tools::rotateVector(d * (2.0 * std::max(size.x, size.y) / length), rotation.getAngle()) * -1.0;
      BaVec2d<double> crossing;
      const double gap = findBorderCrossing(textBox, {0.0, 0.0}, probe, &crossing) ? crossing.length() : 2.5 * scale;
      const BaVec2d<double> centre = rotation.applyTo(a + d * ((length + gap) / length));
      painter->drawText(centre - size * 0.5, m_font, name, style.getColor(), Rotation::null);
    }
  }
  painter->drawLine(a, lineEnd, style, rotation);
}

void CoordinateSystem::save(IO::OutStream* stream) const
{
  stream->beginBlock(BLOCK_SIZE, BLOCK_VERSION);
  IO::writeVec3d(*stream, m_origin);
  stream->writeBool(m_visible);
  stream->writeBool(m_textVisible);
  stream->writeDouble(m_length);
  stream->writeDouble(m_width);
  stream->endBlock();
  Tools::save(*stream, m_font);
}

void CoordinateSystem::load(IO::InStream* stream)
{
  try
  {
    loadBlock(stream);
  }
  catch (const Exception& e)
  {
    throw IO::StreamException(
        translate("Figure_CoordSystem_err", "cannot load figure coordinate system: %1").arg(e.getText()));
  }
}

void CoordinateSystem::loadBlock(IO::InStream* stream)
{
  const std::uint32_t version = openBlockUpTo(*stream, BLOCK_VERSION);
  IO::readVec3d(*stream, &m_origin);
  stream->readBool(&m_visible);
  m_textVisible = true;
  if (version >= 2)
    stream->readBool(&m_textVisible);
  stream->readDouble(&m_length);
  m_width = 0.5;
  if (version >= 3)
    stream->readDouble(&m_width);
  stream->closeBlock();
  if (version < 3)
  {
    // The former x, y and z arrow styles; the last one gives the width.
    LineStyle style;
    for (int axis = 0; axis < 3; ++axis)
      style.load(*stream);
    m_width = style.getWidth();
  }
  Tools::load(*stream, &m_font);
}

QString CoordinateSystem::getParameterString(const QString& prefix) const
{
  return Parse::createVec3dString(key(prefix, PARAM_ORIGIN), m_origin) +
         Parse::createBool(key(prefix, PARAM_VISIBLE), m_visible) +
         Parse::createBool(key(prefix, PARAM_TEXT_VISIBLE), m_textVisible) +
         Parse::createDouble(key(prefix, PARAM_LENGTH), m_length) +
         Parse::createDouble(key(prefix, PARAM_WIDTH), m_width) +
         Parse::createString(key(prefix, PARAM_FONT), m_font.getParameterString());
}

void CoordinateSystem::createFromParameterString(QString& parameters, const QString& prefix)
{
  const auto has = [&](const QString& name) { return Parse::parameterExists(parameters, key(prefix, name)); };
  if (has(PARAM_ORIGIN))
    m_origin = Parse::getVec3dFromString(parameters, key(prefix, PARAM_ORIGIN));
  if (has(PARAM_VISIBLE))
    m_visible = Parse::getBool(parameters, key(prefix, PARAM_VISIBLE));
  if (has(PARAM_TEXT_VISIBLE))
    m_textVisible = Parse::getBool(parameters, key(prefix, PARAM_TEXT_VISIBLE));
  if (has(PARAM_LENGTH))
    m_length = Parse::getDouble(parameters, key(prefix, PARAM_LENGTH), 0.0, DBL_MAX);
  if (has(PARAM_WIDTH))
    m_width = Parse::getDouble(parameters, key(prefix, PARAM_WIDTH), 0.0, DBL_MAX);
  if (has(PARAM_FONT))
    m_font.createFromParameterString(Parse::getString(parameters, key(prefix, PARAM_FONT)));
  // Older texts gave each axis a line style; only a width above 0 is taken over.
  LineStyle style(1.0, LineStyle::FULL, Color(0, 0, 0));
  style.setCapStyle(LineStyle::SHARP);
  style.setWidth(0.0);
  for (const char* axis : {"style_x", "style_y", "style_z"})
    style.createFromParameterString(parameters, key(prefix, axis));
  if (style.getWidth() > 0.0)
    m_width = style.getWidth();
}

std::ostream& operator<<(std::ostream& out, const CoordinateSystem& system)
{
  const auto number = [&](double value) {
    StreamSupport::writeNumber(out, value);
    out << ' ';
  };
  out << TEXT_VERSION << ' ';
  number(system.m_origin.x);
  number(system.m_origin.y);
  number(system.m_origin.z);
  out << system.m_visible << ' ' << system.m_textVisible << ' ';
  number(system.m_length);
  number(system.m_width);
  out << system.m_font << ' ';
  return out;
}

std::istream& operator>>(std::istream& in, CoordinateSystem& system)
{
  unsigned int version = 0;
  if (!(in >> version) || version != TEXT_VERSION)
    return in;
  CoordinateSystem read(system);
  in >> read.m_origin.x >> read.m_origin.y >> read.m_origin.z >> read.m_visible >> read.m_textVisible >>
      read.m_length >> read.m_width >> read.m_font;
  // The font may end the stream: the last item read counts, not what follows.
  if (!in.fail())
    system = read;
  return in;
}

} // namespace Kyb::Fig2
