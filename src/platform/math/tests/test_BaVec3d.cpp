#include "BaMatrix4x4.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVec3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace Kyb;
using V3 = BaVec3d<double>;

TEST(BaVec3dTest, ArithmeticAgainstHandValues)
{
  const V3 a(1, 2, 3);
  const V3 b(-4, 5, 0.5);
  EXPECT_EQ(a + b, V3(-3, 7, 3.5));
  EXPECT_EQ(a - b, V3(5, -3, 2.5));
  EXPECT_EQ(a * 2.0, V3(2, 4, 6));
  EXPECT_EQ(2.0 * a, V3(2, 4, 6));
  EXPECT_EQ(a / 2.0, V3(0.5, 1, 1.5));
  EXPECT_EQ(-a, V3(-1, -2, -3));
  EXPECT_DOUBLE_EQ(a.dot(b), -4 + 10 + 1.5);
  // this x other, right-handed: x cross y is z.
  EXPECT_EQ(V3(1, 0, 0).cross(V3(0, 1, 0)), V3(0, 0, 1));
  EXPECT_EQ(a.cross(b), V3(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4));
  EXPECT_DOUBLE_EQ(V3(2, 3, 6).length(), 7.0);
  EXPECT_EQ(BaVec3d<int>(1, 2, 3) + BaVec3d<int>(1, 1, 1), BaVec3d<int>(2, 3, 4));
  EXPECT_EQ(BaVec2d<double>(1, 0).cross(BaVec2d<double>(0, 1)), 1.0);
}

TEST(BaVec3dTest, IndexReadsAndWritesTheComponentOfEachAxis)
{
  V3 v(1, 2, 3);
  const V3& view = v;
  EXPECT_EQ(view[0], 1.0);
  EXPECT_EQ(view[1], 2.0);
  EXPECT_EQ(view[2], 3.0);
  v[0] = -1;
  v[1] = -2;
  v[2] = -3;
  EXPECT_EQ(v, V3(-1, -2, -3));
  static_assert(BaVec3d<int>(4, 5, 6)[1] == 5);
}

TEST(BaVec3dTest, SetLengthRefusesDirectionlessVectors)
{
  V3 v(3, 0, 4);
  EXPECT_TRUE(v.setLength(10.0));
  EXPECT_TRUE(v.isEqual(V3(6, 0, 8)));
  EXPECT_TRUE(v.normalize());
  EXPECT_NEAR(v.length(), 1.0, 1e-15);

  V3 tiny(1e-51, 0, 0);
  EXPECT_FALSE(tiny.normalize());
  EXPECT_EQ(tiny, V3(1e-51, 0, 0));
  // Just above the limit still has a direction.
  V3 small(2e-50, 0, 0);
  EXPECT_TRUE(small.normalize(3.0));
  EXPECT_DOUBLE_EQ(small.x, 3.0);

  BaVec2d<double> flat(0, 0);
  EXPECT_FALSE(flat.setLength(1.0));
}

TEST(BaVec3dTest, SetLengthRefusesNonFiniteVectors)
{
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (const V3& damaged : {V3(nan, 0, 0), V3(1, nan, 1), V3(inf, 0, 0), V3(0, 0, -inf)})
  {
    V3 v = damaged;
    EXPECT_FALSE(v.normalize());
  }
  BaVec2d<double> flat(nan, 1);
  EXPECT_FALSE(flat.normalize());
  BaVec2d<double> wide(1, inf);
  EXPECT_FALSE(wide.normalize());
}

TEST(BaVec3dTest, OrthogonalFollowsLargestComponents)
{
  struct Case
  {
    V3 input;
    V3 expected;
  };
  const Case cases[] = {
      {{1, 2, 3}, {0, 3, -2}}, // |y| > |x|, |x| < |z|
      {{3, 1, 2}, {2, 0, -3}}, // |y| <= |x|, |y| < |z|
      {{3, 2, 1}, {2, -3, 0}}, // z smallest
      {{0, 0, 1}, {1, 0, 0}},  // |y| <= |x| = 0 < |z|
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(c.input.getOrthogonal(), c.expected) << c.input.x << " " << c.input.y << " " << c.input.z;
    EXPECT_EQ(c.input.dot(c.input.getOrthogonal()), 0.0);
  }
}

TEST(BaVec3dTest, AngleIsAccurateOverTheWholeRange)
{
  // Unit vectors at known angles, including those where acos loses digits.
  for (double angle : {0.0, 1e-9, 1e-4, 0.3, std::numbers::pi / 4, 1.5, 2.5, std::numbers::pi - 1e-7, std::numbers::pi})
  {
    const V3 a(1, 0, 0);
    const V3 b(std::cos(angle) * 5, std::sin(angle) * 5, 0);
    EXPECT_NEAR(a.angle(b), angle, 1e-15 * std::max(1.0, angle)) << angle;
  }
  EXPECT_EQ(V3().angle(V3(1, 0, 0)), 0.0);
}

TEST(IsEqualTest, RelativeToTheSecondValue)
{
  EXPECT_TRUE(isEqual(1.0 + 1e-13, 1.0));
  EXPECT_FALSE(isEqual(1.0 + 1e-11, 1.0));
  EXPECT_TRUE(isEqual(1e6 + 1e-7, 1e6));
  EXPECT_TRUE(isEqual(1e-51, 0.0));
  EXPECT_FALSE(isEqual(1e-49, 0.0));
  EXPECT_FALSE(isEqual(0.0, 1e-60));
  EXPECT_TRUE(isEqual(1.05, 1.0, 0.1));
  EXPECT_TRUE(V3(1, 0, 2).isEqual(V3(1 + 1e-14, 0, 2)));
  EXPECT_FALSE(V3(1, 1e-40, 2).isEqual(V3(1, 0, 2)));
}

TEST(BaPointTest, PointArithmeticGivesVectorsAndKeepsLayout)
{
  const BaPoint3d<double> p(1, 2, 3, 7);
  const BaPoint3d<double> q(V3(0, 2, 4), 8);
  EXPECT_EQ(p - q, V3(1, 0, -1));
  EXPECT_EQ(q.getIndex(), 8);
  static_assert(sizeof(BaVec3d<double>) == 24);
  static_assert(sizeof(BaVec2d<double>) == 16);
}

TEST(BaMatrix4x4Test, RowByRowProduct)
{
  BaMatrix4x4<double> a = BaMatrix4x4<double>::identity();
  a(0, 3) = 5; // translation in x
  BaMatrix4x4<double> b = BaMatrix4x4<double>::identity();
  b(0, 0) = 2;
  const BaMatrix4x4<double> ab = a * b;
  EXPECT_EQ(ab.m[0], 2.0);
  EXPECT_EQ(ab.m[3], 5.0);
  EXPECT_EQ((b * a).m[3], 10.0);
  EXPECT_EQ(a * BaMatrix4x4<double>::identity(), a);
}
