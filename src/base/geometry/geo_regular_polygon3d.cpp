#include "geo_regular_polygon3d.h"

#include "MathStream.h"
#include "Plane3d.h"
#include "Polygon2d.h"
#include "geo_stream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <cmath>

namespace Kyb
{
namespace
{
constexpr double PI = 3.141592653589793;
constexpr std::uint32_t BLOCK_VERSION = 1;
constexpr std::uint32_t SIZE_OF_CIRCLE = 2 * IO::SIZE_OF_VEC3D + 8;

[[noreturn]] void tooFewCorners(const char* function)
{
  progError(function, "geo_regular_polygon3d", __LINE__, "less than 3 corner points");
}

BaVec3d<double> reflect(const BaVec3d<double>& v, const BaVec3d<double>& normal, double offset)
{
  return v - normal * (2.0 * (normal.dot(v) + offset) / normal.lengthSquared());
}
} // namespace

RegularPolygon3d::RegularPolygon3d(const Circle3d& circle, const BaVec3d<double>& orientation, unsigned int count)
{
  clear();
  setPolygon(circle, orientation, count);
}

Plane3d RegularPolygon3d::getPlane() const
{
  return Plane3d(getNormal(), getCenter());
}

double RegularPolygon3d::getEdgeLength() const
{
  if (!isValid())
    return -1.0;
  return 2.0 * m_circle.getRadius() * std::sin(PI / m_corners.size());
}

Circle3d RegularPolygon3d::getIncircle() const
{
  if (!isValid())
    return Circle3d(BaVec3d<double>(), BaVec3d<double>(), 0.0);
  return Circle3d(getCenter(), getNormal(), m_circle.getRadius() * std::cos(PI / m_corners.size()));
}

BaVec3d<double> RegularPolygon3d::getOrientation() const
{
  if (!isValid())
    return {};
  BaVec3d<double> orientation = m_corners.front() - getCenter();
  orientation.setLength(1.0);
  return orientation;
}

bool RegularPolygon3d::setPolygon(const Circle3d& circle, const BaVec3d<double>& orientation, unsigned int count)
{
  if (count < 3)
    tooFewCorners("Kyb::RegularPolygon3d::setPolygon");
  clear();
  BaVec3d<double> normal = circle.getNormal();
  if (!normal.setLength(1.0))
    return false;
  BaVec3d<double> xAxis = orientation - normal * orientation.dot(normal);
  if (!xAxis.setLength(1.0))
    return false;
  const BaVec3d<double> yAxis = normal.cross(xAxis);
  const double step = 6.283185307179586 / count;
  const double radius = circle.getRadius();
  m_circle = Circle3d(circle.getCenter(), normal, radius);
  for (unsigned int i = 0; i < count; ++i)
    m_corners.push_back(circle.getCenter() + xAxis * (radius * std::cos(i * step)) +
                        yAxis * (radius * std::sin(i * step)));
  return true;
}

bool RegularPolygon3d::createFromPoints(const std::vector<BaVec3d<double>>& points, const Plane3d& plane)
{
  if (points.size() < 3)
    tooFewCorners("Kyb::RegularPolygon3d::createFromPoints");
  std::vector<BaVec3d<double>> projected;
  BaVec3d<double> centre;
  for (const BaVec3d<double>& p : points)
  {
    projected.push_back(plane.perpend(p));
    centre += projected.back();
  }
  const unsigned int n = unsigned(points.size());
  centre *= 1.0 / n;
  double perimeter = 0.0;
  for (unsigned int i = 0; i < n; ++i)
    perimeter += (projected[(i + 1) % n] - projected[i]).length();
  const double radius = perimeter / n / 2.0 / std::sin(PI / n);
  return setPolygon(Circle3d(centre, plane.getNormal(), radius), projected.front() - centre, n);
}

bool RegularPolygon3d::isInPolygon(const BaVec3d<double>& point) const
{
  const BaVec3d<double> xAxis = getOrientation();
  if (!isValid() || xAxis.lengthSquared() == 0.0)
    return false;
  const BaVec3d<double> yAxis = getNormal().cross(xAxis);
  const auto inFrame = [&](const BaVec3d<double>& p) {
    const BaVec3d<double> offset = p - getCenter();
    return BaVec2d<double>(offset.dot(xAxis), offset.dot(yAxis));
  };
  Polygon2d outline(true);
  for (const BaVec3d<double>& corner : m_corners)
    outline.addPoint(inFrame(corner));
  return outline.isInPolygon(inFrame(point));
}

void RegularPolygon3d::transform(const Transformation& transformation)
{
  const BaVec3d<double> normal = transformation.getRotationMatrix().transformPoint(getNormal());
  m_circle =
      Circle3d(transformation.transformPoint(getCenter()), normal, m_circle.getRadius() * transformation.getScale());
  for (BaVec3d<double>& corner : m_corners)
    corner = transformation.transformPoint(corner);
}

void RegularPolygon3d::mirror(const Plane3d& plane)
{
  const BaVec3d<double> planeNormal = plane.getNormal();
  if (planeNormal.lengthSquared() == 0.0)
    return;
  m_circle = Circle3d(reflect(getCenter(), planeNormal, plane.d), reflect(getNormal(), planeNormal, 0.0),
                      m_circle.getRadius());
  for (BaVec3d<double>& corner : m_corners)
    corner = reflect(corner, planeNormal, plane.d);
}

void RegularPolygon3d::invertNormal()
{
  m_circle = Circle3d(getCenter(), getNormal() * -1.0, m_circle.getRadius());
}

void RegularPolygon3d::clear()
{
  m_circle = Circle3d(BaVec3d<double>(), BaVec3d<double>(), 0.0);
  m_corners.clear();
}

void RegularPolygon3d::saveStream(IO::OutStream* stream, int, int) const
{
  stream->beginBlock(SIZE_OF_CIRCLE + 4 + IO::SIZE_OF_VEC3D * getNumberOfPoints(), BLOCK_VERSION);
  IO::writeCircle3d(*stream, m_circle);
  stream->writeUInt(getNumberOfPoints());
  for (const BaVec3d<double>& corner : m_corners)
    IO::writeVec3d(*stream, corner);
  stream->endBlock();
}

void RegularPolygon3d::loadStream(IO::InStream* stream, int, int)
{
  stream->openBlock();
  if (stream->getBlockVersion() > BLOCK_VERSION)
    throw IO::StreamException(translate("Geometry_err", "invalid header block version"));
  Circle3d circle;
  IO::readCircle3d(*stream, &circle);
  unsigned int count = 0;
  stream->readUInt(&count);
  if (std::uint64_t(count) * IO::SIZE_OF_VEC3D > stream->getBlockSize())
    throw IO::StreamException(translate("Geometry_err", "invalid element count"));
  std::vector<BaVec3d<double>> corners(count);
  for (BaVec3d<double>& corner : corners)
    IO::readVec3d(*stream, &corner);
  stream->closeBlock();
  m_circle = circle;
  m_corners = std::move(corners);
}

} // namespace Kyb
