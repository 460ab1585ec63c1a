#include "../nurbs_curve.h"
#include "nurbs_test_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
using Kyb::NURBSCurve;
using NurbsTest::Vec;

std::vector<double> knotsOf(const NURBSCurve& curve)
{
  std::vector<double> knots;
  curve.getKnots(knots);
  return knots;
}

TEST(NurbsCurveFitTest, FourPointsAreInterpolatedByACubic)
{
  const std::vector<Vec> points{{0, 0, 0}, {1, 1, 0}, {3, 1, 1}, {4, 0, 2}};
  NURBSCurve curve(3, 4);
  std::vector<double> params;
  EXPECT_NEAR(curve.approximate(points, params), 0.0, 1e-12);
  ASSERT_EQ(params.size(), 4u);
  const double l1 = std::sqrt(2.0), l2 = std::sqrt(5.0), l3 = std::sqrt(3.0);
  EXPECT_NEAR(params[1], l1 / (l1 + l2 + l3), 1e-15);
  EXPECT_NEAR(params[2], (l1 + l2) / (l1 + l2 + l3), 1e-15);
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_NEAR((curve.getPointOnCurve(params[i]) - points[i]).length(), 0.0, 1e-12);
  EXPECT_NEAR((curve.getCPoint(0) - points[0]).length(), 0.0, 1e-12);
  EXPECT_NEAR((curve.getCPoint(3) - points[3]).length(), 0.0, 1e-12);
  std::vector<Vec> cpoints;
  std::vector<double> weights;
  curve.getCPoints(cpoints, weights);
  EXPECT_EQ(weights, std::vector<double>(4, 1.0));
}

TEST(NurbsCurveFitTest, CollinearPointsAreReproduced)
{
  const std::vector<Vec> points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  NURBSCurve curve(3, 4);
  std::vector<double> params;
  EXPECT_NEAR(curve.approximate(points, params), 0.0, 1e-12);
  EXPECT_EQ(params, (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
}

TEST(NurbsCurveFitTest, InteriorKnotsAreAveragedParameters)
{
  // Uneven spacing: params 0, 0.1, 0.4, 0.6, 1.
  const std::vector<Vec> points{{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {6, 0, 0}, {10, 0, 0}};
  NURBSCurve five(3, 5);
  std::vector<double> params;
  five.approximate(points, params);
  EXPECT_NEAR(knotsOf(five)[4], params[2], 1e-15); // d = 2

  NURBSCurve seven(2, 5); // d = 4 / 3: knots at 1/3 and 2/3 of the way
  seven.approximate(points, params);
  const std::vector<double> knots = knotsOf(seven);
  EXPECT_NEAR(knots[3], 2.0 / 3 * params[1] + 1.0 / 3 * params[2], 1e-15);
  EXPECT_NEAR(knots[4], 1.0 / 3 * params[2] + 2.0 / 3 * params[3], 1e-15);
  EXPECT_EQ(knots.front(), 0.0);
  EXPECT_EQ(knots.back(), 1.0);
}

TEST(NurbsCurveFitTest, FitRecoversACircularArc)
{
  std::vector<Vec> points;
  for (int i = 0; i <= 40; ++i)
  {
    const double angle = std::numbers::pi / 2 * i / 40;
    points.emplace_back(std::cos(angle), std::sin(angle), 0.0);
  }
  NURBSCurve curve(3, 4);
  const double deviation = curve.fit(points, 1e-5);
  ASSERT_GE(deviation, 0.0);
  EXPECT_LE(deviation, 1e-5);
  EXPECT_GT(curve.getNumCPoints(), 4u);
  EXPECT_EQ(curve.getNumKnots(), curve.getNumCPoints() + 4);
  // Between the points, too, the curve stays on the arc.
  for (double u = 0.0; u <= 1.0; u += 0.01)
    EXPECT_NEAR(curve.getPointOnCurve(u).length(), 1.0, 1e-4);
}

TEST(NurbsCurveFitTest, NegativeToleranceGrowsUntilASystemFails)
{
  const std::vector<Vec> points{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}};
  NURBSCurve curve(3, 4);
  EXPECT_EQ(curve.fit(points, -1.0), -1.0);
  EXPECT_GT(curve.getNumCPoints(), points.size());
  double weight = 1.0;
  curve.getCPoint(curve.getNumCPoints() - 1, &weight);
  EXPECT_EQ(weight, 0.0); // the control point added for the failed round
}

TEST(NurbsCurveFitTest, PointsWithoutLengthLeaveTheCurveUnchanged)
{
  const std::vector<std::vector<Vec>> cases{
      {},
      {{1, 2, 3}},
      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {{0, 0, 0}, {std::nan(""), 0, 0}},
  };
  for (const auto& points : cases)
  {
    NURBSCurve curve = NurbsTest::bezierArch();
    std::vector<double> params{0.5};
    EXPECT_EQ(curve.approximate(points, params), -1.0);
    EXPECT_EQ(curve.fit(points, 1e-3), -1.0);
    EXPECT_EQ(params, std::vector<double>{0.5});
    EXPECT_EQ(knotsOf(curve), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(curve.getCPoint(1), Vec(1, 2, 0));
  }
}

} // namespace
