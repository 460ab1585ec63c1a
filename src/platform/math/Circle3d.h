#pragma once

#include "BaVec3d.h"
#include "math_global.h"

namespace Kyb
{
// A circle in space: centre, the normal of its plane and its radius, kept as
// given. The normal need not be of unit length.
class KYBMATH_EXPORT Circle3d
{
public:
  Circle3d() = default;
  Circle3d(const BaVec3d<double>& centre, const BaVec3d<double>& normal, double radius);

  const BaVec3d<double>& getCenter() const { return m_centre; }
  const BaVec3d<double>& getNormal() const { return m_normal; }
  double getRadius() const { return m_radius; }

  // Distance of p from the circle line, with the nearest circle point. A point
  // on the axis is equally far from every circle point; any one is given.
  double distance(const BaVec3d<double>& p, BaVec3d<double>* foot = nullptr) const;

private:
  BaVec3d<double> m_centre;
  BaVec3d<double> m_normal{0.0, 0.0, 1.0};
  double m_radius = 0.0;
};

} // namespace Kyb
