#include "Line3d.h"

#include "PointScatter.h"

#include <cmath>

namespace Kyb
{
Line3d::Line3d(const BaVec3d<double>& point, const BaVec3d<double>& direction) : m_point(point), m_direction(direction)
{}

void Line3d::createFromPoints(const BaVec3d<double>& first, const BaVec3d<double>& second)
{
  m_point = first;
  m_direction = second - first;
}

BaVec3d<double> Line3d::perpend(const BaVec3d<double>& p, bool* within) const
{
  const double squared = m_direction.lengthSquared();
  const double t = squared > 0.0 ? (p - m_point).dot(m_direction) / squared : 0.0;
  if (within)
    *within = t >= 0.0 && t <= 1.0;
  return m_point + m_direction * t;
}

double Line3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  const BaVec3d<double> base = perpend(p);
  if (foot)
    *foot = base;
  return (p - base).length();
}

double Line3d::distanceSquared(const BaVec3d<double>& p) const
{
  return (p - perpend(p)).lengthSquared();
}

bool Line3d::intersect(const Line3d& other, BaVec3d<double>* point) const
{
  const BaVec3d<double>& d1 = m_direction;
  const BaVec3d<double>& d2 = other.m_direction;
  const BaVec3d<double> normal = d1.cross(d2);
  const double normalSquared = normal.lengthSquared();
  if (normalSquared <= 1e-24 * d1.lengthSquared() * d2.lengthSquared() || normalSquared == 0.0)
    return false;
  // Parameters of the closest points on both lines (Cramer's rule on the
  // normal equations of |p1 + s d1 - p2 - t d2|^2).
  const BaVec3d<double> between = other.m_point - m_point;
  const double s = between.cross(d2).dot(normal) / normalSquared;
  const double t = between.cross(d1).dot(normal) / normalSquared;
  if (point)
    *point = ((m_point + d1 * s) + (other.m_point + d2 * t)) * 0.5;
  return true;
}

template <class Point>
double Line3d::adjustPoints(const std::vector<Point>& points)
{
  PointScatter scatter;
  if (points.size() < 2 || !scatter.compute(points))
    return -1.0;
  // No main axis when the two largest spreads are equal (all points in one
  // place, or spread isotropically in a plane).
  if (!(scatter.getEigenvalue(2) > scatter.getEigenvalue(1) * (1.0 + 1e-12)))
    return -1.0;
  m_point = scatter.getCentroid();
  m_direction = scatter.getAxis(2);
  double sum = 0.0;
  for (const auto& p : points)
    sum += distanceSquared(p);
  return std::sqrt(sum / double(points.size()));
}

double Line3d::adjust(const std::vector<BaVec3d<double>>& points)
{
  return adjustPoints(points);
}

double Line3d::adjust(const std::vector<BaPoint3d<double>>& points)
{
  return adjustPoints(points);
}

} // namespace Kyb
