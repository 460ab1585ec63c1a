#include "geo_cylinder3d.h"

#include "Box3d.h"
#include "Line3d.h"

#include <cmath>

namespace Kyb
{
double Cylinder3d::distance(const BaVec3d<double>& p) const
{
  return Line3d(m_point, m_direction).distance(p) - m_radius;
}

double Cylinder3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  BaVec3d<double> axisFoot;
  const double axisDistance = Line3d(m_point, m_direction).distance(p, &axisFoot);
  BaVec3d<double> radial = p - axisFoot;
  if (!radial.setLength(1.0))
  {
    // On the axis every surface point is equally near; take a fixed one.
    radial = m_direction.getOrthogonal();
    radial.setLength(1.0);
  }
  if (foot)
    *foot = axisFoot + radial * m_radius;
  return axisDistance - m_radius;
}

bool Cylinder3d::intersect(const Box3d& box) const
{
  return box.distance2(Line3d(m_point, m_direction)) <= m_radius * m_radius;
}

void Cylinder3d::intersect(const Line3d& line, std::vector<BaVec3d<double>>* out) const
{
  out->clear();
  Geometry::appendCylinderCrossings(m_point, m_direction, m_radius, line, out);
}

void Cylinder3d::intersectSegment(const BaVec3d<double>& a, const BaVec3d<double>& b,
                                  std::vector<BaVec3d<double>>* out) const
{
  std::vector<BaVec3d<double>> crossings;
  intersect(Line3d(a, b - a), &crossings);
  Geometry::appendWithinSegment(a, b, crossings, out);
}

namespace Geometry
{
void appendCylinderCrossings(const BaVec3d<double>& axisPoint, const BaVec3d<double>& axisDirection, double radius,
                             const Line3d& line, std::vector<BaVec3d<double>>* out)
{
  const BaVec3d<double>& d = line.getDirection();
  const BaVec3d<double> delta = line.getPoint() - axisPoint;
  const double axisSquared = axisDirection.lengthSquared();
  if (axisSquared == 0.0)
    return;
  const BaVec3d<double> dPerp = d - axisDirection * (d.dot(axisDirection) / axisSquared);
  const BaVec3d<double> deltaPerp = delta - axisDirection * (delta.dot(axisDirection) / axisSquared);
  const double dd = dPerp.lengthSquared();
  if (dd < 1e-12)
    return;
  const double k = 2.0 * dPerp.dot(deltaPerp) / dd;
  const double disc = k * k / 4.0 - (deltaPerp.lengthSquared() - radius * radius) / dd;
  if (disc < 0.0)
    return;
  const double s = std::sqrt(disc);
  if (s > 1e-12)
  {
    out->push_back(line.getPoint() + d * (-k / 2.0 + s));
    out->push_back(line.getPoint() + d * (-k / 2.0 - s));
  }
  else
    out->push_back(line.getPoint() + d * (-k / 2.0));
}

void appendWithinSegment(const BaVec3d<double>& a, const BaVec3d<double>& b,
                         const std::vector<BaVec3d<double>>& crossings, std::vector<BaVec3d<double>>* out)
{
  const Line3d segment(a, b - a);
  for (const BaVec3d<double>& crossing : crossings)
  {
    bool within = false;
    segment.perpend(crossing, &within);
    if (within)
      out->push_back(crossing);
  }
}
} // namespace Geometry

} // namespace Kyb
