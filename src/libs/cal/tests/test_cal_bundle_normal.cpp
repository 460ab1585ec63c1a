#include "cal_bundle_normal.h"

#include "adj_manage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using Kyb::Cal::BundleNS::NormalEquation;
using Kyb::Cal::BundleNS::SparseRow;

namespace
{
struct Observation
{
  SparseRow row;
  double l;
  double w;
};

// A small block in the bundle's layout: point columns first, then six per
// image, then camera parameters. Every point is seen by every image; the two
// last points are tied by a distance-like row, so they stay in the reduced
// system.
struct Block
{
  static constexpr unsigned int POINTS = 6;
  static constexpr unsigned int IMAGES = 4;
  static constexpr unsigned int CAMERA = 3;
  static constexpr unsigned int N = 3 * POINTS + 6 * IMAGES + CAMERA;

  std::vector<Observation> rows;
  std::vector<bool> kept = std::vector<bool>(POINTS, false);

  explicit Block(bool couplePoints)
  {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (unsigned int p = 0; p < POINTS; ++p)
      for (unsigned int i = 0; i < IMAGES; ++i)
        for (unsigned int axis = 0; axis < 2; ++axis)
        {
          Observation o{{}, value(random), 0.5 + 0.25 * axis};
          for (unsigned int t = 0; t < 3; ++t)
            o.row.add(int(3 * p + t), value(random));
          for (unsigned int t = 0; t < 6; ++t)
            o.row.add(int(3 * POINTS + 6 * i + t), value(random));
          for (unsigned int t = 0; t < CAMERA; ++t)
            o.row.add(int(3 * POINTS + 6 * IMAGES + t), value(random));
          rows.push_back(o);
        }
    if (couplePoints)
    {
      Observation o{{}, 0.3, 2.0};
      for (unsigned int t = 0; t < 3; ++t)
      {
        o.row.add(int(3 * (POINTS - 2) + t), value(random));
        o.row.add(int(3 * (POINTS - 1) + t), value(random));
      }
      rows.push_back(o);
      kept[POINTS - 2] = kept[POINTS - 1] = true;
    }
    // A datum: fix the first image and the scale by weighted observations.
    for (unsigned int t = 0; t < 6; ++t)
    {
      Observation o{{}, 0.01 * t, 100.0};
      o.row.add(int(3 * POINTS + t), 1.0);
      rows.push_back(o);
    }
  }
};

void feed(NormalEquation& equation, const Block& block)
{
  for (const Observation& o : block.rows)
    equation.setRow(o.row, o.l, o.w);
}

void feed(Kyb::ADJ::Equation& equation, const Block& block)
{
  for (const Observation& o : block.rows)
    equation.setRow(o.row.dense(Block::N), o.l, o.w);
}
} // namespace

class CalBundleNormal : public testing::TestWithParam<bool>
{};

// The block-sparse elimination must give the dense least-squares solution and
// the same standard deviations as the general equation class.
TEST_P(CalBundleNormal, AgreesWithTheGeneralEquation)
{
  const Block block(GetParam());
  const auto m = static_cast<unsigned int>(block.rows.size());
  NormalEquation sparse(Block::N, m, Block::POINTS, block.kept);
  Kyb::ADJ::Equation dense(Block::N, m);
  for (int iteration = 0; iteration < 2; ++iteration) // the second system reuses the structure
  {
    feed(sparse, block);
    feed(dense, block);
    ASSERT_TRUE(sparse.solve());
    ASSERT_TRUE(dense.solve());
    for (unsigned int i = 0; i < Block::N; ++i)
      EXPECT_NEAR(sparse.getXValue(i), dense.getXValue(i), 1e-9 * (1.0 + std::fabs(dense.getXValue(i)))) << i;
  }
  for (const Observation& o : block.rows)
  {
    sparse.setRowErrors(o.row, o.l);
    dense.setRowErrors(o.row.dense(Block::N), o.l);
  }
  ASSERT_TRUE(sparse.solveErrors());
  ASSERT_TRUE(dense.solveErrors());
  for (unsigned int i = 0; i < Block::N; ++i)
    EXPECT_NEAR(sparse.getXError(i), dense.getXError(i), 1e-9 * (1.0 + dense.getXError(i))) << i;
}

INSTANTIATE_TEST_SUITE_P(PointsCoupledOrNot, CalBundleNormal, testing::Bool());

TEST(CalBundleNormal, ResultDoesNotDependOnTheNumberOfThreads)
{
  const Block block(true);
  const auto m = static_cast<unsigned int>(block.rows.size());
  std::vector<double> results[2];
  for (unsigned int run = 0; run < 2; ++run)
  {
    NormalEquation equation(Block::N, m, Block::POINTS, block.kept);
    equation.setThreads(run == 0 ? 1 : 5);
    feed(equation, block);
    ASSERT_TRUE(equation.solve());
    for (const Observation& o : block.rows)
      equation.setRowErrors(o.row, o.l);
    ASSERT_TRUE(equation.solveErrors());
    for (unsigned int i = 0; i < Block::N; ++i)
    {
      results[run].push_back(equation.getXValue(i));
      results[run].push_back(equation.getXError(i));
    }
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(CalBundleNormal, UnknownWithoutObservationMakesTheSolutionFail)
{
  // Unknown 4 (a point coordinate) and unknown 7 (a reduced one) in turn.
  for (const int unused : {4, 7})
  {
    NormalEquation equation(8, 8, 2, {false, false});
    for (int c = 0; c < 8; ++c)
    {
      SparseRow row;
      if (c != unused)
        row.add(c, 1.0);
      equation.setRow(row, 1.0, 1.0);
    }
    EXPECT_FALSE(equation.solve()) << unused;
  }
}

TEST(CalBundleNormalDeathTest, RowsBeyondTheCountAndCoupledEliminatedPointsAreProgrammingErrors)
{
  SparseRow row;
  row.add(0, 1.0);
  row.add(3, 1.0);
  NormalEquation coupled(6, 2, 2, {false, false});
  EXPECT_DEATH(coupled.setRow(row, 0.0, 1.0), "Internal program error: a row couples two eliminated object points");

  SparseRow single;
  single.add(0, 1.0);
  NormalEquation full(3, 1, 1, {false});
  full.setRow(single, 0.0, 1.0);
  EXPECT_DEATH(full.setRow(single, 0.0, 1.0), "Internal program error: This row does not exist!");
}
