#include "Box3d.h"
#include "Line3d.h"
#include "Rect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kyb;
using V3 = BaVec3d<double>;

TEST(Box3dTest, GrowsFromEmpty)
{
  Box3d box;
  EXPECT_FALSE(box.isValid());
  box.addBox(Box3d());
  EXPECT_FALSE(box.isValid());
  box.addPoint(V3(1, 2, 3));
  EXPECT_TRUE(box.isValid());
  EXPECT_EQ(box.getSize(), V3(0, 0, 0));
  box.addBox(Box3d(V3(-1, 0, 0), V3(3, 2, 5)));
  EXPECT_EQ(box.min, V3(-1, 0, 0));
  EXPECT_EQ(box.max, V3(3, 2, 5));
  EXPECT_EQ(box.getCenter(), V3(1, 1, 2.5));
  EXPECT_TRUE(box.isInside(V3(3, 2, 5)));
  EXPECT_FALSE(box.isInside(V3(3, 2, 5.1)));
  EXPECT_TRUE(box.intersect(Box3d(V3(3, 2, 5), V3(4, 4, 4.5 + 2))));
  EXPECT_FALSE(box.intersect(Box3d(V3(3.1, 0, 0), V3(4, 1, 1))));
  EXPECT_FALSE(box.intersect(Box3d()));
  EXPECT_DOUBLE_EQ(box.distance(V3(6, 6, 5)), 5.0);
  EXPECT_EQ(Box3d().distance2(V3(0, 0, 0)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Box3d().distance2(Line3d(V3(0, 0, 0), V3(1, 0, 0))), std::numeric_limits<double>::infinity());
}

TEST(Box3dTest, SquaredDistanceOfLines)
{
  const Box3d box(V3(0, 0, 0), V3(1, 1, 1));
  struct Case
  {
    Line3d line;
    double expected;
  };
  const Case cases[] = {
      {Line3d(V3(-5, 0.5, 0.5), V3(1, 0, 0)), 0.0},    // through the box
      {Line3d(V3(5, 5, 5), V3(-1, -1, -1)), 0.0},      // along the diagonal
      {Line3d(V3(-5, 3, 0.5), V3(1, 0, 0)), 4.0},      // parallel to x, 2 above
      {Line3d(V3(3, 4, 0.5), V3(0, 0, 1)), 4.0 + 9.0}, // vertical, off a corner edge
      {Line3d(V3(3, 0, 5), V3(0, 1, 0)), 4.0 + 16.0},  // along y, off the edge (1,*,1)
      {Line3d(V3(2, 0, 0), V3(0, 1, -1)), 1.0},        // skew, nearest to the face x = 1
      {Line3d(V3(0, 3, 0), V3(1, 0, 1)), 4.0},         // crosses above the top face
      {Line3d(V3(2, 2, 2), V3(0, 0, 0)), 3.0},         // a line without direction is its point
      {Line3d(V3(1, 1, 2), V3(1, -1, 0)), 1.0},        // touching line above the edge
      {Line3d(V3(-1, 2, 0), V3(1, 1, 0)), 2.0},        // diagonal passing the corner (0,1)
  };
  for (const auto& c : cases)
    EXPECT_NEAR(box.distance2(c.line), c.expected, 1e-12)
        << c.line.getPoint().x << " " << c.line.getPoint().y << " " << c.line.getPoint().z;
}

TEST(RectTest, GrowsAndTests)
{
  Rect rect;
  EXPECT_FALSE(rect.isValid());
  rect.addPoint({1, 1});
  rect.addPoint({3, -1});
  EXPECT_EQ(rect.getSize(), BaVec2d<double>(2, 2));
  EXPECT_EQ(rect.getCenter(), BaVec2d<double>(2, 0));
  EXPECT_TRUE(rect.isInside({3, 1}));
  EXPECT_FALSE(rect.isInside({3, 1.5}));
  EXPECT_TRUE(rect.intersect(Rect({3, 1}, {4, 4})));
  EXPECT_FALSE(rect.intersect(Rect({3.5, 0}, {4, 4})));
}
