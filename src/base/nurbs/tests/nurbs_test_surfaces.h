#pragma once
// Surfaces with closed forms shared by the surface tests.

#include "../nurbs_surf.h"
#include "nurbs_test_vec.h"

#include <numbers>

namespace NurbsTest
{

inline void setCPoint(Kyb::NURBSSurf& surface, unsigned int i, unsigned int j, const Vec& p, double w = 1.0)
{
  surface.getCNet()[j][i] = Kyb::BaVecW3d<double>(p.x * w, p.y * w, p.z * w, w);
}

// The bilinear patch through four corners: S(0,0) = p00, S(1,0) = p10, ...
inline Kyb::NURBSSurf bilinear(const Vec& p00, const Vec& p10, const Vec& p01, const Vec& p11)
{
  Kyb::NURBSSurf surface(1, 1, 2, 2);
  setCPoint(surface, 0, 0, p00);
  setCPoint(surface, 1, 0, p10);
  setCPoint(surface, 0, 1, p01);
  setCPoint(surface, 1, 1, p11);
  return surface;
}

// The square [0, 10] x [0, 10] at z = 10: S(u, v) = (10u, 10v, 10), S_u x S_v along +z.
inline Kyb::NURBSSurf planeAtZ10()
{
  return bilinear({0, 0, 10}, {10, 0, 10}, {0, 10, 10}, {10, 10, 10});
}

// A quarter of the cylinder of the given radius about the z axis, height 2:
// u runs along the arc from (r, 0) to (0, r), v along z. S_u x S_v points outwards.
inline Kyb::NURBSSurf quarterCylinder(double radius = 1.0)
{
  Kyb::NURBSSurf surface(2, 1, 3, 2);
  const double w = std::numbers::sqrt2 / 2;
  for (unsigned int j = 0; j < 2; ++j)
  {
    const double z = 2.0 * j;
    setCPoint(surface, 0, j, {radius, 0, z});
    setCPoint(surface, 1, j, {radius, radius, z}, w);
    setCPoint(surface, 2, j, {0, radius, z});
  }
  return surface;
}

} // namespace NurbsTest
