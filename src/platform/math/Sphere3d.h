#pragma once

#include "BaVec3d.h"
#include "math_global.h"

namespace Kyb
{
class KYBMATH_EXPORT Sphere3d
{
public:
  Sphere3d() = default;
  Sphere3d(const BaVec3d<double>& centre, double radius) : m_centre(centre), m_radius(radius) {}

  const BaVec3d<double>& getCenter() const { return m_centre; }
  double getRadius() const { return m_radius; }
  void setCenter(const BaVec3d<double>& centre) { m_centre = centre; }
  void setRadius(double radius) { m_radius = radius; }

  // Signed: negative inside.
  double distance(const BaVec3d<double>& p) const { return (p - m_centre).length() - m_radius; }

private:
  BaVec3d<double> m_centre;
  double m_radius = 0.0;
};

} // namespace Kyb
