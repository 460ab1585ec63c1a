#pragma once

#include "BaVec3d.h"

#include <gtest/gtest.h>

namespace Kyb::GeoTest
{
inline void expectNear(const BaVec3d<double>& actual, const BaVec3d<double>& expected, double tolerance = 1e-12)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace Kyb::GeoTest
