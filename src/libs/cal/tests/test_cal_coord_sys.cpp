#include "KybCalibration.h"

#include <gtest/gtest.h>

using Kyb::BaVec3d;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;

TEST(CalCoordSys, NewDefinitionHasDefaults)
{
  const CoordSystem cs;
  EXPECT_EQ(cs.getType(), CoordSystem::TYPE_OBSERVATION_POINTS);
  EXPECT_EQ(cs.numberOfPoints(), 0u);
  EXPECT_EQ(cs.getPointIdentThreshold(), -1.0);
  const CoordSystem321& def = cs.getCoordinateSystem321();
  EXPECT_EQ(def.mode, 0);
  for (const auto& entry : def.entries)
  {
    EXPECT_EQ(entry.pointId, 1);
    EXPECT_EQ(entry.nominal, 0.0);
    EXPECT_EQ(entry.weight, 1.0);
    EXPECT_EQ(entry.deviation, 0.0);
  }
  EXPECT_TRUE(def.flag1);
  EXPECT_TRUE(def.flag2);
}

TEST(CalCoordSys, CreatingAnExistingIdOverwritesAndZeroesDeviation)
{
  CoordSystem cs;
  cs.createPoint(7, {1, 2, 3}, {1, 1, 1}).deviation = {0.5, 0.5, 0.5};
  cs.createPoint(7, {4, 5, 6}, {0, 2, 0});
  ASSERT_EQ(cs.numberOfPoints(), 1u);
  EXPECT_EQ(cs.getPoint(7).nominal, (BaVec3d<double>{4, 5, 6}));
  EXPECT_EQ(cs.getPoint(7).weights, (BaVec3d<double>{0, 2, 0}));
  EXPECT_EQ(cs.getPoint(7).deviation, (BaVec3d<double>{}));
}

TEST(CalCoordSys, ChangingIdReplacesTargetAndKeepsAllValues)
{
  CoordSystem cs;
  cs.createPoint(7, {1, 2, 3}, {1, 0, 1}).deviation = {0.1, 0.2, 0.3};
  cs.createPoint(9, {9, 9, 9}, {9, 9, 9});
  cs.changePointId(7, 9);
  ASSERT_EQ(cs.numberOfPoints(), 1u);
  ASSERT_TRUE(cs.pointExists(9));
  EXPECT_EQ(cs.getPoint(9).nominal, (BaVec3d<double>{1, 2, 3}));
  EXPECT_EQ(cs.getPoint(9).weights, (BaVec3d<double>{1, 0, 1}));
  EXPECT_EQ(cs.getPoint(9).deviation, (BaVec3d<double>{0.1, 0.2, 0.3}));

  // The same id is no change, even when absent.
  cs.changePointId(5, 5);
  cs.changePointId(9, 9);
  EXPECT_EQ(cs.numberOfPoints(), 1u);
}

TEST(CalCoordSys, SwapExchangesEverything)
{
  CoordSystem a;
  a.setType(CoordSystem::TYPE_321);
  a.setPointIdentThreshold(2.5);
  a.createPoint(1, {1, 1, 1}, {1, 1, 1});
  CoordSystem321 def;
  def.mode = 4;
  a.setCoordinateSystem321(def);
  CoordSystem b;
  a.swap(b);
  EXPECT_EQ(a.getType(), CoordSystem::TYPE_OBSERVATION_POINTS);
  EXPECT_EQ(a.numberOfPoints(), 0u);
  EXPECT_EQ(b.getType(), CoordSystem::TYPE_321);
  EXPECT_EQ(b.getPointIdentThreshold(), 2.5);
  EXPECT_EQ(b.getCoordinateSystem321().mode, 4);
  EXPECT_TRUE(b.pointExists(1));
}

TEST(CalCoordSys, ModePredicatesNameTheAxisOfEachGroup)
{
  // Mode: three-point axis, two-point axis, one-point axis.
  const struct
  {
    int mode;
    char three, two, one;
  } cases[] = {{0, 'Z', 'Y', 'X'}, {1, 'Z', 'X', 'Y'}, {2, 'Y', 'Z', 'X'},
               {3, 'Y', 'X', 'Z'}, {4, 'X', 'Y', 'Z'}, {5, 'X', 'Z', 'Y'}};
  for (const auto& c : cases)
  {
    CoordSystem321 def;
    def.mode = c.mode;
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(def.isModeZZZ(), c.three == 'Z');
    EXPECT_EQ(def.isModeYYY(), c.three == 'Y');
    EXPECT_EQ(def.isModeZZ(), c.two == 'Z');
    EXPECT_EQ(def.isModeYY(), c.two == 'Y');
    EXPECT_EQ(def.isModeZ(), c.one == 'Z');
    EXPECT_EQ(def.isModeY(), c.one == 'Y');
  }
}

TEST(CalCoordSysDeathTest, AbsentPointsAreProgrammingErrors)
{
  CoordSystem cs;
  EXPECT_DEATH(cs.getPoint(3), "Internal program error: Point does not exist");
  EXPECT_DEATH(cs.deletePoint(3), "Internal program error: Point does not exist");
  EXPECT_DEATH(cs.changePointId(3, 4), "Internal program error: Point does not exist");
}
