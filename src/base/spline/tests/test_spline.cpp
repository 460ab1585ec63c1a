#include "spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Kyb::Spline;
using Vec = Kyb::BaVec3d<double>;

void expectNear(const Vec& expected, const Vec& actual, double eps)
{
  EXPECT_NEAR(expected.x, actual.x, eps);
  EXPECT_NEAR(expected.y, actual.y, eps);
  EXPECT_NEAR(expected.z, actual.z, eps);
}

Spline splineThrough(const std::vector<Vec>& points)
{
  Spline spline;
  for (const Vec& p : points)
    spline.appendPoint(p);
  return spline;
}

std::vector<Vec> helixPoints(int count)
{
  std::vector<Vec> points;
  for (int i = 0; i < count; ++i)
  {
    const double a = 0.3 * i + 0.05 * std::sin(1.7 * i);
    points.emplace_back(2 * std::cos(a), 2 * std::sin(a), 0.4 * a);
  }
  return points;
}

TEST(Spline, TwoPointsGiveTheStraightSegment)
{
  const Spline spline = splineThrough({{1, 2, 3}, {4, 6, 3}});
  EXPECT_DOUBLE_EQ(0.0, spline.getPointPosition(0));
  EXPECT_DOUBLE_EQ(1.0, spline.getPointPosition(1));
  EXPECT_DOUBLE_EQ(5.0, spline.getLength());
  expectNear(Vec(2.5, 4, 3), spline.interpolatePoint(0.5), 1e-14);
  expectNear(Vec(0.6, 0.8, 0), spline.getDirection(0.0), 1e-9);
  expectNear(Vec(0.6, 0.8, 0), spline.getDirection(1.0), 1e-9);
}

// Equally spaced collinear points: all chord slopes agree, so the natural
// spline is the line itself, traversed at constant speed.
TEST(Spline, EquallySpacedCollinearPointsGiveTheLine)
{
  std::vector<Vec> points;
  for (int i = 0; i < 7; ++i)
    points.emplace_back(1 + 2 * i, -i, 0.5 * i);
  const Spline spline = splineThrough(points);
  for (double t : {0.0, 0.13, 0.5, 0.77, 1.0})
    expectNear(points[0] + (points[6] - points[0]) * t, spline.interpolatePoint(t), 1e-9);
  EXPECT_NEAR((points[6] - points[0]).length(), spline.getLength(), 1e-9);
}

TEST(Spline, PassesThroughEveryPointAtItsParameter)
{
  const std::vector<Vec> points = helixPoints(25);
  const Spline spline = splineThrough(points);
  for (unsigned int i = 0; i < points.size(); ++i)
    expectNear(points[i], spline.interpolatePoint(spline.getPointPosition(i)), 1e-12);
  EXPECT_NEAR(1.0, spline.getPointPosition(24), 1e-15);
}

// Parameters grow with the chord length plus EPSILON, normalised to [0, 1].
TEST(Spline, ParametersFollowTheChordLengths)
{
  const Spline spline = splineThrough({{0, 0, 0}, {3, 4, 0}, {3, 4, 0}, {3, 4, 10}});
  const double e = Spline::EPSILON, total = 15 + 3 * e;
  EXPECT_DOUBLE_EQ((5 + e) / total, spline.getPointPosition(1));
  EXPECT_DOUBLE_EQ((5 + 2 * e) / total, spline.getPointPosition(2));
  EXPECT_LT(spline.getPointPosition(1), spline.getPointPosition(2));
  for (double t = 0.0; t <= 1.0; t += 0.01)
  {
    const Vec p = spline.interpolatePoint(t);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << t;
  }
}

// Natural end conditions and continuous second derivatives: finite
// differences of the curve tell both.
TEST(Spline, SecondDerivativeVanishesAtTheEndsAndIsContinuousInside)
{
  const std::vector<Vec> points = helixPoints(12);
  const Spline spline = splineThrough(points);
  const auto second = [&](double t, double h) {
    return (spline.interpolatePoint(t + h) - spline.interpolatePoint(t) * 2.0 + spline.interpolatePoint(t - h)) /
           (h * h);
  };
  const double h = 1e-4;
  expectNear(Vec(0, 0, 0), second(h, h), 0.5);
  expectNear(Vec(0, 0, 0), second(1 - h, h), 0.5);
  const double knot = spline.getPointPosition(5);
  const Vec left = second(knot - 3 * h, h), right = second(knot + 3 * h, h);
  expectNear(left, right, 0.02 * std::max(1.0, left.length()));
  EXPECT_GT(left.length(), 1.0);
}

TEST(Spline, LengthOfACircleArc)
{
  std::vector<Vec> points;
  for (int i = 0; i <= 60; ++i)
  {
    const double a = M_PI * i / 60;
    points.emplace_back(5 * std::cos(a), 5 * std::sin(a), 1);
  }
  const Spline spline = splineThrough(points);
  EXPECT_NEAR(5 * M_PI, spline.getLength(), 5 * M_PI * 1e-4);
  EXPECT_NEAR(5 * M_PI / 3, spline.getLengthPoints(40, 20, 500), 5 * M_PI * 1e-4);
  EXPECT_DOUBLE_EQ(0.0, spline.getLengthPoints(7, 7, 0));
  EXPECT_DOUBLE_EQ(0.0, spline.getLengthPoints(3, 9, 1));
  // Tangent at the top of the arc points in -x.
  expectNear(Vec(-1, 0, 0), spline.getDirection(spline.getPointPosition(30)), 1e-6);
}

TEST(Spline, SeriesOfPoints)
{
  const Spline spline = splineThrough(helixPoints(9));
  std::vector<Vec> out;
  spline.interpolatePoints(0.3, 0.8, 1, &out);
  ASSERT_EQ(1u, out.size());
  expectNear(spline.interpolatePoint(0.3), out[0], 1e-15);
  spline.interpolatePoints(0.0, 1.0, 2, &out);
  ASSERT_EQ(2u, out.size());
  expectNear(spline.getPoint(0), out[0], 1e-12);
  expectNear(spline.getPoint(8), out[1], 1e-12);
  spline.interpolatePoints(0.1, 0.9, 33, &out);
  ASSERT_EQ(33u, out.size());
  for (unsigned int j = 0; j < 33; ++j)
    expectNear(spline.interpolatePoint(0.1 + 0.025 * j), out[j], 1e-12);
}

TEST(Spline, ChangingPointsRebuildsTheCurve)
{
  Spline spline = splineThrough({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  const Vec before = spline.interpolatePoint(0.5);
  spline.getPoint(1) = Vec(1, 3, 0);
  expectNear(Vec(1, 3, 0), spline.interpolatePoint(0.5), 1e-12);
  EXPECT_GT(spline.interpolatePoint(0.5).y, before.y);
  spline.insertPoint(99, Vec(3, 3, 0));
  EXPECT_EQ(4u, spline.getNumberOfPoints());
  expectNear(Vec(3, 3, 0), spline.interpolatePoint(1.0), 1e-12);
  spline.insertPoint(0, Vec(-1, 0, 0));
  expectNear(Vec(-1, 0, 0), spline.interpolatePoint(0.0), 1e-12);
  spline.deletePoint(0);
  expectNear(Vec(0, 0, 0), spline.interpolatePoint(0.0), 1e-12);
  const Spline copy = spline;
  expectNear(spline.interpolatePoint(0.4), copy.interpolatePoint(0.4), 0.0);
}

TEST(Spline, FewerThanTwoPointsHaveNoLength)
{
  EXPECT_EQ(0.0, Spline().getLength());
  EXPECT_EQ(0.0, splineThrough({{1, 1, 1}}).getLength());
}

using SplineDeathTest = testing::Test;

TEST(SplineDeathTest, MisuseIsAProgramError)
{
  const Spline one = splineThrough({{1, 1, 1}});
  const Spline three = splineThrough({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}});
  std::vector<Vec> out;
  const struct
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { one.interpolatePoint(0.5); }, "Spline mit einem Stützpunkt"},
      {[&] { three.getPoint(3); }, "id out of range"},
      {[&] {
         Spline copy = three;
         copy.getPoint(5) = Vec();
       },
       "id out of range"},
      {[&] { three.getPointPosition(3); }, "id out of range"},
      {[&] { three.interpolatePoint(1.5); }, "invalid spline interpolation value"},
      {[&] { three.interpolatePoint(std::nan("")); }, "invalid spline interpolation value"},
      {[&] { three.getDirection(-0.1); }, "invalid spline interpolation value"},
      {[&] { three.interpolatePoints(0.6, 0.5, 3, &out); }, "invalid spline iterpolation border"},
      {[&] { three.interpolatePoints(0.1, 0.5, 0, &out); }, "invalid number of spline interpolation points"},
      {[&] { three.getLengthPoints(0, 2, 0); }, "invalid number of interpolation points"},
      {[&] {
         Spline copy = three;
         copy.deletePoint(3);
       },
       "id out of range"},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message) << c.message;
}
} // namespace
