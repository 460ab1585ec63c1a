#include "Plane3d.h"

#include "Line3d.h"
#include "PointScatter.h"

#include <cmath>

namespace Kyb
{
Plane3d::Plane3d(const BaVec3d<double>& normal, const BaVec3d<double>& point)
    : a(normal.x),
      b(normal.y),
      c(normal.z),
      d(-normal.dot(point))
{}

Plane3d::Plane3d(const BaVec3d<double>& normal, double distance) : a(normal.x), b(normal.y), c(normal.z), d(distance) {}

Plane3d::Plane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3)
    : Plane3d((p2 - p1).cross(p3 - p1), p1)
{}

bool Plane3d::normalize()
{
  const double length = getNormal().length();
  if (length <= VECTOR_LENGTH_ZERO)
    return false;
  a /= length;
  b /= length;
  c /= length;
  d /= length;
  return true;
}

void Plane3d::invertDirection()
{
  a = -a;
  b = -b;
  c = -c;
  d = -d;
}

double Plane3d::distance(const BaVec3d<double>& p) const
{
  const double length = getNormal().length();
  return length > 0.0 ? (a * p.x + b * p.y + c * p.z + d) / length : 0.0;
}

BaVec3d<double> Plane3d::perpend(const BaVec3d<double>& p) const
{
  const BaVec3d<double> normal = getNormal();
  const double squared = normal.lengthSquared();
  if (squared <= 0.0)
    return p;
  return p - normal * ((normal.dot(p) + d) / squared);
}

bool Plane3d::isPointOnPlane(const BaVec3d<double>& p, double epsilon) const
{
  return std::fabs(distance(p)) <= epsilon;
}

BaVec3d<double> Plane3d::getPointOnPlane() const
{
  return perpend(BaVec3d<double>());
}

BaVec3d<double> Plane3d::getDirection1() const
{
  BaVec3d<double> direction = getNormal().getOrthogonal();
  direction.normalize();
  return direction;
}

BaVec3d<double> Plane3d::getDirection2() const
{
  BaVec3d<double> normal = getNormal();
  normal.normalize();
  return normal.cross(getDirection1());
}

bool Plane3d::intersect(const Line3d& line, BaVec3d<double>* point) const
{
  const BaVec3d<double> normal = getNormal();
  const BaVec3d<double>& direction = line.getDirection();
  const double along = normal.dot(direction);
  if (std::fabs(along) <= 1e-12 * normal.length() * direction.length() || along == 0.0)
    return false;
  const double t = -(normal.dot(line.getPoint()) + d) / along;
  if (point)
    *point = line.getPoint() + direction * t;
  return true;
}

bool Plane3d::intersect(const Plane3d& other, Line3d* line) const
{
  const BaVec3d<double> n1 = getNormal();
  const BaVec3d<double> n2 = other.getNormal();
  const BaVec3d<double> direction = n1.cross(n2);
  const double squared = direction.lengthSquared();
  if (squared <= 1e-24 * n1.lengthSquared() * n2.lengthSquared() || squared == 0.0)
    return false;
  // The point of the line nearest to the origin.
  const BaVec3d<double> point = (n1 * other.d - n2 * d).cross(direction) / squared;
  if (line)
    *line = Line3d(point, direction);
  return true;
}

bool Plane3d::intersect(const BaVec3d<double>& point, const BaVec3d<double>& direction1,
                        const BaVec3d<double>& direction2, const Line3d& line, BaVec3d<double>* result)
{
  return Plane3d(direction1.cross(direction2), point).intersect(line, result);
}

template <class Point>
double Plane3d::adjustPoints(const std::vector<Point>& points)
{
  PointScatter scatter;
  if (points.size() < 3 || !scatter.compute(points))
    return -1.0;
  // The points must span a plane: a clear second axis, and a normal that is
  // unique (the smallest spread separated from the middle one).
  if (!(scatter.getEigenvalue(1) > 0.0) || !(scatter.getEigenvalue(1) > scatter.getEigenvalue(0) * (1.0 + 1e-12)))
    return -1.0;
  const BaVec3d<double> normal = scatter.getAxis(0);
  *this = Plane3d(normal, scatter.getCentroid());
  double sum = 0.0;
  for (const auto& p : points)
  {
    const double distanceToPlane = distance(p);
    sum += distanceToPlane * distanceToPlane;
  }
  return std::sqrt(sum / double(points.size()));
}

double Plane3d::adjust(const std::vector<BaVec3d<double>>& points)
{
  return adjustPoints(points);
}

double Plane3d::adjust(const std::vector<BaPoint3d<double>>& points)
{
  return adjustPoints(points);
}

} // namespace Kyb
