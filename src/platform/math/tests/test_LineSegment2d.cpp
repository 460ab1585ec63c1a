#include "LineSegment2d.h"
#include "Orientation2d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Kyb;
using V2 = BaVec2d<double>;

TEST(Orientation2dTest, ExactSignsNearDegeneracy)
{
  EXPECT_EQ(orientation2d(V2(0, 0), V2(1, 0), V2(0, 1)), 1);
  EXPECT_EQ(orientation2d(V2(0, 0), V2(0, 1), V2(1, 0)), -1);
  // Exactly collinear points whose naive determinant rounds away from zero.
  EXPECT_EQ(orientation2d(V2(0.1, 0.1), V2(0.3, 0.3), V2(0.7, 0.7)), 0);
  // The smallest step off the line y = x: one ulp of 0.5 up or down.
  const double above = std::nextafter(0.5, 1.0);
  const double below = std::nextafter(0.5, 0.0);
  EXPECT_EQ(orientation2d(V2(0.25, 0.25), V2(12, 12), V2(0.5, above)), 1);
  EXPECT_EQ(orientation2d(V2(0.25, 0.25), V2(12, 12), V2(0.5, below)), -1);
  EXPECT_EQ(orientation2d(V2(0.25, 0.25), V2(12, 12), V2(0.5, 0.5)), 0);
  EXPECT_EQ(orientation2d(V2(1e20, 1e20), V2(1e20 + 1e5, 1e20 + 1e5), V2(-3, -3)), 0);
}

TEST(LineSegment2dTest, OverlapTable)
{
  struct Case
  {
    V2 a, b, c, d;
    bool expected;
  };
  const Case cases[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true},       // proper crossing
      {{0, 0}, {2, 2}, {3, 3}, {4, 4}, false},      // collinear, apart
      {{0, 0}, {2, 2}, {1, 1}, {4, 4}, true},       // collinear, overlapping
      {{0, 0}, {2, 2}, {2, 2}, {4, 0}, true},       // shared end point
      {{0, 0}, {2, 0}, {1, 0}, {1, 5}, true},       // T-junction
      {{0, 0}, {2, 0}, {1, 1e-300}, {1, 5}, false}, // just above the segment
      {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false},     // the line, not the segment, is crossed
      {{0, 0}, {0, 0}, {0, 0}, {1, 1}, true},       // a point segment on the other
      {{0, 0}, {0, 0}, {1, 0}, {1, 1}, false},      {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false}, // parallel
  };
  for (const auto& c : cases)
  {
    const LineSegment2d s1(c.a, c.b);
    const LineSegment2d s2(c.c, c.d);
    EXPECT_EQ(s1.overlap(s2), c.expected) << c.a.x << "," << c.a.y << " " << c.c.x << "," << c.c.y;
    EXPECT_EQ(s2.overlap(s1), c.expected);
  }
}
