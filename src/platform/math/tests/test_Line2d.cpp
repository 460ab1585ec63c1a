#include "Line2d.h"

#include <gtest/gtest.h>

using namespace Kyb;
using V2 = BaVec2d<double>;

TEST(Line2dTest, IntersectAndDistance)
{
  Line2d a;
  a.createFromPoints(V2(0, 0), V2(4, 4));
  EXPECT_EQ(a.getDirection(), V2(4, 4));
  const Line2d b(V2(0, 2), V2(1, -1));
  V2 point;
  ASSERT_TRUE(a.intersect(b, &point));
  EXPECT_EQ(point, V2(1, 1));
  EXPECT_DOUBLE_EQ(b.distance(V2(0, 0)), std::sqrt(2.0));

  EXPECT_FALSE(a.intersect(Line2d(V2(1, 0), V2(-2, -2)), &point));
  EXPECT_FALSE(a.intersect(Line2d(V2(1, 0), V2(0, 0)), &point));
  // Nearly parallel but clearly crossing still intersects.
  ASSERT_TRUE(Line2d(V2(0, 0), V2(1, 0)).intersect(Line2d(V2(0, 1), V2(1, -1e-6)), &point));
  EXPECT_NEAR(point.x, 1e6, 1e-4);
}
