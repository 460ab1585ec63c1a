#include "../nurbs_surf.h"
#include "nurbs_test_surfaces.h"

#include "Polygon2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using Kyb::NURBSSurf;
using NurbsTest::Vec;
using UV = Kyb::BaVec2d<double>;

struct Projection
{
  Vec point;
  double u = -1, v = -1, dist = 0;
};

Projection project(const NURBSSurf& surface, const Vec& point, double eps = 1e-10, unsigned int steps = 5)
{
  Projection p;
  p.point = surface.projectPoint(point, 0.0, 1.0, 0.0, 1.0, steps, eps, p.u, p.v, p.dist);
  return p;
}

TEST(NurbsSurfProjectDeathTest, BadWindowOrStepsEndTheProcess)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  double u, v, dist;
  const Kyb::Polygon2d all({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
  const struct
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { plane.projectPoint(Vec(), 0, 1, 0, 1, 2, 1e-6, u, v, dist); }, "steps < 3"},
      {[&] { plane.projectPoint(Vec(), all, 2, 1e-6, u, v, dist); }, "steps < 3"},
      {[&] { plane.projectPoint(Vec(), 0, 1.5, 0, 1, 5, 1e-6, u, v, dist); }, "Out of range \\(umin-umax/vmin-vmax\\)"},
      {[&] { plane.projectPoint(Vec(), 0.6, 0.4, 0, 1, 5, 1e-6, u, v, dist); },
       "Out of range \\(umin-umax/vmin-vmax\\)"},
      {[&] { plane.projectPoint(Vec(), 0, 1, -0.1, 1, 5, 1e-6, u, v, dist); },
       "Out of range \\(umin-umax/vmin-vmax\\)"},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message);
}

TEST(NurbsSurfProjectTest, PlaneDistancesAreSignedBySv_x_Su)
{
  // S_u x S_v points to +z, so the sign normal S_v x S_u points to -z: both
  // methods give -5 above the plane and +5 below it.
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  const struct
  {
    Vec point;
    double expected;
  } cases[] = {{{3, 4, 15}, -5.0}, {{3, 4, 5}, 5.0}, {{3, 4, 10}, 0.0}};
  for (const auto& c : cases)
  {
    // Off the plane the distance settles long before the parameters do.
    const Projection p = project(plane, c.point);
    const double parameterPrecision = c.expected == 0.0 ? 1e-9 : 1e-5;
    EXPECT_NEAR(p.dist, c.expected, 1e-8);
    EXPECT_NEAR(p.u, 0.3, parameterPrecision);
    EXPECT_NEAR(p.v, 0.4, parameterPrecision);
    EXPECT_EQ(p.point, plane.getPoint(p.u, p.v));
    Vec foot;
    EXPECT_NEAR(plane.distance(c.point, &foot, 1e-12), c.expected, 1e-10);
    EXPECT_NEAR((foot - Vec(3, 4, 10)).length(), 0.0, 1e-10);
    EXPECT_NEAR(plane.distance(c.point, 1e-12), c.expected, 1e-10);
  }
}

TEST(NurbsSurfProjectTest, CylinderFootPointsAreRadial)
{
  const NURBSSurf cylinder = NurbsTest::quarterCylinder();
  // Newton from the corner knot pair converges at these angles (at 0.7 it
  // cycles and returns its last iterate).
  for (double angle : {0.2, 1.0, 1.4})
    for (double radius : {2.0, 0.5})
    {
      const Vec point(radius * std::cos(angle), radius * std::sin(angle), 1.2);
      const Vec foot(std::cos(angle), std::sin(angle), 1.2);
      // S_v x S_u points into the cylinder: outside is negative.
      const double expected = radius > 1 ? -(radius - 1) : 1 - radius;

      const Projection p = project(cylinder, point, 1e-12, 7);
      EXPECT_NEAR(p.dist, expected, 1e-8);
      EXPECT_NEAR((p.point - foot).length(), 0.0, 1e-6);

      const UV uv = cylinder.invertPoint(point, 1e-13);
      EXPECT_NEAR((cylinder.getPoint(uv.x, uv.y) - foot).length(), 0.0, 1e-12);
      EXPECT_NEAR(cylinder.distance(point, 1e-13), expected, 1e-12);
    }
}

TEST(NurbsSurfProjectTest, InversionStopsAtTheEdgeBeyondIt)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  const UV beyond = plane.invertPoint(Vec(12, 5, 11), 1e-12);
  EXPECT_EQ(beyond.x, 1.0);
  EXPECT_NEAR(beyond.y, 0.5, 1e-12);
  const UV corner = plane.invertPoint(Vec(-3, -4, 10), 1e-12);
  EXPECT_EQ(corner.x, 0.0);
  EXPECT_EQ(corner.y, 0.0);
  // A point near a corner starts at the corner knot pair and converges.
  const UV near = plane.invertPoint(Vec(9.9, 9.7, 9), 1e-12);
  EXPECT_NEAR(near.x, 0.99, 1e-12);
  EXPECT_NEAR(near.y, 0.97, 1e-12);
}

TEST(NurbsSurfProjectTest, WindowEndingAtOneKeepsItsGridInside)
{
  // 7 * ((1 - 0.1) / 7) + 0.1 rounds above 1.
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  double u, v, dist;
  const Vec foot = plane.projectPoint(Vec(10, 10, 12), 0.1, 1.0, 0.1, 1.0, 7, 1e-9, u, v, dist);
  EXPECT_EQ(u, 1.0);
  EXPECT_EQ(v, 1.0);
  EXPECT_EQ(foot, Vec(10, 10, 10));
}

TEST(NurbsSurfProjectTest, PolygonRestrictsTheSearch)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  const Kyb::Polygon2d leftHalf({{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}, true);
  Projection p;
  p.point = plane.projectPoint(Vec(8, 5, 11), leftHalf, 4, 1e-10, p.u, p.v, p.dist);
  EXPECT_NEAR(p.u, 0.5, 1e-9);
  EXPECT_NEAR(p.v, 0.5, 1e-9);
  EXPECT_NEAR(std::fabs(p.dist), std::sqrt(9.0 + 1.0), 1e-8);

  // No grid point of the first pass inside: u and v stay as they came.
  const Kyb::Polygon2d speck({{0.05, 0.05}, {0.06, 0.05}, {0.05, 0.06}}, true);
  p.u = 0.3;
  p.v = 0.7;
  p.point = plane.projectPoint(Vec(8, 5, 11), speck, 3, 1e-10, p.u, p.v, p.dist);
  EXPECT_EQ(p.u, 0.3);
  EXPECT_EQ(p.v, 0.7);
  EXPECT_NEAR(std::fabs(p.dist), std::sqrt(std::numeric_limits<double>::max()), 1e140);
  EXPECT_EQ(p.point, plane.getPoint(0.3, 0.7));
}

TEST(NurbsSurfProjectTest, EqualGridDistancesKeepTheFirstGridPoint)
{
  // Steps 4 put grid values at multiples of 0.25; each point lies halfway
  // between two of them. A large eps stops after the first pass.
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  const struct
  {
    Vec point;
    double u, v;
  } cases[] = {{{3.75, 5, 10}, 0.25, 0.5}, {{5, 3.75, 10}, 0.5, 0.25}};
  for (const auto& c : cases)
  {
    double u, v, dist;
    plane.projectPoint(c.point, 0.0, 1.0, 0.0, 1.0, 4, 10.0, u, v, dist);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(std::fabs(dist), 1.25);
  }
}

TEST(NurbsSurfProjectTest, NonPositiveToleranceAndMissingWeightsEnd)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  for (const Vec& point : {Vec(3.3, 4.4, 10), Vec(3.3, 4.4, 12)})
  {
    const Projection zeroEps = project(plane, point, 0.0);
    EXPECT_NEAR(zeroEps.u, 0.33, point.z == 10 ? 1e-14 : 1e-7);
    EXPECT_NEAR(zeroEps.v, 0.44, point.z == 10 ? 1e-14 : 1e-7);
  }

  const NURBSSurf unset(2, 2, 3, 3);
  const Projection p = project(unset, Vec(1, 2, 3), 1e-6);
  EXPECT_TRUE(std::isnan(p.point.x));
  EXPECT_EQ(p.u, 0.0);
  const UV uv = unset.invertPoint(Vec(1, 2, 3), 1e-6);
  EXPECT_EQ(uv.x, 0.0);
  EXPECT_TRUE(std::isnan(unset.distance(Vec(1, 2, 3), 1e-6)));
}

} // namespace
