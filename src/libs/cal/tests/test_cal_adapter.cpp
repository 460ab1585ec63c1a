#include "KybCalibration.h"

#include <gtest/gtest.h>

using Kyb::BaPoint3d;
using Kyb::BaVec3d;
using Kyb::Cal::Adapter;
using V = BaVec3d<double>;

namespace
{
void expectNear(const V& actual, const V& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}
} // namespace

TEST(CalAdapter, TwoMarkAdapterPlacesResultAlongTheMarks)
{
  const Adapter adapter(Adapter::POINTS_2, 1, 2, 9, {0, 0, 0}, {10, 0, 0}, {15, 0, 0}, 0.0);
  EXPECT_DOUBLE_EQ(adapter.getParameters()[0], 1.5);
  const BaPoint3d<double> result = adapter.computePoint({1, 1, 1}, {1, 1, 11});
  expectNear(result, {1, 1, 16});
  EXPECT_EQ(result.index, 9);
}

TEST(CalAdapter, FirstAxisWithDifferenceDecides)
{
  // P1 - P0 = (0, 0, 4), R - P0 = (7, 9, 2): only z differs.
  const Adapter adapter(Adapter::POINTS_2, 1, 2, 9, {1, 1, 1}, {1, 1, 5}, {8, 10, 3}, 0.0);
  EXPECT_DOUBLE_EQ(adapter.getParameters()[0], 0.5);
}

TEST(CalAdapter, PlaneAdapterSolvesInTheMarkFrame)
{
  const Adapter adapter(Adapter::PLANE, 1, 2, 3, 9, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 3, 4}, 0.0);
  expectNear({adapter.getParameters()[0], adapter.getParameters()[1], adapter.getParameters()[2]}, {2, 3, 4});
  const BaPoint3d<double> result = adapter.computePoint({10, 0, 0}, {11, 0, 0}, {10, 1, 0});
  expectNear(result, {12, 3, 4});
  EXPECT_EQ(result.index, 9);

  // A rotated and scaled frame: the normal is not normalised in either frame.
  const Adapter tilted(Adapter::PLANE, 1, 2, 3, 9, {1, 2, 3}, {3, 2, 3}, {1, 2, 5}, {2, 0, 4}, 0.0);
  const BaPoint3d<double> moved = tilted.computePoint({1, 2, 3}, {3, 2, 3}, {1, 2, 5});
  expectNear(moved, {2, 0, 4});
}

TEST(CalAdapter, DegenerateGeometryGivesTheFirstMark)
{
  const Adapter collinear(Adapter::PLANE, 1, 2, 3, 9, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 3, 4}, 0.0);
  expectNear({collinear.getParameters()[0], collinear.getParameters()[1], collinear.getParameters()[2]}, {0, 0, 0});
  const BaPoint3d<double> result = collinear.computePoint({5, 6, 7}, {8, 8, 8}, {9, 9, 9});
  expectNear(result, {5, 6, 7});
  EXPECT_EQ(result.index, 9);

  const Adapter coincident(Adapter::POINTS_2, 1, 2, 9, {1, 1, 1}, {1, 1, 1}, {3, 3, 3}, 0.0);
  EXPECT_EQ(coincident.getParameters()[0], 0.0);
}

TEST(CalAdapter, LineTypeWithThreeMarksUsesTheFirstTwo)
{
  const Adapter adapter(Adapter::POINTS_3_LINE, 1, 2, 3, 9, {0, 0, 0}, {0, 2, 0}, {5, 5, 5}, {0, 1, 0}, 0.0);
  expectNear(adapter.computePoint({0, 0, 0}, {4, 0, 0}, {100, 100, 100}), {2, 0, 0});
  expectNear(adapter.computePoint({0, 0, 0}, {4, 0, 0}), {2, 0, 0});
}

TEST(CalAdapter, SetParameterRecomputes)
{
  Adapter adapter(Adapter::POINTS_2, 1, 2, 9, {0, 0, 0}, {10, 0, 0}, {15, 0, 0}, 7.0);
  adapter.setParameter(Adapter::POINTS_2, {0, 0, 0}, {4, 0, 0}, {1, 0, 0});
  EXPECT_DOUBLE_EQ(adapter.getParameters()[0], 0.25);
  adapter.setParameter(Adapter::PLANE, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 3, 4});
  EXPECT_EQ(adapter.getType(), Adapter::PLANE);
  EXPECT_DOUBLE_EQ(adapter.getParameters()[2], 4.0);
  EXPECT_EQ(adapter.value, 7.0);
  EXPECT_EQ(adapter.resultId, 9);
}

TEST(CalAdapter, CopiesTakeValuesAndGetTheirOwnCreationNumber)
{
  Adapter original(Adapter::PLANE, 1, 2, 3, 9, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 3, 4}, 5.0);
  original.first = true;
  const Adapter copy(original);
  EXPECT_TRUE(copy.first);
  EXPECT_EQ(copy.value, 5.0);
  EXPECT_EQ(copy.getParameters()[1], 3.0);
  EXPECT_EQ(copy.getCalibration(), nullptr);
  EXPECT_GT(copy.getCreationSequence(), original.getCreationSequence());

  Adapter target(Adapter::POINTS_2, 4, 5, 6, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0);
  const auto sequence = target.getCreationSequence();
  target = original;
  EXPECT_EQ(target.getType(), Adapter::PLANE);
  EXPECT_EQ(target.pointIds[2], 3);
  EXPECT_EQ(target.getCreationSequence(), sequence);
}

TEST(CalAdapterDeathTest, WrongNumberOfMarksIsAProgrammingError)
{
  EXPECT_DEATH(Adapter(Adapter::PLANE, 1, 2, 9, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0),
               "Internal program error: Used 2-Point-Adapter initialisation with 3-Point-Adapter type");
  Adapter plane(Adapter::PLANE, 1, 2, 3, 9, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 3, 4}, 0.0);
  EXPECT_DEATH(plane.setParameter(Adapter::POINTS_3_LINE, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}),
               "Internal program error: Used 2-Point-Adapter setParameter with 3-Point-Adapter type");
  EXPECT_DEATH(plane.computePoint({0, 0, 0}, {1, 0, 0}),
               "Internal program error: This adapter is of type PLANE. Use computePoint with 3 Points instead");
  const Adapter line(Adapter::POINTS_2, 1, 2, 9, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0.0);
  EXPECT_DEATH(line.computePoint({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
               "Internal program error: This adapter is of type POINTS_2. Use computePoint with 2 Points instead");
}
