#include "geo_cone3d.h"

#include "Line3d.h"
#include "geo_cylinder3d.h"

#include <cmath>
#include <utility>

namespace Kyb
{
namespace
{
// Below this half-angle (0.01 degree) a cone intersects like a cylinder.
constexpr double MIN_HALF_ANGLE = 1.7453292519943296e-4;

BaVec3d<double> unitRadial(const BaVec3d<double>& axis, const BaVec3d<double>& offset)
{
  BaVec3d<double> radial = offset - axis * (offset.dot(axis) / axis.lengthSquared());
  if (!radial.setLength(1.0))
  {
    radial = axis.getOrthogonal();
    radial.setLength(1.0);
  }
  return radial;
}
} // namespace

Cone3d::Cone3d(const BaVec3d<double>& point1, const BaVec3d<double>& point2, double radius1, double radius2)
{
  if (radius1 > radius2)
    set(point2, point1, radius2, radius1);
  else
    set(point1, point2, radius1, radius2);
}

void Cone3d::set(const BaVec3d<double>& point1, const BaVec3d<double>& point2, double radius1, double radius2)
{
  m_point1 = point1;
  m_point2 = point2;
  m_radius1 = radius1;
  m_radius2 = radius2;
}

double Cone3d::getRadius(const BaVec3d<double>& p) const
{
  if (std::fabs(m_radius1 - m_radius2) < 1e-10)
    return m_radius1;
  const BaVec3d<double> d = m_point2 - m_point1;
  const BaVec3d<double> foot = Line3d(m_point1, d).perpend(p);
  const double length = d.length();
  if ((foot - m_point1).dot(d) >= 0.0)
    return m_radius1 + (foot - m_point1).length() / length * (m_radius2 - m_radius1);
  return m_radius2 - (foot - m_point2).length() / length * (m_radius2 - m_radius1);
}

double Cone3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  const BaVec3d<double> axis = m_point2 - m_point1;
  const BaVec3d<double> radial = unitRadial(axis, p - m_point1);
  const BaVec3d<double> g1 = m_point1 + radial * m_radius1;
  const BaVec3d<double> g2 = m_point2 + radial * m_radius2;
  const Line3d generatrix(g1, g2 - g1);
  const BaVec3d<double> onGeneratrix = generatrix.perpend(p);
  BaVec3d<double> apex;
  if (std::fabs(m_radius1 - m_radius2) > 1e-6 && Line3d(m_point1, axis).intersect(generatrix, &apex) &&
      (apex - g2).dot(onGeneratrix - g2) > 0.0 && (apex - g2).length() <= (onGeneratrix - g2).length())
  {
    if (foot)
      *foot = apex;
    return (p - apex).length();
  }
  if (foot)
    *foot = onGeneratrix;
  const double result = (onGeneratrix - p).length();
  const Line3d axisLine(m_point1, axis);
  return axisLine.distanceSquared(onGeneratrix) < axisLine.distanceSquared(p) ? result : -result;
}

double Cone3d::distance(const BaVec3d<double>& p) const
{
  return distance(p, nullptr);
}

void Cone3d::intersect(const Line3d& line, std::vector<BaVec3d<double>>* out) const
{
  BaVec3d<double> p1 = m_point1, p2 = m_point2;
  double r1 = m_radius1, r2 = m_radius2;
  if (r1 > r2)
  {
    std::swap(p1, p2);
    std::swap(r1, r2);
  }
  BaVec3d<double> axis = p2 - p1;
  const double height = axis.length();
  if (!axis.setLength(1.0))
    return;
  const double alpha = std::atan2(r2 - r1, height);
  if (alpha < MIN_HALF_ANGLE)
  {
    Geometry::appendCylinderCrossings(p1, axis, r1, line, out);
    return;
  }
  const BaVec3d<double> apex = p1 - axis * (r1 / std::tan(alpha));
  const double cos2 = std::cos(alpha) * std::cos(alpha);
  // u^T (a a^T - cos^2 I) v
  const auto form = [&](const BaVec3d<double>& u, const BaVec3d<double>& v) {
    return u.dot(axis) * v.dot(axis) - cos2 * u.dot(v);
  };
  const BaVec3d<double>& d = line.getDirection();
  const BaVec3d<double> delta = line.getPoint() - apex;
  const double c2 = form(d, d);
  const double c1 = form(d, delta);
  const double c0 = form(delta, delta);
  if (std::fabs(c2) < 1e-12)
    return;
  const double k = 2.0 * c1 / c2;
  const double disc = k * k / 4.0 - c0 / c2;
  if (disc < 0.0)
    return;
  const auto appendOnNappe = [&](double t) {
    const BaVec3d<double> x = line.getPoint() + d * t;
    if ((x - apex).dot(axis) >= 0.0)
      out->push_back(x);
  };
  const double s = std::sqrt(disc);
  if (s > 1e-12)
  {
    appendOnNappe(-k / 2.0 + s);
    appendOnNappe(-k / 2.0 - s);
  }
  else
    appendOnNappe(-k / 2.0);
}

void Cone3d::intersectSegment(const BaVec3d<double>& a, const BaVec3d<double>& b,
                              std::vector<BaVec3d<double>>* out) const
{
  std::vector<BaVec3d<double>> crossings;
  intersect(Line3d(a, b - a), &crossings);
  Geometry::appendWithinSegment(a, b, crossings, out);
}

} // namespace Kyb
