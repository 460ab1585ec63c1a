#include "geo_polygon_slice.h"

#include <gtest/gtest.h>

using namespace Kyb;
using V = BaVec3d<double>;

TEST(GeoPolygonSliceTest, InsideTheSlabAndTheOutlineInTheSliceFrame)
{
  // Slice frame: global shifted by (-10, 0, -5), so global (10, 0, 5) is the frame origin.
  const double matrix[4][4] = {{1, 0, 0, -10}, {0, 1, 0, 0}, {0, 0, 1, -5}, {0, 0, 0, 1}};
  const std::vector<BaVec2d<double>> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const PolygonSlice slice(square, Transformation(matrix), -1.0, 1.0);
  const struct
  {
    V point;
    bool inside;
  } cases[] = {
      {V(11, 1, 5), true},    {V(11, 1, 6), true},  {V(11, 1, 4), true}, {V(11, 1, 6.01), false},
      {V(11, 1, 3.9), false}, {V(13, 1, 5), false}, {V(1, 1, 0), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(slice.isInSlice(c.point), c.inside) << c.point.x << " " << c.point.z;
  const PolygonSlice fromArray(square.data(), 4, Transformation(matrix), -1.0, 1.0);
  EXPECT_TRUE(fromArray.isInSlice(V(11, 1, 5)));
  EXPECT_FALSE(PolygonSlice().isInSlice(V(0, 0, 0)));
}
