#pragma once
// Vector comparison shared by the NURBS tests.

#include "BaVec3d.h"

#include <gtest/gtest.h>

namespace NurbsTest
{
using Vec = Kyb::BaVec3d<double>;

inline void expectNear(const Vec& a, const Vec& b, double eps)
{
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace NurbsTest
