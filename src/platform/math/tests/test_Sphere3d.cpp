#include "Sphere3d.h"

#include <gtest/gtest.h>

using namespace Kyb;

TEST(Sphere3dTest, SignedDistance)
{
  const Sphere3d sphere({1, 1, 1}, 2);
  EXPECT_DOUBLE_EQ(sphere.distance({1, 1, 6}), 3.0);
  EXPECT_DOUBLE_EQ(sphere.distance({1, 1, 1}), -2.0);
}
