#include "GeneralPlane3d.h"
#include "Line3d.h"
#include "Plane3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Kyb;
using V3 = BaVec3d<double>;

TEST(Plane3dTest, ConstructorsAndSignedDistance)
{
  Plane3d plane(V3(0, 0, 2), V3(5, 5, 3)); // z = 3
  EXPECT_DOUBLE_EQ(plane.d, -6.0);
  EXPECT_DOUBLE_EQ(plane.distance(V3(1, 1, 7)), 4.0);
  EXPECT_DOUBLE_EQ(plane.distance(V3(1, 1, 0)), -3.0);
  EXPECT_EQ(plane.perpend(V3(1, 2, 9)), V3(1, 2, 3));
  EXPECT_EQ(plane.getPointOnPlane(), V3(0, 0, 3));
  ASSERT_TRUE(plane.normalize());
  EXPECT_EQ(plane.c, 1.0);
  EXPECT_EQ(plane.d, -3.0);
  EXPECT_TRUE(plane.isPointOnPlane(V3(9, -9, 3)));
  EXPECT_FALSE(plane.isPointOnPlane(V3(9, -9, 3.001)));
  plane.invertDirection();
  EXPECT_DOUBLE_EQ(plane.distance(V3(1, 1, 7)), -4.0);

  const Plane3d byPoints(V3(0, 0, 1), V3(1, 0, 1), V3(0, 1, 1));
  EXPECT_EQ(byPoints.getNormal(), V3(0, 0, 1));
  EXPECT_DOUBLE_EQ(byPoints.distance(V3(3, 3, 4)), 3.0);

  const Plane3d given(V3(1, 0, 0), 2.5);
  EXPECT_EQ(given.d, 2.5);

  Plane3d degenerate(V3(0, 0, 0), V3(1, 2, 3));
  EXPECT_FALSE(degenerate.normalize());
}

TEST(Plane3dTest, DirectionsFormAnOrthonormalRightHandedFrame)
{
  for (const V3& normal : {V3(0, 0, 3), V3(1, 2, 3), V3(-4, 0.5, 0.1), V3(0, -1, 0)})
  {
    const Plane3d plane(normal, V3(1, 1, 1));
    const V3 d1 = plane.getDirection1();
    const V3 d2 = plane.getDirection2();
    const V3 n = normal / normal.length();
    EXPECT_NEAR(d1.length(), 1.0, 1e-15);
    EXPECT_NEAR(d2.length(), 1.0, 1e-15);
    EXPECT_NEAR(d1.dot(n), 0.0, 1e-15);
    EXPECT_NEAR(d2.dot(d1), 0.0, 1e-15);
    EXPECT_NEAR((d1.cross(d2) - n).length(), 0.0, 1e-15);
    // A function of the normal's direction only.
    EXPECT_NEAR((Plane3d(normal * 7.0, V3(-3, 4, 5)).getDirection1() - d1).length(), 0.0, 1e-15);
  }
}

TEST(Plane3dTest, IntersectWithLineAndPlane)
{
  const Plane3d plane(V3(0, 0, 1), V3(0, 0, 2));
  V3 point;
  ASSERT_TRUE(plane.intersect(Line3d(V3(1, 1, 0), V3(1, 0, 4)), &point));
  EXPECT_EQ(point, V3(1.5, 1, 2));
  EXPECT_FALSE(plane.intersect(Line3d(V3(1, 1, 0), V3(1, 1, 0)), &point));

  ASSERT_TRUE(Plane3d::intersect(V3(0, 0, 2), V3(1, 0, 0), V3(0, 3, 0), Line3d(V3(1, 1, 0), V3(1, 0, 4)), &point));
  EXPECT_EQ(point, V3(1.5, 1, 2));
  EXPECT_FALSE(Plane3d::intersect(V3(0, 0, 2), V3(1, 0, 0), V3(0, 3, 0), Line3d(V3(0, 0, 0), V3(1, 1, 0)), &point));

  // x = 1 and y = 2 meet in the vertical line through (1, 2, 0).
  Line3d line;
  ASSERT_TRUE(Plane3d(V3(2, 0, 0), V3(1, 0, 0)).intersect(Plane3d(V3(0, -1, 0), V3(0, 2, 0)), &line));
  EXPECT_NEAR((line.getPoint() - V3(1, 2, 0)).length(), 0.0, 1e-15);
  EXPECT_NEAR(std::fabs(line.getDirection().z), line.getDirection().length(), 1e-15);
  EXPECT_FALSE(plane.intersect(Plane3d(V3(0, 0, -3), V3(0, 0, 5)), &line));
}

TEST(Plane3dTest, AdjustRecoversTiltedPlane)
{
  // Points at +-0.05 on both sides of a known plane, symmetric in the plane.
  V3 normal(1, -2, 2);
  normal.normalize();
  const Plane3d truth(normal, V3(3, 1, -2));
  std::vector<BaPoint3d<double>> points;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (double offset : {0.05, -0.05})
        points.emplace_back(V3(3, 1, -2) + truth.getDirection1() * double(i) + truth.getDirection2() * (2.0 * j) +
                            normal * offset);
  Plane3d plane;
  EXPECT_NEAR(plane.adjust(points), 0.05, 1e-12);
  EXPECT_NEAR(std::fabs(plane.getNormal().dot(normal)), 1.0, 1e-12);
  EXPECT_NEAR(plane.distance(V3(3, 1, -2)), 0.0, 1e-12);
}

TEST(Plane3dTest, AdjustFailsWithoutAPlane)
{
  Plane3d plane;
  EXPECT_LT(plane.adjust(std::vector<V3>{V3(0, 0, 0), V3(1, 0, 0)}), 0.0);
  EXPECT_LT(plane.adjust(std::vector<V3>{V3(0, 0, 0), V3(1, 1, 1), V3(2, 2, 2), V3(3, 3, 3)}), 0.0);
  EXPECT_LT(plane.adjust(std::vector<V3>{V3(1, 1, 1), V3(1, 1, 1), V3(1, 1, 1)}), 0.0);
  EXPECT_LT(plane.adjust(std::vector<V3>{V3(0, 0, INFINITY), V3(1, 0, 0), V3(0, 1, 0)}), 0.0);
  // Spread equally in all directions: no normal stands out.
  EXPECT_LT(
      plane.adjust(std::vector<V3>{V3(1, 0, 0), V3(-1, 0, 0), V3(0, 1, 0), V3(0, -1, 0), V3(0, 0, 1), V3(0, 0, -1)}),
      0.0);
}

TEST(GeneralPlane3dTest, VirtualDirectionsAndCopies)
{
  const GeneralPlane3d plane(V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0));
  const GeneralPlane3d copy = plane;
  const Plane3d& base = copy;
  EXPECT_EQ(copy.getDirectionVec1(), base.getDirection1());
  EXPECT_EQ(copy.getDirectionVec2(), base.getDirection2());
  EXPECT_TRUE(copy.inside(V3(100, -100, 0)));
}
