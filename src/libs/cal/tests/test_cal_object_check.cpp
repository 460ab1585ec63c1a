#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kyb::Cal::CalObject;
using P = Kyb::BaPoint2d<double>;
using Points = std::vector<P>;

namespace
{
constexpr double NOT_SET = std::numeric_limits<double>::max();

Points panel()
{
  return {P(100, 500, 103), P(900, 500, 105), P(500, 100, 101), P(500, 900, 104)};
}

// Turns every point about (500, 500) so that each direction angle grows.
Points turned(Points points, double angle)
{
  for (P& p : points)
  {
    const double dx = p.x - 500.0, dy = p.y - 500.0;
    p.x = 500.0 + dx * std::cos(angle) - dy * std::sin(angle);
    p.y = 500.0 + dx * std::sin(angle) + dy * std::cos(angle);
  }
  return points;
}
} // namespace

TEST(CalObjectCheck, PanelCenterAndAngle)
{
  Kyb::BaVec2d<double> center;
  ASSERT_EQ(CalObject::getObjectCenter(Kyb::Cal::OBJ_PANEL, panel(), &center), CalObject::POS_OK);
  EXPECT_NEAR(center.x, 500.0, 1e-9);
  EXPECT_NEAR(center.y, 500.0, 1e-9);
  double angle = 0.0;
  ASSERT_EQ(CalObject::getObjectAngle(Kyb::Cal::OBJ_PANEL, panel(), &angle), CalObject::POS_OK);
  EXPECT_NEAR(angle, 0.0, 1e-12);
  ASSERT_EQ(CalObject::getObjectAngle(Kyb::Cal::OBJ_PANEL, turned(panel(), M_PI / 6.0), &angle), CalObject::POS_OK);
  EXPECT_NEAR(angle, 0.5235987755982988, 1e-9);
}

TEST(CalObjectCheck, SlightlyNegativeAngleWrapsBelowTwoPi)
{
  double angle = 0.0;
  ASSERT_EQ(CalObject::getObjectAngle(Kyb::Cal::OBJ_PANEL, turned(panel(), -0.01), &angle), CalObject::POS_OK);
  EXPECT_NEAR(angle, 2.0 * M_PI - 0.01, 1e-9);
}

TEST(CalObjectCheck, OpposedAxesDisagree)
{
  Points points = turned(panel(), M_PI / 6.0);
  std::swap(points[2].index, points[3].index);
  double angle = 0.0;
  EXPECT_EQ(CalObject::getObjectAngle(Kyb::Cal::OBJ_PANEL, points, &angle), CalObject::POS_AXES_DISAGREE);
  EXPECT_EQ(angle, NOT_SET);
}

TEST(CalObjectCheck, TooFewPoints)
{
  Points points = panel();
  points.pop_back();
  Kyb::BaVec2d<double> center;
  EXPECT_EQ(CalObject::getObjectCenter(Kyb::Cal::OBJ_PANEL, points, &center), CalObject::POS_TOO_FEW_POINTS);
  EXPECT_EQ(center, Kyb::BaVec2d<double>(NOT_SET, NOT_SET));
  double value = 0.0;
  EXPECT_EQ(CalObject::getObjectAngle(Kyb::Cal::OBJ_PANEL, {}, &value), CalObject::POS_TOO_FEW_POINTS);
  EXPECT_EQ(CalObject::getDistanceRatio(Kyb::Cal::OBJ_PANEL, panel(), {}, &value), CalObject::POS_TOO_FEW_POINTS);
  EXPECT_EQ(value, NOT_SET);
}

TEST(CalObjectCheck, DistanceRatio)
{
  Points current = panel();
  for (P& p : current)
  {
    p.x = 2.0 * p.x;
    p.y = 2.0 * p.y;
  }
  double ratio = 0.0;
  ASSERT_EQ(CalObject::getDistanceRatio(Kyb::Cal::OBJ_PANEL, current, panel(), &ratio), CalObject::POS_OK);
  EXPECT_NEAR(ratio, 2.0, 1e-12);
}

TEST(CalObjectCheck, FirstOccurrenceOfAnIdCounts)
{
  Points points = panel();
  points.emplace_back(10000.0, 500.0, 105);
  Kyb::BaVec2d<double> center;
  ASSERT_EQ(CalObject::getObjectCenter(Kyb::Cal::OBJ_PANEL, points, &center), CalObject::POS_OK);
  EXPECT_NEAR(center.x, 500.0, 1e-9);
}

TEST(CalObjectCheck, CrossCenterFromTwoFoundMarksPerAxis)
{
  // Axis 0 runs 8..17 along x, axis 1 runs 18..25 along y; only inner marks found.
  const Points points = {P(110, 300, 10), P(190, 300, 15), P(150, 220, 19), P(150, 380, 23)};
  Kyb::BaVec2d<double> center;
  ASSERT_EQ(CalObject::getObjectCenter(Kyb::Cal::OBJ_CROSS, points, &center), CalObject::POS_OK);
  EXPECT_NEAR(center.x, 150.0, 1e-9);
  EXPECT_NEAR(center.y, 300.0, 1e-9);
}

TEST(CalObjectCheck, TiltAngles)
{
  double upper = 0.0, lower = 0.0;
  EXPECT_EQ(CalObject::getTiltAngles(Kyb::Cal::OBJ_PANEL, panel(), 1000, &upper, &lower), CalObject::POS_NO_QUADS);
  // A trapezoid of panel2: narrower at the top (small y) than at the bottom.
  const Points trapezoid = {P(300, 100, 301), P(700, 100, 303), P(900, 900, 305), P(100, 900, 307)};
  ASSERT_EQ(CalObject::getTiltAngles(Kyb::Cal::OBJ_PANEL2, trapezoid, 1000, &upper, &lower), CalObject::POS_OK);
  const double bottom = std::atan2(800.0, 200.0);
  EXPECT_NEAR(lower, bottom, 1e-12);
  EXPECT_NEAR(upper, M_PI - bottom, 1e-12);
  const Points middle = {P(300, 400, 301), P(700, 400, 303), P(700, 600, 305), P(300, 600, 307)};
  EXPECT_EQ(CalObject::getTiltAngles(Kyb::Cal::OBJ_PANEL2, middle, 1000, &upper, &lower),
            CalObject::POS_TOO_FEW_POINTS);
  EXPECT_EQ(upper, NOT_SET);
}

TEST(CalObjectCheckDeathTest, KindsWithoutAxes)
{
  Kyb::BaVec2d<double> center;
  double value = 0.0;
  EXPECT_DEATH(CalObject::getObjectCenter(Kyb::Cal::OBJ_UNKNOWN, panel(), &center),
               "Internal program error: Center Check needs 1 or 2 axes");
  EXPECT_DEATH(CalObject::getObjectAngle(Kyb::Cal::OBJ_UNKNOWN, panel(), &value),
               "Internal program error: No Axes for Angle Check");
  EXPECT_DEATH(CalObject::getDistanceRatio(Kyb::Cal::OBJ_UNKNOWN, panel(), panel(), &value),
               "Internal program error: No Axes for Distance Check");
}
