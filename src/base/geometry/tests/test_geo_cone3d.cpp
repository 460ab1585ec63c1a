#include "Line3d.h"
#include "geo_cone3d.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
// 45-degree cone along z: radius 1 at z = 1, radius 3 at z = 3, apex at the origin.
const Cone3d cone(V(0, 0, 1), V(0, 0, 3), 1.0, 3.0);
} // namespace

TEST(GeoCone3dTest, ConstructorPutsTheSmallerRadiusFirst)
{
  const Cone3d swapped(V(0, 0, 3), V(0, 0, 1), 3.0, 1.0);
  expectNear(swapped.getPoint1(), V(0, 0, 1));
  expectNear(swapped.getPoint2(), V(0, 0, 3));
  EXPECT_EQ(swapped.getRadius1(), 1.0);
  EXPECT_EQ(swapped.getRadius2(), 3.0);
  const Cone3d byDefault;
  EXPECT_NEAR(byDefault.getRadius(V(5, 0, 1)), 0.5, 1e-12);
}

TEST(GeoCone3dTest, RadiusExtrapolatesLinearlyBeyondBothEnds)
{
  const struct
  {
    double z, radius;
  } cases[] = {{1, 1}, {2, 2}, {3, 3}, {7, 7}, {0.5, 0.5}, {-2, -2}};
  for (const auto& c : cases)
    EXPECT_NEAR(cone.getRadius(V(4, -1, c.z)), c.radius, 1e-12) << c.z;
  EXPECT_EQ(Cone3d(V(0, 0, 0), V(0, 0, 1), 2.0, 2.0).getRadius(V(0, 0, 100)), 2.0);
}

TEST(GeoCone3dTest, SignedDistanceToTheMantle)
{
  V foot;
  // Outside: (4, 0, 2) lies sqrt(2) from the generatrix x = z, foot (3, 0, 3).
  EXPECT_NEAR(cone.distance(V(4, 0, 2), &foot), std::sqrt(2.0), 1e-12);
  expectNear(foot, V(3, 0, 3));
  // Inside: (0, 1, 3) projects onto (0, 2, 2).
  EXPECT_NEAR(cone.distance(V(0, 1, 3), &foot), -std::sqrt(2.0), 1e-12);
  expectNear(foot, V(0, 2, 2));
  EXPECT_NEAR(cone.distance(V(0, 1, 3)), -std::sqrt(2.0), 1e-12);
}

TEST(GeoCone3dTest, PointBehindTheApexIsNearestToTheApex)
{
  V foot;
  EXPECT_NEAR(cone.distance(V(0.5, 0, -2), &foot), std::sqrt(4.25), 1e-9);
  expectNear(foot, V(0, 0, 0), 1e-9);
}

TEST(GeoCone3dTest, LineCrossingsOnTheOpeningNappeOnly)
{
  std::vector<V> out{V(9, 9, 9)};
  cone.intersect(Line3d(V(-10, 0, 2), V(1, 0, 0)), &out);
  ASSERT_EQ(out.size(), 3u);
  expectNear(out[1], V(2, 0, 2), 1e-9);
  expectNear(out[2], V(-2, 0, 2), 1e-9);
  // Along x = 1 in the plane y = 0 the line z = 1 + 2x meets z = |x| only
  // below the apex (x = -1/3, z = 1/3) and at x = -1 (z = -1, other nappe).
  out.clear();
  cone.intersect(Line3d(V(0, 0, 1), V(1, 0, 2)), &out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(out[0], V(-1.0 / 3, 0, 1.0 / 3), 1e-9);
  // The reordered copy gives the same crossings.
  out.clear();
  Cone3d reversed;
  reversed.set(V(0, 0, 3), V(0, 0, 1), 3.0, 1.0);
  reversed.intersect(Line3d(V(-10, 0, 2), V(1, 0, 0)), &out);
  EXPECT_EQ(out.size(), 2u);
}

TEST(GeoCone3dTest, NearlyCylindricalConeIntersectsAsCylinderOfTheSmallerRadius)
{
  const Cone3d almost(V(0, 0, 0), V(0, 0, 10), 1.0, 1.0 + 1e-5);
  std::vector<V> out;
  almost.intersect(Line3d(V(-5, 0, 8), V(1, 0, 0)), &out);
  ASSERT_EQ(out.size(), 2u);
  expectNear(out[0], V(1, 0, 8));
  expectNear(out[1], V(-1, 0, 8));
}

TEST(GeoCone3dTest, SegmentCrossingsOnlyWithinTheSegment)
{
  std::vector<V> out;
  cone.intersectSegment(V(0, 0, 2), V(10, 0, 2), &out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(out[0], V(2, 0, 2), 1e-9);
}
