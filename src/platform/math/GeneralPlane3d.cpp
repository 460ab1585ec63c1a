#include "GeneralPlane3d.h"

namespace Kyb
{
GeneralPlane3d::GeneralPlane3d(const BaVec3d<double>& normal, const BaVec3d<double>& point) : Plane3d(normal, point) {}

GeneralPlane3d::GeneralPlane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3)
    : Plane3d(p1, p2, p3)
{}

GeneralPlane3d::~GeneralPlane3d() = default;

bool GeneralPlane3d::inside(const BaVec3d<double>&) const
{
  return true;
}

BaVec3d<double> GeneralPlane3d::getDirectionVec1() const
{
  return getDirection1();
}

BaVec3d<double> GeneralPlane3d::getDirectionVec2() const
{
  return getDirection2();
}

} // namespace Kyb
