#include "Circle3d.h"
#include "geo_circle3d.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
// Radius 2 around (1, 2, 3) in a plane parallel to z = 0.
const Circle3d circle(V(1, 2, 3), V(0, 0, 1), 2.0);
// The same circle with a normal of another length and direction.
const Circle3d longNormal(V(1, 2, 3), V(0, 0, -4), 2.0);
} // namespace

TEST(GeoCircle3dTest, RadialDistanceIgnoresHeightAboveThePlane)
{
  for (const Circle3d& c : {circle, longNormal})
  {
    EXPECT_NEAR(Geometry::radialDistance(c, V(3, 2, 50)), 0.0, 1e-12);
    EXPECT_NEAR(Geometry::signedRadialDistance(c, V(1, 2.5, -7)), -1.5, 1e-12);
    EXPECT_NEAR(Geometry::radialDistance(c, V(1, 2.5, -7)), 1.5, 1e-12);
    EXPECT_NEAR(Geometry::signedRadialDistance(c, V(1, 6, 3)), 2.0, 1e-12);
  }
}

TEST(GeoCircle3dTest, SignedDistanceToTheCurveWithFoot)
{
  for (const Circle3d& c : {circle, longNormal})
  {
    V foot;
    // Inside, 1 above the plane: nearest curve point (1, 4, 3), distance sqrt(1 + 1).
    EXPECT_NEAR(Geometry::signedDistance(c, V(1, 3, 4), &foot), -std::sqrt(2.0), 1e-12);
    expectNear(foot, V(1, 4, 3));
    // Outside in the plane.
    EXPECT_NEAR(Geometry::signedDistance(c, V(6, 2, 3), &foot), 3.0, 1e-12);
    expectNear(foot, V(3, 2, 3));
    // The centre is radius away from every curve point, inside.
    EXPECT_NEAR(Geometry::signedDistance(c, V(1, 2, 3), &foot), -2.0, 1e-12);
    EXPECT_NEAR((foot - V(1, 2, 3)).length(), 2.0, 1e-12);
    EXPECT_NEAR((foot - V(1, 2, 3)).z, 0.0, 1e-12);
  }
}

TEST(GeoCircle3dTest, CircumCircleOfAKnownTriangle)
{
  // Points of the circle of radius 5 around (1, -2, 4) in a tilted plane.
  const V centre(1, -2, 4);
  V e1(1, 1, 0), e2(-1, 1, 2);
  e1.setLength(1.0);
  e2.setLength(1.0);
  const auto onCircle = [&](double angle) { return centre + e1 * (5 * std::cos(angle)) + e2 * (5 * std::sin(angle)); };
  for (double start : {0.0, 1.0, 2.5, 4.0})
  {
    const V p1 = onCircle(start), p2 = onCircle(start + 0.7), p3 = onCircle(start + 2.9);
    Circle3d result;
    ASSERT_TRUE(Geometry::createCircumCircle(p1, p2, p3, &result));
    expectNear(result.getCenter(), centre, 1e-9);
    EXPECT_NEAR(result.getRadius(), 5.0, 1e-9);
    // The normal is the cross product of the edges as it stands, not normalised.
    EXPECT_EQ(result.getNormal(), (p3 - p1).cross(p2 - p1));
  }
}

TEST(GeoCircle3dTest, CircumCircleOfCoincidingPoints)
{
  struct Case
  {
    V p1, p2, p3, centre;
    double radius;
  };
  const V a(1, 2, 3), b(5, 2, 3);
  const Case cases[] = {
      {a, a, a, a, 0.0},
      {a, a, b, V(3, 2, 3), 2.0},
      {a, b, a, V(3, 2, 3), 2.0},
      {a, b, b, V(3, 2, 3), 2.0},
  };
  for (const Case& c : cases)
  {
    Circle3d result;
    ASSERT_TRUE(Geometry::createCircumCircle(c.p1, c.p2, c.p3, &result));
    expectNear(result.getCenter(), c.centre);
    EXPECT_NEAR(result.getRadius(), c.radius, 1e-12);
  }
}

TEST(GeoCircle3dTest, CircumCircleOfDistinctCollinearPointsFailsAndKeepsTheCircle)
{
  Circle3d result = circle;
  EXPECT_FALSE(Geometry::createCircumCircle(V(0, 0, 0), V(1, 1, 1), V(3, 3, 3), &result));
  expectNear(result.getCenter(), circle.getCenter());
  EXPECT_EQ(result.getRadius(), circle.getRadius());
}

TEST(GeoCircle3dTest, SegmentCrossings)
{
  std::vector<V> out{V(9, 9, 9)};
  // Through the centre: both crossings, appended.
  Geometry::intersectSegment(circle, V(-4, 2, 3), V(6, 2, 3), &out);
  ASSERT_EQ(out.size(), 3u);
  expectNear(out[1], V(3, 2, 3));
  expectNear(out[2], V(-1, 2, 3));
  // Ending inside: only one crossing.
  out.clear();
  Geometry::intersectSegment(circle, V(1, 2, 3), V(1, 10, 3), &out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(out[0], V(1, 4, 3));
  // Tangent: one crossing.
  out.clear();
  Geometry::intersectSegment(circle, V(-4, 4, 3), V(6, 4, 3), &out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(out[0], V(1, 4, 3), 1e-6);
  // Missing the circle, or an end 2e-6 off the plane: nothing.
  out.clear();
  Geometry::intersectSegment(circle, V(-4, 5, 3), V(6, 5, 3), &out);
  Geometry::intersectSegment(circle, V(-4, 2, 3), V(6, 2, 3 + 2e-6), &out);
  Geometry::intersectSegment(circle, V(1, 2, 3), V(1, 2, 3), &out);
  EXPECT_TRUE(out.empty());
}
