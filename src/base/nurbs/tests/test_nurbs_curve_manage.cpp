#include "../nurbs_curve.h"
#include "nurbs_test_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Kyb::NURBSCurve;
using NurbsTest::expectNear;
using NurbsTest::Vec;

TEST(NurbsCurveTest, ConstructionBuildsUniformClampedKnots)
{
  const struct
  {
    unsigned int degree, count;
    std::vector<double> knots;
  } cases[] = {
      {3, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
      {2, 5, {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1}},
      {1, 2, {0, 0, 1, 1}},
  };
  for (const auto& c : cases)
  {
    const NURBSCurve curve(c.degree, c.count);
    std::vector<double> knots;
    curve.getKnots(knots);
    EXPECT_EQ(knots, c.knots);
    EXPECT_EQ(curve.getNumKnots(), c.knots.size());
    EXPECT_EQ(curve.getNumCPoints(), c.count);
    std::vector<Vec> points;
    std::vector<double> weights;
    curve.getCPoints(points, weights);
    EXPECT_EQ(points, std::vector<Vec>(c.count, Vec(0, 0, 0)));
    EXPECT_EQ(weights, std::vector<double>(c.count, 0.0));
  }
}

TEST(NurbsCurveDeathTest, PreconditionsEndTheProcess)
{
  NURBSCurve cubic = NurbsTest::bezierArch();
  std::vector<Vec> derivatives;
  const struct
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { NURBSCurve(0, 4); }, "degree must be greater than zero!"},
      {[] { NURBSCurve(3, 3); }, "num_cpoints must be greater than degree!"},
      {[&] { cubic.getCPoint(4); }, "index is out of range!"},
      {[&] { cubic.setCPoint(4, Vec(), 1.0); }, "index is out of range!"},
      {[&] { cubic.setKnots(std::vector<double>(7, 0.0)); }, "Knot-Vector has not the correct size!"},
      {[&] { cubic.getPointOnCurve(1.0000001); }, "Wrong size for u!"},
      {[&] { cubic.getPointOnCurve(-1e-300); }, "Wrong size for u!"},
      {[&] { cubic.getPointOnCurve(std::nan("")); }, "Wrong size for u!"},
      {[&] { cubic.getCurveDerivatives(0.5, 4, derivatives); }, "degree of derivative is greater than degree of curve"},
      {[&] { NURBSCurve(5, 6).getCurveDerivatives(0.5, 5, derivatives); }, "degree of derivative is greater than 4"},
      {[&] { cubic.getCurveDerivatives(1.5, 2, derivatives); }, "Wrong value for u!"},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message);
}

TEST(NurbsCurveTest, ControlPointsAreStoredAsGiven)
{
  NURBSCurve curve(1, 2);
  curve.setCPoint(1, Vec(2, 2, 0), 2.0);
  double weight = -1.0;
  EXPECT_EQ(curve.getCPoint(1, &weight), Vec(2, 2, 0));
  EXPECT_EQ(weight, 2.0);
  EXPECT_EQ(curve.getCPoint(1), Vec(2, 2, 0));

  // The stored coordinates are weighted: (2, 2, 0) of weight 2 acts as (1, 1, 0).
  curve.setCPoint(0, Vec(0, 0, 0), 1.0);
  expectNear(curve.getPointOnCurve(0.5), Vec(2.0 / 3, 2.0 / 3, 0), 1e-15);
  expectNear(curve.getPointOnCurve(1.0), Vec(1, 1, 0), 1e-15);

  NURBSCurve copy = curve;
  copy.setCPoint(0, Vec(5, 5, 5), 1.0);
  EXPECT_EQ(curve.getCPoint(0), Vec(0, 0, 0));

  const std::vector<double> knots{0, 0, 0.5, 1};
  curve.setKnots(knots);
  std::vector<double> read;
  curve.getKnots(read);
  EXPECT_EQ(read, knots);
}

TEST(NurbsCurveTest, PolynomialCurveEvaluatesItsClosedForm)
{
  const NURBSCurve curve = NurbsTest::bezierArch();
  for (double u = 0.0; u <= 1.0; u += 0.0625)
    expectNear(curve.getPointOnCurve(u), NurbsTest::bezierArchPoint(u), 1e-14);
  EXPECT_EQ(curve.getPointOnCurve(1.0), Vec(3, 0, 0));
  expectNear(curve.getPointOnCurve(0.5), Vec(1.5, 1.5, 0), 1e-15);

  // C' = (3, 6 - 12u, 0), C'' = (0, -12, 0), C''' = 0.
  std::vector<Vec> d;
  for (double u : {0.0, 0.3, 1.0})
  {
    curve.getCurveDerivatives(u, 3, d);
    ASSERT_EQ(d.size(), 4u);
    expectNear(d[0], NurbsTest::bezierArchPoint(u), 1e-14);
    expectNear(d[1], Vec(3, 6 - 12 * u, 0), 1e-13);
    expectNear(d[2], Vec(0, -12, 0), 1e-12);
    expectNear(d[3], Vec(0, 0, 0), 1e-11);
  }
}

TEST(NurbsCurveTest, RationalQuarterCircleIsExact)
{
  const NURBSCurve circle = NurbsTest::quarterCircle(2.0);
  for (double u = 0.0; u <= 1.0; u += 0.05)
  {
    const Vec p = circle.getPointOnCurve(u);
    EXPECT_NEAR(p.length(), 2.0, 1e-14) << "u = " << u;
    EXPECT_EQ(p.z, 0.0);
  }
  expectNear(circle.getPointOnCurve(0.5), Vec(std::sqrt(2.0), std::sqrt(2.0), 0), 1e-14);
  EXPECT_EQ(circle.getPointOnCurve(0.0), Vec(2, 0, 0));
  EXPECT_EQ(circle.getPointOnCurve(1.0), Vec(0, 2, 0));
}

TEST(NurbsCurveTest, RationalDerivativesMatchFiniteDifferences)
{
  const NURBSCurve circle = NurbsTest::quarterCircle();
  const double h = 1e-4;
  std::vector<Vec> d;
  for (double u : {0.1, 0.4, 0.75})
  {
    circle.getCurveDerivatives(u, 2, d);
    const Vec plus = circle.getPointOnCurve(u + h), minus = circle.getPointOnCurve(u - h);
    expectNear(d[0], circle.getPointOnCurve(u), 1e-15);
    expectNear(d[1], (plus - minus) / (2 * h), 1e-7);
    expectNear(d[2], (plus - d[0] * 2.0 + minus) / (h * h), 1e-5);
    // On a circle the tangent is orthogonal to the radius.
    EXPECT_NEAR(d[1].dot(d[0]), 0.0, 1e-14);
  }
  // At the start the tangent of this arc is (0, 2, 0): 2 w / w0 times (P1 - P0) direction.
  circle.getCurveDerivatives(0.0, 1, d);
  expectNear(d[1], Vec(0, std::sqrt(2.0), 0), 1e-14);
}

} // namespace
