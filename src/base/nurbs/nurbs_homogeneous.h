#pragma once
// Arithmetic on homogeneous control points shared by curves and surfaces
// (internal to the library).

#include "BaVecW3d.h"

namespace Kyb::NurbsNS
{
// acc += f * p over all four components.
inline void addScaled(BaVecW3d<double>& acc, double f, const BaVecW3d<double>& p)
{
  acc.x += f * p.x;
  acc.y += f * p.y;
  acc.z += f * p.z;
  acc.w += f * p.w;
}

// The Cartesian point of a homogeneous sum.
inline BaVec3d<double> project(const BaVecW3d<double>& p)
{
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// The rational derivative formulas need binomial coefficients up to order 4;
// this table is what limits the derivative order.
inline constexpr unsigned int MAX_DERIVATIVE = 4;
inline constexpr double BINOMIAL[MAX_DERIVATIVE + 1][MAX_DERIVATIVE + 1] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

} // namespace Kyb::NurbsNS
