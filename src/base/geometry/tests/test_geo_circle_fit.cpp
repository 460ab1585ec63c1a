#include "Circle3d.h"
#include "Plane3d.h"
#include "geo_circle_fit.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
const V centre(10, -4, 7);

V unit(V v)
{
  v.setLength(1.0);
  return v;
}

// Points of the circle of `radius` around `centre` in the plane spanned by
// (1, 1, 0) and (-1, 1, 2), each displaced by `offset` along the radius.
std::vector<V> circlePoints(double radius, unsigned int count, double firstAngle, double arc,
                            const std::vector<double>& offsets = {})
{
  const V e1 = unit(V(1, 1, 0)), e2 = unit(V(-1, 1, 2));
  std::vector<V> points;
  for (unsigned int i = 0; i < count; ++i)
  {
    const double angle = firstAngle + arc * i / count;
    const double r = radius + (offsets.empty() ? 0.0 : offsets[i % offsets.size()]);
    points.push_back(centre + e1 * (r * std::cos(angle)) + e2 * (r * std::sin(angle)));
  }
  return points;
}

const V axis = unit(V(1, 1, 0).cross(V(-1, 1, 2)));
} // namespace

TEST(GeoCircleFitTest, BestPlaneOfPointsOnATiltedPlane)
{
  Plane3d plane;
  EXPECT_NEAR(Geometry::fitBestPlane(circlePoints(3, 12, 0.3, 6.0), &plane), 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(plane.getNormal().dot(axis)), 1.0, 1e-9);
  EXPECT_NEAR(plane.distance(centre), 0.0, 1e-9);
  EXPECT_LT(Geometry::fitBestPlane({}, &plane), 0.0);
}

TEST(GeoCircleFitTest, FreeRadiusRecoversTheCircle)
{
  Circle3d circle;
  EXPECT_NEAR(Geometry::adjustCircle(circlePoints(3, 12, 0.3, 6.0), &circle), 0.0, 1e-9);
  expectNear(circle.getCenter(), centre, 1e-8);
  EXPECT_NEAR(circle.getRadius(), 3.0, 1e-8);
  EXPECT_NEAR(std::fabs(circle.getNormal().dot(axis)), 1.0, 1e-9);

  // Symmetric radial noise of +-0.1 keeps the centre; the fit minimises the
  // squared-radius residuals, so radius^2 is the mean of 3.1^2 and 2.9^2.
  EXPECT_NEAR(Geometry::adjustCircle(circlePoints(3, 16, 0.0, 2 * M_PI, {0.1, -0.1}), &circle), 0.1, 1e-6);
  expectNear(circle.getCenter(), centre, 1e-6);
  EXPECT_NEAR(circle.getRadius(), std::sqrt(9.01), 1e-9);
}

TEST(GeoCircleFitTest, FixedRadiusOnAnArcAndPointsWithIndex)
{
  const std::vector<V> arc = circlePoints(5, 8, 1.0, 1.0);
  std::vector<BaPoint3d<double>> indexed;
  for (const V& p : arc)
    indexed.push_back(BaPoint3d<double>(p.x, p.y, p.z, 7));
  Circle3d circle;
  EXPECT_NEAR(Geometry::adjustCircle(indexed, 5.0, &circle), 0.0, 1e-9);
  expectNear(circle.getCenter(), centre, 1e-7);
  EXPECT_EQ(circle.getRadius(), 5.0);
  EXPECT_NEAR(Geometry::adjustCircle(indexed, &circle), 0.0, 1e-9);
  EXPECT_NEAR(circle.getRadius(), 5.0, 1e-7);
}

TEST(GeoCircleFitTest, FailureLeavesTheCircleUnchanged)
{
  const Circle3d before(V(1, 2, 3), V(0, 0, 1), 4.0);
  Circle3d circle = before;
  EXPECT_EQ(Geometry::adjustCircle(std::vector<V>{}, &circle), -1.0);
  // All points equal: the circle equations are singular.
  EXPECT_EQ(Geometry::adjustCircle(std::vector<V>(5, V(1, 1, 1)), &circle), -1.0);
  expectNear(circle.getCenter(), before.getCenter(), 0.0);
  EXPECT_EQ(circle.getRadius(), 4.0);
}

TEST(GeoCircleFitTest, CircleFromThreePoints)
{
  Circle3d circle;
  ASSERT_TRUE(Geometry::createFrom3Points(circlePoints(2, 3, 0.5, 4.0), &circle));
  expectNear(circle.getCenter(), centre, 1e-8);
  EXPECT_NEAR(circle.getRadius(), 2.0, 1e-8);

  const Circle3d before(V(1, 2, 3), V(0, 0, 1), 4.0);
  for (double degrees : {0.005, 179.995})
  {
    circle = before;
    const double angle = degrees * M_PI / 180.0;
    const std::vector<V> points = {V(0, 0, 0), V(1, 0, 0), V(std::cos(angle), std::sin(angle), 0)};
    EXPECT_FALSE(Geometry::createFrom3Points(points, &circle)) << degrees;
    EXPECT_EQ(circle.getRadius(), 4.0);
  }
  EXPECT_DEATH(Geometry::createFrom3Points(std::vector<V>(4, V(0, 0, 0)), &circle),
               "Internal program error: Not exact 3 point for creating a circle!");
}
