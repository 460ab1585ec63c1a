#include "BaVec3d.h"
#include "PagedVector.h"

#include <gtest/gtest.h>

using namespace Kyb;

TEST(PagedVectorTest, ElementsLiveInPagesAndNeverMove)
{
  PagedVector<BaVec3d<double>> points(2); // pages of 4
  EXPECT_EQ(points.getMask(), 3u);
  points.push_back({0, 0, 0});
  const BaVec3d<double>* first = &points[0];
  for (int i = 1; i < 11; ++i)
    points.push_back({double(i), 0, 0});
  EXPECT_EQ(points.size(), 11u);
  EXPECT_EQ(&points[0], first);
  for (unsigned int i = 0; i < points.size(); ++i)
    EXPECT_EQ(points[i].x, double(i));
  // Elements 4..7 are one contiguous page.
  EXPECT_EQ(&points[7] - &points[4], 3);
  points.clear();
  EXPECT_TRUE(points.empty());
}
