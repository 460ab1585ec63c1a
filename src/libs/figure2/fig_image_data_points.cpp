#include "fig_image_data_points.h"

#include "MathStream.h"
#include "Rect.h"
#include "fig_block_tools.h"
#include "fig_point_mask.h"
#include "fig_rect_crossing.h"
#include "fig_tools.h"
#include "fig_transformation.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "leg_handler.h"

#include <algorithm>
#include <cmath>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BLOCK_VERSION = 2;
constexpr std::uint64_t POINT_SIZE = 4 + 2 * IO::SIZE_OF_VEC3D + 8 + 1 + 4; // 65 bytes
constexpr std::uint64_t OLD_POINT_SIZE = 4 + 2 * IO::SIZE_OF_VEC3D + 8;     // version 1
} // namespace

ImageDataPoints::ImageDataPoints() : ImageDataElement(POINTS) {}

ImageDataPoints::~ImageDataPoints() = default;

void ImageDataPoints::addPoint(int id, const BaVec3d<double>& position, const BaVec3d<double>& direction, double value,
                               bool visible, int mask)
{
  m_ids.push_back(id);
  m_positions.push_back(position);
  m_directions.push_back(direction);
  m_values.push_back(value);
  m_visible.push_back(visible);
  m_masks.push_back(mask);
}

void ImageDataPoints::clearPoints()
{
  m_ids.clear();
  m_positions.clear();
  m_directions.clear();
  m_values.clear();
  m_visible.clear();
  m_masks.clear();
}

bool ImageDataPoints::computeDirection(const ImageDataVisualisation& visualisation, unsigned int point, int component,
                                       BaVec3d<double>* direction) const
{
  const BaVec3d<double>& d = m_directions[point];
  const BaVec3d<double> x(d.x, 0.0, 0.0);
  const BaVec3d<double> y(0.0, d.y, 0.0);
  const BaVec3d<double> z(0.0, 0.0, d.z);
  // Per two-component mode: first, second and combined vector.
  const auto pair = [&](const BaVec3d<double>& first, const BaVec3d<double>& second) {
    if (component == 0)
    {
      *direction = first;
      return true;
    }
    *direction = component == 1 ? second : first + second;
    return false;
  };
  switch (visualisation.getMode())
  {
  case ImageDataVisualisation::MODE_X:
    *direction = x;
    return false;
  case ImageDataVisualisation::MODE_Y:
    *direction = y;
    return false;
  case ImageDataVisualisation::MODE_Z:
    *direction = z;
    return false;
  case ImageDataVisualisation::MODE_XY:
    return pair(x, y);
  case ImageDataVisualisation::MODE_YZ:
    return pair(y, z);
  case ImageDataVisualisation::MODE_XZ:
    return pair(x, z);
  case ImageDataVisualisation::MODE_XYZ:
    if (component == 0 || component == 1)
    {
      *direction = component == 0 ? x : y;
      return true;
    }
    *direction = component == 2 ? z : d;
    return false;
  default:
    *direction = BaVec3d<double>(0.0, 0.0, 0.0);
    return false;
  }
}

double ImageDataPoints::getValue(const BaVec3d<double>& v, const ImageDataVisualisation& visualisation, int component)
{
  const auto pick = [&](double first, double second) {
    return component == 0 ? first : component == 1 ? second : v.length();
  };
  switch (visualisation.getMode())
  {
  case ImageDataVisualisation::MODE_X:
    return v.x;
  case ImageDataVisualisation::MODE_Y:
    return v.y;
  case ImageDataVisualisation::MODE_Z:
    return v.z;
  case ImageDataVisualisation::MODE_XY:
    return pick(v.x, v.y);
  case ImageDataVisualisation::MODE_YZ:
    return pick(v.y, v.z);
  case ImageDataVisualisation::MODE_XZ:
    return pick(v.x, v.z);
  case ImageDataVisualisation::MODE_XYZ:
    return component == 2 ? v.z : pick(v.x, v.y);
  default:
    return v.length();
  }
}

ImageDataElement* ImageDataPoints::copy() const
{
  return new ImageDataPoints(*this);
}

void ImageDataPoints::scale(double) {}

unsigned int ImageDataPoints::getNumberOfDrawSteps() const
{
  const auto count = static_cast<unsigned int>(m_ids.size());
  return (count + VECTORS_PER_DRAW_STEP - 1) / VECTORS_PER_DRAW_STEP;
}

void ImageDataPoints::draw(const ImageDrawContext& context) const
{
  if (!context.transformation)
    return;
  LineStyle line(context.visualisation->getVectorLineWidth(), LineStyle::FULL, Color(0, 0, 0));
  FillStyle fill(Color(0, 0, 0));
  const std::size_t first = std::size_t(VECTORS_PER_DRAW_STEP) * context.step;
  const std::size_t end = std::min(m_ids.size(), first + VECTORS_PER_DRAW_STEP);
  for (std::size_t i = first; i < end; ++i)
    drawPoint(context, static_cast<unsigned int>(i), line, fill);
}

void ImageDataPoints::drawPoint(const ImageDrawContext& context, unsigned int point, LineStyle& line,
                                FillStyle& fill) const
{
  const ImageDataVisualisation& visualisation = *context.visualisation;
  if (!m_visible[point] && !visualisation.getDrawHiddenPoints())
    return;
  if (visualisation.getPointMask() != PointMask::NO_MASK && (visualisation.getPointMask() & m_masks[point]) == 0)
    return;
  const bool single =
      visualisation.getDrawCombinedVectors() || visualisation.getMode() <= ImageDataVisualisation::MODE_Z;
  bool dotDrawn = false;
  bool more = true;
  for (int k = visualisation.getDrawCombinedVectors() ? -1 : 0; more; ++k)
  {
    BaVec3d<double> direction;
    more = computeDirection(visualisation, point, k, &direction);
    BaVec2d<double> i1;
    BaVec2d<double> i2;
    const BaVec3d<double>& p = m_positions[point];
    if (!context.transformation->computeImagePoints(p, p + direction, &i1, &i2))
      continue;
    BaVec2d<double> a = context.map(i1);
    BaVec2d<double> b = context.map(i1 + (i2 - i1) * visualisation.getVectorScaling());
    const bool cut = findBorderCrossing(*context.clip, a, b, &b);
    if (!context.clip->isInside(a))
      continue;

    Color color = visualisation.getLineStyle().getColor();
    if (context.legendHandler)
    {
      const double value = m_values[point] == INVALID_VALUE ? getValue(direction, visualisation, k) : m_values[point];
      color = context.legendHandler->getColor(value, Color(0, 0, 0));
    }
    line.setColor(color);
    fill.setColor(color);

    if (!dotDrawn)
    {
      const double r = 0.5 * visualisation.getVectorLineWidth();
      context.painter->drawEllipse(a, {r, r}, 0.0, LineStyle::null, fill, context.rotation);
      if (visualisation.getDrawPointIds())
      {
        const bool fixedColor = visualisation.getUseFixedPointIdColor() || !single;
        context.painter->drawText(a + BaVec2d<double>(r, r), visualisation.getPointIdFont(),
                                  QString("%1").arg(m_ids[point]), fixedColor ? visualisation.getPointIdColor() : color,
                                  context.rotation);
      }
      dotDrawn = true;
    }
    const double length = (b - a).length();
    if (length > 1e-50)
    {
      BaVec2d<double> lineEnd = b;
      if (!cut)
      {
        const double head = computeOverlayArrowLength(visualisation.getVectorLineWidth(), length);
        Polygon2d polygon;
        Tools::getArrowHead(b, a, head, ARROW_HEAD_OPENING, &polygon, &lineEnd);
        context.painter->drawPolygon(polygon, LineStyle::null, fill, context.rotation, true);
      }
      context.painter->drawLine(a, lineEnd, line, context.rotation);
    }
  }
}

void ImageDataPoints::load(IO::InStream* stream)
{
  loadGuarded(stream, "cannot load figure data points: %1", [&] {
    const std::uint32_t version = openBlockUpTo(*stream, BLOCK_VERSION);
    unsigned int count = 0;
    stream->readUInt(&count);
    checkRecordsFit(*stream, 4, count, version >= 2 ? POINT_SIZE : OLD_POINT_SIZE);
    for (unsigned int i = 0; i < count; ++i)
    {
      int id = 0;
      BaVec3d<double> position;
      BaVec3d<double> direction;
      double value = 0.0;
      bool visible = true;
      int mask = PointMask::NO_MASK;
      stream->readInt(&id);
      IO::readVec3d(*stream, &position);
      IO::readVec3d(*stream, &direction);
      stream->readDouble(&value);
      if (version >= 2)
      {
        stream->readBool(&visible);
        stream->readInt(&mask);
      }
      addPoint(id, position, direction, value, visible, mask);
    }
    stream->closeBlock();
  });
}

void ImageDataPoints::save(IO::OutStream* stream) const
{
  ImageDataElement::save(stream);
  stream->beginBlock(IO::Stream::blockSize(4 + POINT_SIZE * m_ids.size()), BLOCK_VERSION);
  stream->writeUInt(static_cast<unsigned int>(m_ids.size()));
  for (std::size_t i = 0; i < m_ids.size(); ++i)
  {
    stream->writeInt(m_ids[i]);
    IO::writeVec3d(*stream, m_positions[i]);
    IO::writeVec3d(*stream, m_directions[i]);
    stream->writeDouble(m_values[i]);
    stream->writeBool(m_visible[i]);
    stream->writeInt(m_masks[i]);
  }
  stream->endBlock();
}

} // namespace Kyb::Fig2
