#pragma once

#include "Plane3d.h"

namespace Kyb
{
// A plane that bounded kinds (limited planes, discs) derive from: they decide
// what lies inside and which directions span them.
class KYBMATH_EXPORT GeneralPlane3d : public Plane3d
{
public:
  GeneralPlane3d() = default;
  GeneralPlane3d(const BaVec3d<double>& normal, const BaVec3d<double>& point);
  GeneralPlane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3);
  GeneralPlane3d(const GeneralPlane3d&) = default;
  GeneralPlane3d& operator=(const GeneralPlane3d&) = default;
  virtual ~GeneralPlane3d();

  // Whether the foot of the point lies within the plane's bounds; an
  // unbounded plane has none.
  virtual bool inside(const BaVec3d<double>& point) const;
  virtual BaVec3d<double> getDirectionVec1() const;
  virtual BaVec3d<double> getDirectionVec2() const;
};

} // namespace Kyb
