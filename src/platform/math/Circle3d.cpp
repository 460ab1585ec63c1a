#include "Circle3d.h"

namespace Kyb
{
Circle3d::Circle3d(const BaVec3d<double>& centre, const BaVec3d<double>& normal, double radius)
    : m_centre(centre),
      m_normal(normal),
      m_radius(radius)
{
  if (!m_normal.normalize())
    m_normal = {0.0, 0.0, 1.0};
}

double Circle3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  const BaVec3d<double> offset = p - m_centre;
  BaVec3d<double> radial = offset - m_normal * offset.dot(m_normal);
  if (!radial.normalize())
  {
    radial = m_normal.getOrthogonal();
    radial.normalize();
  }
  const BaVec3d<double> nearest = m_centre + radial * m_radius;
  if (foot)
    *foot = nearest;
  return (p - nearest).length();
}

} // namespace Kyb
