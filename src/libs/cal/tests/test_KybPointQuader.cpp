#include "KybPointQuader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Kyb::BaVec3d;

struct Element
{
  BaVec3d<double> position;
};

struct ElementAccess
{
  static BaVec3d<double> position(const Element& element) { return element.position; }
};

using Grid = Kyb::PointQuader<Element, ElementAccess>;

void fill(Grid& grid, std::vector<Element>& elements, double cellSize)
{
  BaVec3d<double> min, max;
  ASSERT_TRUE(Grid::computeBox(elements.begin(), elements.end(), min, max));
  grid.reset(cellSize, min, max);
  grid.insert(elements.begin(), elements.end());
}

TEST(PointQuader, ComputeBoxOfEmptyRangeLeavesCornersAlone)
{
  std::vector<Element> none;
  BaVec3d<double> min{1, 2, 3}, max{4, 5, 6};
  EXPECT_FALSE(Grid::computeBox(none.begin(), none.end(), min, max));
  EXPECT_EQ(min, (BaVec3d<double>{1, 2, 3}));
  EXPECT_EQ(max, (BaVec3d<double>{4, 5, 6}));

  std::vector<Element> some{{{1, -2, 3}}, {{-4, 5, 0}}, {{2, 0, -7}}};
  ASSERT_TRUE(Grid::computeBox(some.begin(), some.end(), min, max));
  EXPECT_EQ(min, (BaVec3d<double>{-4, -2, -7}));
  EXPECT_EQ(max, (BaVec3d<double>{2, 5, 3}));
}

TEST(PointQuader, LargeBoxEnlargesCellsUntilFewEnough)
{
  Grid grid;
  grid.reset(1.0, {0, 0, 0}, {1000, 1000, 1000});
  double expected = 1.0;
  for (int i = 0; i < 19; ++i)
    expected *= 1.1;
  EXPECT_DOUBLE_EQ(grid.getCellSize(), expected);
  EXPECT_EQ(grid.getNX(), 164);
  EXPECT_EQ(grid.getNY(), 164);
  EXPECT_EQ(grid.getNZ(), 164);
  EXPECT_EQ(grid.numberOfCells(), 4410944u);
}

TEST(PointQuader, CallersCellSizeStaysWhenCellsAreFew)
{
  Grid grid;
  grid.reset(2.0, {0, 0, 0}, {10, 4, 1});
  EXPECT_EQ(grid.getCellSize(), 2.0);
  EXPECT_EQ(grid.getNX(), 6);
  EXPECT_EQ(grid.getNY(), 3);
  EXPECT_EQ(grid.getNZ(), 1);
  EXPECT_EQ(grid.getCellIndex({0, 0, 0}), 0);
  // The max corner falls into the last cell of each axis.
  EXPECT_EQ(grid.getCellIndex({10, 4, 1}), (5 * 3 + 2) * 1 + 0);
  EXPECT_EQ(grid.getCellIndex({12.5, 0, 0}), -1);
  EXPECT_EQ(grid.getCellIndex({0, -2.5, 0}), -1);
}

TEST(PointQuader, ElementsOfOneCellComeNewestFirstAtEqualDistance)
{
  std::vector<Element> elements{{{1, 1, 1}}, {{1, 1, 1}}, {{9, 9, 9}}};
  Grid grid;
  fill(grid, elements, 2.0);
  EXPECT_EQ(grid.findNeighbours({1, 1, 1}, 1.0), (std::vector<int>{1, 0}));
  EXPECT_EQ(grid.getItem(1), &elements[1]);
}

TEST(PointQuader, NeighboursAreStrictlyInsideTheRadiusNearestFirst)
{
  std::vector<Element> elements{{{0, 0, 0}}, {{2, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1.5}}, {{5, 5, 5}}};
  Grid grid;
  fill(grid, elements, 1.0);
  // (2, 0, 0) lies exactly on the radius and is left out.
  EXPECT_EQ(grid.findNeighbours({0, 0, 0}, 2.0), (std::vector<int>{0, 2, 3}));
}

TEST(PointQuader, QueriesAgreeWithBruteForce)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
  std::vector<Element> elements(500);
  for (Element& e : elements)
    e.position = {coordinate(random), coordinate(random), coordinate(random) * 0.1};
  Grid grid;
  fill(grid, elements, 6.0);
  for (int q = 0; q < 100; ++q)
  {
    // Some query points lie outside the box.
    const BaVec3d<double> p{coordinate(random) * 1.3, coordinate(random) * 1.3, coordinate(random) * 0.2};
    const double radius = 2.0 + q % 9;
    std::vector<std::pair<double, int>> expected;
    for (int i = 0; i < static_cast<int>(elements.size()); ++i)
    {
      const double d2 = (elements[static_cast<size_t>(i)].position - p).lengthSquared();
      if (d2 < radius * radius)
        expected.emplace_back(d2, i);
    }
    std::sort(expected.begin(), expected.end());
    const std::vector<int> found = grid.findNeighbours(p, radius);
    ASSERT_EQ(found.size(), expected.size());
    for (size_t i = 0; i < found.size(); ++i)
      EXPECT_EQ(found[i], expected[i].second);
  }
}

TEST(PointQuader, SphereOutsideTheBoxIsClampedOrEmpty)
{
  std::vector<Element> elements{{{0, 0, 0}}, {{10, 10, 10}}};
  Grid grid;
  fill(grid, elements, 1.0);
  int ixMin, iyMin, izMin, ixMax, iyMax, izMax;
  grid.getCellRange({-3, 5, 5}, 4.0, ixMin, iyMin, izMin, ixMax, iyMax, izMax);
  EXPECT_EQ(ixMin, 0);
  EXPECT_EQ(ixMax, 1);
  EXPECT_EQ(izMin, 1);
  EXPECT_EQ(izMax, 9);
  grid.getCellRange({1e300, 5, 5}, 1.0, ixMin, iyMin, izMin, ixMax, iyMax, izMax);
  EXPECT_GT(ixMin, ixMax);
  grid.getCellRange({-1e300, 5, 5}, 1.0, ixMin, iyMin, izMin, ixMax, iyMax, izMax);
  EXPECT_GT(ixMin, ixMax);
  EXPECT_TRUE(grid.findNeighbours({40, 40, 40}, 5.0).empty());
  EXPECT_EQ(grid.findNeighbours({11, 11, 11}, 2.0), (std::vector<int>{1}));
}

TEST(PointQuader, ElementOutsideTheBoxIsFoundByQueriesReachingTheBox)
{
  std::vector<Element> inside{{{0, 0, 0}}, {{10, 10, 10}}};
  std::vector<Element> outside{{{14, 5, 5}}};
  Grid grid;
  fill(grid, inside, 1.0);
  grid.insert(outside.begin(), outside.end());
  EXPECT_EQ(grid.findNeighbours({11.5, 5, 5}, 3.0), (std::vector<int>{2}));
}

TEST(PointQuader, ResetStartsOver)
{
  std::vector<Element> elements{{{0, 0, 0}}, {{1, 1, 1}}};
  Grid grid;
  fill(grid, elements, 0.5);
  grid.reset(0.5, {0, 0, 0}, {1, 1, 1});
  EXPECT_EQ(grid.numberOfItems(), 0u);
  EXPECT_TRUE(grid.findNeighbours({0, 0, 0}, 1.0).empty());
}

TEST(PointQuaderDeathTest, DegenerateBoxOrCellSizeIsAProgrammingError)
{
  Grid grid;
  EXPECT_DEATH(grid.reset(1.0, {1, 1, 1}, {1, 1, 1}), "Internal program error: Box ist zu klein");
  EXPECT_DEATH(grid.init(1.0), "Internal program error: Box ist zu klein");
  EXPECT_DEATH(grid.reset(1e-12, {0, 0, 0}, {100, 0, 0}), "Internal program error: length ist zu klein");
}
} // namespace
