#pragma once

#include "GeneralPlane3d.h"
#include "geometry_global.h"

namespace Kyb::Geometry
{
// A disc: the base plane with a centre and a radius.
class KYBGEOMETRY_EXPORT Disc3d : public GeneralPlane3d
{
public:
  Disc3d() = default;
  Disc3d(const BaVec3d<double>& normal, const BaVec3d<double>& centre, double radius)
      : GeneralPlane3d(normal, centre),
        m_centre(centre),
        m_radius(radius)
  {}

  BaVec3d<double> getCenter() const { return m_centre; }
  double getRadius() const { return m_radius; }

  // Whether the point's foot on the plane lies within the radius.
  bool inside(const BaVec3d<double>& point) const override
  {
    return (perpend(point) - m_centre).lengthSquared() <= m_radius * m_radius;
  }

private:
  BaVec3d<double> m_centre;
  double m_radius = 0.0;
};

} // namespace Kyb::Geometry
