#include "KybEquation.h"

#include <gtest/gtest.h>

#include <cmath>

using Kyb::ADJ::NO_ENTRY;
using Kyb::EQN::EquationAdjustTemplate;

// Plane z = c0 + c1·x + c2·y through exact points: least squares recovers it.
TEST(EquationAdjustTemplateTest, RecoversExactPlane)
{
  EquationAdjustTemplate<3> equation;
  for (int x = -2; x <= 2; ++x)
    for (int y = 0; y <= 3; ++y)
    {
      const double row[3] = {1.0, double(x), double(y)};
      equation.setObservation(row, 0.5 - 1.25 * x + 3.0 * y);
    }
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), 0.5, 1e-12);
  EXPECT_NEAR(equation.getXValue(1), -1.25, 1e-12);
  EXPECT_NEAR(equation.getXValue(2), 3.0, 1e-12);
}

// The mean of noisy observations is the closed-form least-squares answer
// of a single unknown; weights turn it into the weighted mean.
TEST(EquationAdjustTemplateTest, WeightedMeanOfOneUnknown)
{
  EquationAdjustTemplate<1> equation;
  const double one[1] = {1.0};
  equation.setObservation(one, 1.0, 1.0);
  equation.setObservation(one, 4.0, 2.0);
  equation.setObservation(one, 10.0, 0.5);
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), (1.0 + 8.0 + 5.0) / 3.5, 1e-14);
}

// Line fit y = c0 + c1·x with residuals: closed form from the 2x2 normal
// equations, embedded as the first two of four unknowns whose others are
// absent in half of the rows.
TEST(EquationAdjustTemplateTest, AbsentCoefficientsLeaveOtherUnknownsAlone)
{
  const double xs[] = {0, 1, 2, 3, 4};
  const double ys[] = {1.1, 2.9, 5.2, 6.8, 9.1};
  EquationAdjustTemplate<4> equation;
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 0; i < 5; ++i)
  {
    const double row[4] = {1.0, xs[i], NO_ENTRY, NO_ENTRY};
    equation.setObservation(row, ys[i], 1.0);
    sx += xs[i];
    sy += ys[i];
    sxx += xs[i] * xs[i];
    sxy += xs[i] * ys[i];
  }
  // Unknowns 2 and 3 are observed directly, and only in their own rows.
  const double row2[4] = {NO_ENTRY, NO_ENTRY, 2.0, NO_ENTRY};
  const double row3[4] = {NO_ENTRY, NO_ENTRY, NO_ENTRY, 1.0};
  equation.setObservation(row2, 4.0, 0.5);
  equation.setObservation(row3, -7.0, 3.0);
  ASSERT_TRUE(equation.solve());
  const double det = 5 * sxx - sx * sx;
  EXPECT_NEAR(equation.getXValue(0), (sxx * sy - sx * sxy) / det, 1e-12);
  EXPECT_NEAR(equation.getXValue(1), (5 * sxy - sx * sy) / det, 1e-12);
  EXPECT_NEAR(equation.getXValue(2), 2.0, 1e-12);
  EXPECT_NEAR(equation.getXValue(3), -7.0, 1e-12);
}

TEST(EquationAdjustTemplateTest, SolveNeedsNewObservations)
{
  EquationAdjustTemplate<3> equation;
  EXPECT_FALSE(equation.solve());
  for (int i = 0; i < 3; ++i)
  {
    double row[3] = {0, 0, 0};
    row[i] = 1.0;
    equation.setObservation(row, i + 1.0);
  }
  EXPECT_TRUE(equation.solve());
  EXPECT_FALSE(equation.solve());
  EXPECT_DOUBLE_EQ(equation.getXValue(2), 3.0);
}

// Never observed unknown: its normal row is zero, which is a failure.
TEST(EquationAdjustTemplateTest, UnobservedUnknownFails)
{
  EquationAdjustTemplate<3> equation;
  const double row[3] = {1.0, 2.0, 0.0};
  equation.setObservation(row, 1.0);
  equation.setObservation(row, 1.0);
  EXPECT_FALSE(equation.solve());
}

// Multiples of one row: rank deficient but no zero row; the vanishing pivot is
// clamped, so solve succeeds and the solution still satisfies the data.
TEST(EquationAdjustTemplateTest, RankDeficientDataSolvesWithClampedPivot)
{
  EquationAdjustTemplate<3> equation;
  for (int k = 1; k <= 4; ++k)
  {
    const double row[3] = {1.0 * k, 2.0 * k, 3.0 * k};
    equation.setObservation(row, 6.0 * k);
  }
  ASSERT_TRUE(equation.solve());
  const double combined = equation.getXValue(0) + 2 * equation.getXValue(1) + 3 * equation.getXValue(2);
  EXPECT_NEAR(combined, 6.0, 1e-3);
}

// The first observation after a solve starts new normal equations.
TEST(EquationAdjustTemplateTest, ReuseStartsFromEmptySystem)
{
  EquationAdjustTemplate<6> equation;
  double expected[6];
  for (int pass = 0; pass < 2; ++pass)
  {
    for (int k = 0; k < 20; ++k)
    {
      const double x = k * 0.37 - 2, y = std::sin(k * 1.3);
      const double row[6] = {x * x, y * y, x * y, x, y, 1.0};
      const double z = 0.5 * x * x - 0.25 * y * y + 0.1 * x * y + 2 * x - 3 * y + 7;
      equation.setObservation(row, pass == 0 ? z : z + 1.0);
    }
    ASSERT_TRUE(equation.solve());
    if (pass == 0)
      for (unsigned i = 0; i < 6; ++i)
        expected[i] = equation.getXValue(i);
  }
  EXPECT_NEAR(expected[0], 0.5, 1e-9);
  EXPECT_NEAR(expected[5], 7.0, 1e-9);
  // Second pass only raised every observation by 1: only the constant moves.
  for (unsigned i = 0; i < 5; ++i)
    EXPECT_NEAR(equation.getXValue(i), expected[i], 1e-9);
  EXPECT_NEAR(equation.getXValue(5), 8.0, 1e-9);
}

TEST(EquationAdjustTemplateDeathTest, IndexOutOfRange)
{
  EquationAdjustTemplate<6> equation;
  EXPECT_DEATH(equation.getXValue(6), "Internal program error: Invalid index");
}
