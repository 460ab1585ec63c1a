#include "../nurbs_curve.h"
#include "nurbs_test_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using Kyb::NURBSCurve;
using NurbsTest::Vec;

// A straight cubic with control points at x = 0, 1, 2, 3: C(u) = (3u, 0, 0).
NURBSCurve straightCubic(unsigned int count = 4)
{
  NURBSCurve curve(3, count);
  for (unsigned int i = 0; i < count; ++i)
    curve.setCPoint(i, Vec(3.0 * i / (count - 1), 0, 0), 1.0);
  return curve;
}

TEST(NurbsCurveProjectTest, PointOnTheCurveProjectsOntoItself)
{
  const NURBSCurve arch = NurbsTest::bezierArch();
  for (double t : {0.0, 0.2, 0.55, 0.9, 1.0})
  {
    double u = -1.0;
    const Vec foot = arch.projectPointOnCurve(NurbsTest::bezierArchPoint(t), 0.0, 1.0, 10, 1e-10, &u);
    EXPECT_NEAR(u, t, 1e-8);
    EXPECT_NEAR((foot - NurbsTest::bezierArchPoint(t)).length(), 0.0, 1e-8);
  }
}

TEST(NurbsCurveProjectTest, FootPointOnACircleIsRadial)
{
  const NURBSCurve circle = NurbsTest::quarterCircle();
  for (double angle : {0.1, 0.5, 0.8, 1.3})
  {
    const Vec point(2 * std::cos(angle), 2 * std::sin(angle), 0.5);
    double u = -1.0;
    const Vec foot = circle.projectPointOnCurve(point, 0.0, 1.0, 4, 1e-12, &u);
    EXPECT_NEAR(foot.x, std::cos(angle), 1e-9);
    EXPECT_NEAR(foot.y, std::sin(angle), 1e-9);
    EXPECT_NEAR((circle.getPointOnCurve(u) - foot).length(), 0.0, 1e-9);
  }
}

TEST(NurbsCurveProjectTest, PointBeyondTheEndLeavesThroughTheRange)
{
  // The end tangent of the quarter circle at (0, 1, 0) points along -x.
  const NURBSCurve circle = NurbsTest::quarterCircle();
  double u = -1.0;
  const Vec foot = circle.projectPointOnCurve(Vec(-2, 1, 0), 0.0, 1.0, 4, 1e-10, &u);
  EXPECT_EQ(u, 1.0);
  EXPECT_NEAR((foot - Vec(0, 1, 0)).length(), 0.0, 1e-12);

  // A search range of its own: the foot stays inside it.
  circle.projectPointOnCurve(Vec(1, 1, 0), 0.0, 0.25, 4, 1e-10, &u);
  EXPECT_LE(u, 0.25);
}

TEST(NurbsCurveProjectTest, LinearCurveProjectsWithoutSecondDerivatives)
{
  NURBSCurve polyline(1, 3);
  polyline.setCPoint(0, Vec(0, 0, 0), 1.0);
  polyline.setCPoint(1, Vec(1, 0, 0), 1.0);
  polyline.setCPoint(2, Vec(1, 1, 0), 1.0);
  double u = -1.0;
  const Vec foot = polyline.projectPointOnCurve(Vec(0.5, 0.3, 0), 0.0, 1.0, 3, 1e-12, &u);
  EXPECT_NEAR((foot - Vec(0.5, 0, 0)).length(), 0.0, 1e-12);
  EXPECT_NEAR(u, 0.25, 1e-12);
}

TEST(NurbsCurveProjectTest, EqualStartDistancesKeepTheSmallerParameter)
{
  // (1.5, 0) is equally far from C(0.25) = (0.75, 1.125) and C(0.75) =
  // (2.25, 1.125), nearer than from the other samples; a huge eps stops
  // Newton at its start value.
  const NURBSCurve arch = NurbsTest::bezierArch();
  double u = -1.0;
  arch.projectPointOnCurve(Vec(1.5, 0, 0), 0.0, 1.0, 4, 1e10, &u);
  EXPECT_EQ(u, 0.25);
}

TEST(NurbsCurveProjectTest, StraightCurveTessellatesIntoItsFirstSteps)
{
  for (unsigned int k : {4u, 6u})
  {
    const NURBSCurve line = straightCubic(k);
    std::vector<double> params;
    const std::vector<Vec> points = line.tesselate(1e-6, params);
    ASSERT_EQ(params.size(), 2 * k);
    ASSERT_EQ(points.size(), params.size());
    for (unsigned int j = 0; j < 2 * k; ++j)
    {
      EXPECT_NEAR(params[j], double(j) / (2 * k - 1), 1e-12);
      EXPECT_NEAR((points[j] - line.getPointOnCurve(params[j])).length(), 0.0, 1e-15);
    }
    EXPECT_EQ(params.back(), 1.0);
  }
}

TEST(NurbsCurveProjectTest, CurvedTessellationRefinesTowardsTheTolerance)
{
  const NURBSCurve circle = NurbsTest::quarterCircle();
  std::vector<double> coarse, fine;
  circle.tesselate(1e-2, coarse);
  const std::vector<Vec> points = circle.tesselate(1e-5, fine);
  EXPECT_EQ(fine.front(), 0.0);
  EXPECT_EQ(fine.back(), 1.0);
  EXPECT_GT(fine.size(), coarse.size());
  for (std::size_t i = 1; i < fine.size(); ++i)
    EXPECT_LT(fine[i - 1], fine[i]);
  for (const Vec& p : points)
    EXPECT_NEAR(p.length(), 1.0, 1e-14);
  // The first chord of every top-level interval was checked against the tolerance.
  const double firstChordAngle = std::acos(points[0].dot(points[1]));
  EXPECT_LE(1.0 - std::cos(firstChordAngle / 2), 1e-5);
}

TEST(NurbsCurveProjectTest, SamplesAreEquallySpacedAlongAStraightCurve)
{
  const NURBSCurve line = straightCubic();
  std::vector<double> params;
  const std::vector<Vec> samples = line.samplePoints(0.7, 1e-3, params);
  ASSERT_EQ(samples.size(), 5u); // 0, 0.7, 1.4, 2.1, 2.8 (3.0 is not a multiple)
  ASSERT_EQ(params.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i)
  {
    EXPECT_NEAR(samples[i].x, 0.7 * i, 1e-6);
    EXPECT_NEAR(params[i], samples[i].x / 3, 1e-6);
  }

  EXPECT_EQ(line.samplePoints(10.0, 1e-3, params).size(), 1u);
  EXPECT_EQ(params, std::vector<double>{0.0});
}

TEST(NurbsCurveProjectTest, SamplesOfACircleLieOnIt)
{
  const NURBSCurve circle = NurbsTest::quarterCircle();
  std::vector<double> params;
  const std::vector<Vec> samples = circle.samplePoints(0.1, 1e-4, params);
  // Arc length pi / 2; chords of 0.1 along the polyline.
  ASSERT_EQ(samples.size(), 16u);
  for (std::size_t i = 0; i < samples.size(); ++i)
  {
    EXPECT_NEAR(samples[i].length(), 1.0, 1e-6);
    // The parameter may have taken the last Newton step (below eps = 1e-5).
    EXPECT_NEAR((circle.getPointOnCurve(params[i]) - samples[i]).length(), 0.0, 1e-5);
    if (i > 0)
    {
      EXPECT_NEAR((samples[i] - samples[i - 1]).length(), 0.1, 1e-3);
    }
  }
}

TEST(NurbsCurveProjectTest, NonPositiveToleranceOrDistanceIsRefused)
{
  const NURBSCurve line = straightCubic();
  std::vector<double> params{1, 2};
  for (double tolerance : {0.0, -1.0, std::nan("")})
  {
    EXPECT_TRUE(line.tesselate(tolerance, params).empty());
    EXPECT_TRUE(params.empty());
    EXPECT_TRUE(line.samplePoints(1.0, tolerance, params).empty());
  }
  EXPECT_TRUE(line.samplePoints(0.0, 1e-3, params).empty());
  EXPECT_TRUE(line.samplePoints(-1.0, 1e-3, params).empty());
}

TEST(NurbsCurveProjectTest, CurveWithoutWeightsEndsEveryOperation)
{
  // All weights 0: every point is not a number; nothing may hang.
  const NURBSCurve unset(3, 5);
  double u = -1.0;
  const Vec foot = unset.projectPointOnCurve(Vec(1, 2, 3), 0.0, 1.0, 5, 1e-6, &u);
  EXPECT_TRUE(std::isnan(foot.x));
  EXPECT_GE(u, 0.0);
  EXPECT_LE(u, 1.0);
  std::vector<double> params;
  EXPECT_EQ(unset.tesselate(1e-3, params).size(), 10u);
  EXPECT_EQ(unset.samplePoints(0.1, 1e-3, params).size(), 1u);
}

} // namespace
