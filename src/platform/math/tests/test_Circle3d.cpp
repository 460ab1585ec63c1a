#include "Circle3d.h"

#include <gtest/gtest.h>

using namespace Kyb;
using V3 = BaVec3d<double>;

TEST(Circle3dTest, KeepsTheValuesAsGiven)
{
  for (const V3& normal : {V3(0, 0, 5), V3(0, 0, 0), V3(1e-300, 0, 0)})
  {
    const Circle3d circle({1, 2, 3}, normal, -2);
    EXPECT_EQ(circle.getCenter(), V3(1, 2, 3));
    EXPECT_EQ(circle.getNormal(), normal);
    EXPECT_EQ(circle.getRadius(), -2);
  }
}

TEST(Circle3dTest, DistanceAndFoot)
{
  const Circle3d circle({0, 0, 1}, {0, 0, 5}, 3);
  V3 foot;
  // 4 above the plane and 3 beyond the rim.
  EXPECT_DOUBLE_EQ(circle.distance({6, 0, 5}, &foot), 5.0);
  EXPECT_EQ(foot, V3(3, 0, 1));
  // On the axis: every circle point is at the same distance.
  EXPECT_DOUBLE_EQ(circle.distance({0, 0, 5}, &foot), 5.0);
  EXPECT_NEAR((foot - V3(0, 0, 1)).length(), 3.0, 1e-15);
}
