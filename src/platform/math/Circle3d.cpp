#include "Circle3d.h"

namespace Kyb
{
Circle3d::Circle3d(const BaVec3d<double>& centre, const BaVec3d<double>& normal, double radius)
    : m_centre(centre),
      m_normal(normal),
      m_radius(radius)
{}

// The normal may be of any length (a circumcircle keeps the cross product of
// its edges), so the offset along it is taken with its squared length.
double Circle3d::distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const
{
  const BaVec3d<double> offset = p - m_centre;
  const double normalSquared = m_normal.lengthSquared();
  BaVec3d<double> radial = normalSquared > 0.0 ? offset - m_normal * (offset.dot(m_normal) / normalSquared) : offset;
  if (!radial.setLength(m_radius))
  {
    radial = m_normal.getOrthogonal();
    radial.setLength(m_radius);
  }
  const BaVec3d<double> nearest = m_centre + radial;
  if (foot)
    *foot = nearest;
  return (p - nearest).length();
}

} // namespace Kyb
