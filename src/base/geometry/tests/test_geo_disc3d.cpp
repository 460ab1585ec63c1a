#include "geo_disc3d.h"

#include <gtest/gtest.h>

using namespace Kyb;
using V = BaVec3d<double>;

TEST(GeoDisc3dTest, InsideByTheFootOnThePlane)
{
  const Geometry::Disc3d disc(V(0, 0, 2), V(1, 1, 1), 1.0);
  const GeneralPlane3d& plane = disc;
  EXPECT_TRUE(plane.inside(V(2, 1, 1)));
  EXPECT_TRUE(plane.inside(V(2, 1, -40)));
  EXPECT_TRUE(plane.inside(V(1.5, 1.5, 7)));
  EXPECT_FALSE(plane.inside(V(2.01, 1, 1)));
  EXPECT_EQ(disc.getRadius(), 1.0);
}
