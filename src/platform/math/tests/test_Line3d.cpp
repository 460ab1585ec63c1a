#include "Line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Kyb;
using V3 = BaVec3d<double>;

TEST(Line3dTest, DistanceAndFootWithNonUnitDirection)
{
  const Line3d line(V3(1, 1, 0), V3(0, 0, 5));
  V3 foot;
  EXPECT_DOUBLE_EQ(line.distance(V3(4, 5, 7), &foot), 5.0);
  EXPECT_EQ(foot, V3(1, 1, 7));
  EXPECT_DOUBLE_EQ(line.distanceSquared(V3(4, 5, 7)), 25.0);

  bool within = false;
  line.perpend(V3(0, 0, 2.5), &within);
  EXPECT_TRUE(within);
  line.perpend(V3(0, 0, 5.5), &within);
  EXPECT_FALSE(within);
  line.perpend(V3(0, 0, -0.1), &within);
  EXPECT_FALSE(within);
}

TEST(Line3dTest, CoincidentPointsGiveADistanceFromThePoint)
{
  Line3d line;
  line.createFromPoints(V3(1, 2, 3), V3(1, 2, 3));
  EXPECT_LE(line.getDirection().length(), 1e-6);
  EXPECT_DOUBLE_EQ(line.distance(V3(1, 2, 7)), 4.0);
}

TEST(Line3dTest, IntersectGivesMidpointOfCommonPerpendicular)
{
  // Skew lines: x axis, and a line along y at height z = 2 through x = 3.
  const Line3d a(V3(-5, 0, 0), V3(2, 0, 0));
  const Line3d b(V3(3, 7, 2), V3(0, -0.5, 0));
  V3 point;
  ASSERT_TRUE(a.intersect(b, &point));
  EXPECT_NEAR((point - V3(3, 0, 1)).length(), 0.0, 1e-14);

  // Meeting lines meet at their common point.
  Line3d c;
  c.createFromPoints(V3(0, 0, 0), V3(1, 1, 1));
  Line3d d;
  d.createFromPoints(V3(2, 0, 0), V3(1, 1, 1));
  ASSERT_TRUE(c.intersect(d, &point));
  EXPECT_NEAR((point - V3(1, 1, 1)).length(), 0.0, 1e-14);

  EXPECT_FALSE(a.intersect(Line3d(V3(0, 1, 0), V3(-7, 0, 0)), &point));
  EXPECT_FALSE(a.intersect(Line3d(V3(0, 1, 0), V3(0, 0, 0)), &point));
}

TEST(Line3dTest, AdjustRecoversLineAndRefusesDegenerateSets)
{
  // Pairs of points offset by +-0.1 perpendicular to a known line: the fit
  // is that line, at an RMS distance of exactly 0.1.
  const V3 base(1, 2, 3);
  V3 direction(1, 2, 2);
  direction.normalize();
  V3 side = direction.getOrthogonal();
  side.normalize();
  std::vector<V3> points;
  for (int i = -5; i <= 5; ++i)
    for (double offset : {0.1, -0.1})
      points.push_back(base + direction * double(i) + side * offset);
  Line3d line;
  const double rms = line.adjust(points);
  EXPECT_NEAR(rms, 0.1, 1e-12);
  EXPECT_NEAR(std::fabs(line.getDirection().dot(direction)), 1.0, 1e-12);
  EXPECT_NEAR(line.distance(base), 0.0, 1e-12);

  EXPECT_LT(line.adjust(std::vector<V3>{V3(1, 1, 1)}), 0.0);
  EXPECT_LT(line.adjust(std::vector<V3>{V3(1, 1, 1), V3(1, 1, 1), V3(1, 1, 1)}), 0.0);
  EXPECT_LT(line.adjust(std::vector<V3>{V3(1, 0, 0), V3(0, 1, 0), V3(-1, 0, 0), V3(0, -1, 0)}), 0.0);
  EXPECT_LT(line.adjust(std::vector<V3>{V3(NAN, 0, 0), V3(0, 1, 0)}), 0.0);
}
