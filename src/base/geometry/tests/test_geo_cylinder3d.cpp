#include "Box3d.h"
#include "Line3d.h"
#include "geo_cylinder3d.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
// Radius 2 around the axis x = 1, y = 0, with an unnormalised direction.
const Cylinder3d cylinder(V(1, 0, 5), V(0, 0, 3), 2.0);
} // namespace

TEST(GeoCylinder3dTest, DefaultIsUnitCylinderAroundZ)
{
  const Cylinder3d unit;
  EXPECT_NEAR(unit.distance(V(3, 0, 7)), 2.0, 1e-12);
  EXPECT_EQ(unit.getRadius(), 1.0);
}

TEST(GeoCylinder3dTest, SignedDistanceAndSurfaceFoot)
{
  V foot;
  EXPECT_NEAR(cylinder.distance(V(1, 5, -3), &foot), 3.0, 1e-12);
  expectNear(foot, V(1, 2, -3));
  EXPECT_NEAR(cylinder.distance(V(1.5, 0, 9), &foot), -1.5, 1e-12);
  expectNear(foot, V(3, 0, 9));
  EXPECT_NEAR(cylinder.distance(V(1, 0, 2), &foot), -2.0, 1e-12);
  EXPECT_NEAR(Line3d(V(1, 0, 5), V(0, 0, 1)).distance(foot), 2.0, 1e-12);
  EXPECT_NEAR(foot.z, 2.0, 1e-12);
}

TEST(GeoCylinder3dTest, BoxWithinRadiusOfTheAxis)
{
  EXPECT_TRUE(cylinder.intersect(Box3d(V(2.5, 0, 0), V(4, 1, 1))));
  EXPECT_TRUE(cylinder.intersect(Box3d(V(3, 0, 0), V(4, 1, 1))));
  EXPECT_FALSE(cylinder.intersect(Box3d(V(3.1, 0, 0), V(4, 1, 1))));
}

TEST(GeoCylinder3dTest, LineCrossings)
{
  std::vector<V> out{V(9, 9, 9)};
  cylinder.intersect(Line3d(V(-5, 0, 1), V(2, 0, 0)), &out);
  ASSERT_EQ(out.size(), 2u);
  expectNear(out[0], V(3, 0, 1));
  expectNear(out[1], V(-1, 0, 1));
  // Tangent line: one point.
  cylinder.intersect(Line3d(V(-5, 2, 1), V(1, 0, 1)), &out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(out[0], V(1, 2, 7), 1e-6);
  // Parallel to the axis and missing: the vector is emptied.
  cylinder.intersect(Line3d(V(1, 1, 0), V(0, 0, 1)), &out);
  EXPECT_TRUE(out.empty());
  cylinder.intersect(Line3d(V(-5, 3, 1), V(1, 0, 0)), &out);
  EXPECT_TRUE(out.empty());
}

TEST(GeoCylinder3dTest, SegmentCrossingsOnlyWithinTheSegment)
{
  std::vector<V> out{V(9, 9, 9)};
  cylinder.intersectSegment(V(0, 0, 1), V(10, 0, 1), &out);
  ASSERT_EQ(out.size(), 2u);
  expectNear(out[1], V(3, 0, 1));
  cylinder.intersectSegment(V(-2, 0, 1), V(4, 0, 1), &out);
  EXPECT_EQ(out.size(), 4u);
}
