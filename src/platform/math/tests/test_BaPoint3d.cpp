#include "BaPoint2d.h"
#include "BaPoint3d.h"

#include <gtest/gtest.h>

using namespace Kyb;

// A point's identity includes its index: two points at the same place that
// belong to different measured points are different values.
TEST(BaPointTest, IndexTakesPartInEquality)
{
  EXPECT_EQ(BaPoint3d<double>(1, 2, 3).getIndex(), -1);
  EXPECT_EQ(BaPoint2d<double>(1, 2).getIndex(), -1);
  EXPECT_NE(BaPoint3d<double>(1, 2, 3, 4), BaPoint3d<double>(1, 2, 3, 5));
  EXPECT_NE(BaPoint2d<double>(1, 2, 4), BaPoint2d<double>(1, 2));
  EXPECT_EQ(BaPoint3d<double>(1, 2, 3, 4), BaPoint3d<double>(1, 2, 3, 4));
  EXPECT_NE(BaPoint3d<double>(1, 2, 3), BaPoint3d<double>(1, 2, 4));
}
