#include "eqn_manage.h"

#include "KybEquation.h"

#include <gtest/gtest.h>

#include <cmath>

using Kyb::StorageMatrix;
using Kyb::ADJ::NO_ENTRY;
using Kyb::EQN::Equation;
using Kyb::EQN::EquationAdjust;

namespace
{

void fill2x2(Equation& equation, double a, double b, double c, double d, double r0, double r1)
{
  equation.setRow(0, {a, b}, r0);
  equation.setRow(1, {c, d}, r1);
}

} // namespace

TEST(EquationTest, ZeroLeadingElementExchangesRows)
{
  Equation equation(2);
  fill2x2(equation, 0, 1, 1, 0, 2, 3);
  ASSERT_TRUE(equation.solve());
  EXPECT_DOUBLE_EQ(equation.getXValue(0), 3.0);
  EXPECT_DOUBLE_EQ(equation.getXValue(1), 2.0);
}

TEST(EquationTest, ZeroRowFailsWithoutTouchingRightSide)
{
  Equation equation(2);
  fill2x2(equation, 1, 2, 0, 0, 5, 7);
  EXPECT_FALSE(equation.solve());
  EXPECT_EQ(equation.getXValue(0), 5.0);
  EXPECT_EQ(equation.getXValue(1), 7.0);
}

// Singular rows (1, 1) twice: the unique solve fails, the plain one clamps
// the second pivot to 1e-12.
TEST(EquationTest, SingularSystemClampsPivotUnlessUnique)
{
  struct Case
  {
    double r1;
    double x0;
    double x1;
  };
  for (const Case& c : {Case{2.0, 2.0, 0.0}, Case{3.0, 1e12 + 3, -1e12}})
  {
    Equation unique(2);
    fill2x2(unique, 1, 1, 1, 1, 2, c.r1);
    EXPECT_FALSE(unique.solveUnique());

    Equation plain(2);
    fill2x2(plain, 1, 1, 1, 1, 2, c.r1);
    ASSERT_TRUE(plain.solve());
    EXPECT_NEAR(plain.getXValue(0), c.x0, 1e-3);
    EXPECT_NEAR(plain.getXValue(1), c.x1, 1e-3);
  }
}

// Known inverse of a 3x3 matrix with integer entries (determinant 1).
TEST(EquationTest, ComputeInverseMatchesKnownInverse)
{
  const double a[3][3] = {{2, 3, 1}, {1, 2, 1}, {1, 1, 1}};
  const double expected[3][3] = {{1, -2, 1}, {0, 1, -1}, {-1, 1, 1}};
  StorageMatrix<double> matrix(3, 3), inverse(3, 3);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
      matrix(r, c) = a[r][c];
  ASSERT_TRUE(Equation::computeInverse(matrix, inverse));
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c)
    {
      EXPECT_NEAR(inverse(r, c), expected[r][c], 1e-14);
      EXPECT_EQ(matrix(r, c), a[r][c]); // the argument stays as it was
    }
}

TEST(EquationTest, ComputeInverseOfSingularMatrixLeavesTargetUnchanged)
{
  StorageMatrix<double> matrix(2, 2), inverse(2, 2);
  matrix(0, 0) = matrix(0, 1) = matrix(1, 0) = matrix(1, 1) = 1.0;
  inverse(0, 0) = inverse(0, 1) = inverse(1, 0) = inverse(1, 1) = 42.0;
  EXPECT_FALSE(Equation::computeInverse(matrix, inverse));
  EXPECT_EQ(inverse(1, 1), 42.0);
}

TEST(EquationDeathTest, MisuseIsFatal)
{
  StorageMatrix<double> matrix(3, 3), inverse(2, 2);
  EXPECT_DEATH(Equation::computeInverse(matrix, inverse), "Internal program error: Matrix has not the correct size!");
  Equation equation(2);
  EXPECT_DEATH(equation.setRow(2, {1, 2}, 0), "Internal program error: Invalid row number");
  EXPECT_DEATH(equation.getXValue(2), "Internal program error: Invalid index");
  EquationAdjust adjust(2);
  EXPECT_DEATH(adjust.getXValue(5), "Internal program error: Invalid index");
}

TEST(EquationAdjustTest, LineThroughThreePointsIsExact)
{
  EquationAdjust equation(2);
  for (double x : {0.0, 1.0, 2.0})
    equation.setObservation(std::vector<double>{1.0, x}, 1.0 + 2.0 * x);
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), 1.0, 1e-14);
  EXPECT_NEAR(equation.getXValue(1), 2.0, 1e-14);
}

TEST(EquationAdjustTest, SolveNeedsNewObservations)
{
  EquationAdjust equation(1);
  EXPECT_FALSE(equation.solve());
  double one = 1.0;
  equation.setObservation(&one, 4.0);
  EXPECT_TRUE(equation.solve());
  EXPECT_FALSE(equation.solve());
}

// A solve ends the iteration: the next observations form a new system.
TEST(EquationAdjustTest, ObservationsAfterSolveStartNewSystem)
{
  EquationAdjust equation(1);
  double one = 1.0;
  equation.setObservation(&one, 100.0);
  ASSERT_TRUE(equation.solve());
  equation.setObservation(&one, 1.0);
  equation.setObservation(&one, 2.0);
  ASSERT_TRUE(equation.solve());
  EXPECT_DOUBLE_EQ(equation.getXValue(0), 1.5);
}

// Weighted mean with absent coefficients: the unknowns are independent.
TEST(EquationAdjustTest, WeightedRowsWithAbsentCoefficients)
{
  EquationAdjust equation(3);
  equation.setObservation({NO_ENTRY, 2.0, NO_ENTRY}, 4.0, 0.5); // x1 = 2
  equation.setObservation({NO_ENTRY, 1.0, NO_ENTRY}, 5.0, 1.5); // x1 = 5
  equation.setObservation({1.0, NO_ENTRY, NO_ENTRY}, -1.0, 1.0);
  equation.setObservation({NO_ENTRY, NO_ENTRY, 4.0}, 2.0, 1.0);
  equation.setObservation({NO_ENTRY, NO_ENTRY, NO_ENTRY}, 99.0, 1.0); // adds nothing
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), -1.0, 1e-14);
  // Weighted: (0.5·4·2 + 1.5·5) / (0.5·4 + 1.5) = 11.5 / 3.5
  EXPECT_NEAR(equation.getXValue(1), 11.5 / 3.5, 1e-14);
  EXPECT_NEAR(equation.getXValue(2), 0.5, 1e-14);
}

// Standard deviations of a line fit against the closed form
// sigma² = s0² · diag((AᵀA)⁻¹).
TEST(EquationAdjustTest, SolveErrorGivesStandardDeviations)
{
  const double xs[] = {0, 1, 2, 3};
  const double ys[] = {1.0, 3.1, 4.9, 7.2};
  const double c0 = 0.97, c1 = 2.04; // least-squares line of these points
  EquationAdjust equation(2);
  double sumOfSquares = 0, sx = 0, sxx = 0;
  for (int i = 0; i < 4; ++i)
  {
    equation.setObservation(std::vector<double>{1.0, xs[i]}, ys[i]);
    const double v = c0 + c1 * xs[i] - ys[i];
    sumOfSquares += v * v;
    sx += xs[i];
    sxx += xs[i] * xs[i];
  }
  ASSERT_TRUE(equation.solveError(sumOfSquares, 4));
  const double s0squared = sumOfSquares / 2, det = 4 * sxx - sx * sx;
  EXPECT_NEAR(equation.getXValue(0), std::sqrt(s0squared * sxx / det), 1e-13);
  EXPECT_NEAR(equation.getXValue(1), std::sqrt(s0squared * 4 / det), 1e-13);
}

// Without redundancy there is no variance estimate (the unsigned difference
// would wrap or divide by zero).
TEST(EquationAdjustTest, SolveErrorNeedsRedundancy)
{
  for (unsigned observations : {1u, 2u})
  {
    EquationAdjust equation(2);
    equation.setObservation(std::vector<double>{1.0, 0.0}, 1.0);
    equation.setObservation(std::vector<double>{1.0, 1.0}, 2.0);
    EXPECT_FALSE(equation.solveError(1.0, observations));
  }
}
