#include "Line2d.h"

#include <cmath>

namespace Kyb
{
Line2d::Line2d(const BaVec2d<double>& point, const BaVec2d<double>& direction) : m_point(point), m_direction(direction)
{}

void Line2d::createFromPoints(const BaVec2d<double>& first, const BaVec2d<double>& second)
{
  m_point = first;
  m_direction = second - first;
}

BaVec2d<double> Line2d::perpend(const BaVec2d<double>& p) const
{
  const double squared = m_direction.lengthSquared();
  const double t = squared > 0.0 ? (p - m_point).dot(m_direction) / squared : 0.0;
  return m_point + m_direction * t;
}

double Line2d::distance(const BaVec2d<double>& p) const
{
  return (p - perpend(p)).length();
}

bool Line2d::intersect(const Line2d& other, BaVec2d<double>* point) const
{
  const double denominator = m_direction.cross(other.m_direction);
  if (std::fabs(denominator) <= 1e-12 * m_direction.length() * other.m_direction.length() || denominator == 0.0)
    return false;
  const double t = (other.m_point - m_point).cross(other.m_direction) / denominator;
  if (point)
    *point = m_point + m_direction * t;
  return true;
}

} // namespace Kyb
