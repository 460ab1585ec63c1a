#include "adj_imp_cramer.h"

#include "KybEquation.h"

#include "dump_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kyb::ADJ::EquationCramerImp;
using Kyb::ADJ::NO_ENTRY;

namespace
{

using Rows = std::vector<std::vector<double>>;

void enter(EquationCramerImp& equation, const Rows& rows, const std::vector<double>& l)
{
  for (std::size_t k = 0; k < rows.size(); ++k)
    equation.setRow(rows[k], l[k], 1.0);
}

void enterErrors(EquationCramerImp& equation, const Rows& rows, const std::vector<double>& l)
{
  for (std::size_t k = 0; k < rows.size(); ++k)
    equation.setRowErrors(rows[k], l[k]);
}

} // namespace

// Line through (0,1), (1,3), (2,6): closed-form least squares x = (5/6, 5/2),
// residuals (-1/6, 1/3, -1/6), s0² = 1/6, Qxx = [[5/6, -1/2], [-1/2, 1/2]].
TEST(EquationCramerImpTest, LineFitWithErrors)
{
  const Rows rows = {{1, 0}, {1, 1}, {1, 2}};
  const std::vector<double> l = {1, 3, 6};
  EquationCramerImp equation(2, 3);
  enter(equation, rows, l);
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), 5.0 / 6, 1e-14);
  EXPECT_NEAR(equation.getXValue(1), 2.5, 1e-14);
  enterErrors(equation, rows, l);
  ASSERT_TRUE(equation.solveErrors());
  EXPECT_NEAR(equation.getStdDeviation(), std::sqrt(1.0 / 6), 1e-14);
  EXPECT_NEAR(equation.getXError(0), std::sqrt(1.0 / 6 * 5.0 / 6), 1e-14);
  EXPECT_NEAR(equation.getXError(1), std::sqrt(1.0 / 6 * 0.5), 1e-14);
}

// Random well-conditioned systems of every size against the LU solver of
// the same normal equations, built independently here.
TEST(EquationCramerImpTest, MatchesGeneralSolverForEverySize)
{
  for (unsigned n = 1; n <= 4; ++n)
  {
    EquationCramerImp equation(n, 12);
    std::vector<std::vector<double>> normal(n, std::vector<double>(n, 0.0));
    std::vector<double> rhs(n, 0.0);
    for (unsigned k = 0; k < 12; ++k)
    {
      std::vector<double> a(n);
      for (unsigned i = 0; i < n; ++i)
        a[i] = std::sin(1.7 * k + 2.3 * i + n) + (i == k % n ? 2.0 : 0.0);
      const double l = std::cos(0.9 * k), p = 1.0 + 0.1 * k;
      equation.setRow(a, l, p);
      for (unsigned i = 0; i < n; ++i)
      {
        for (unsigned j = 0; j < n; ++j)
          normal[i][j] += p * a[i] * a[j];
        rhs[i] += p * l * a[i];
      }
    }
    ASSERT_TRUE(equation.solve()) << n;
    // N·x must reproduce the right side.
    for (unsigned i = 0; i < n; ++i)
    {
      double sum = 0.0;
      for (unsigned j = 0; j < n; ++j)
        sum += normal[i][j] * equation.getXValue(j);
      EXPECT_NEAR(sum, rhs[i], 1e-12 * (1 + std::fabs(rhs[i]))) << n;
    }
  }
}

// Four unknowns, tridiagonal N = [[2,-1,0,0],[-1,2,-1,0],[0,-1,2,-1],[0,0,-1,2]]
// whose inverse diagonal is (4, 6, 6, 4)/5; b = N·(1, 2, 3, 4) = (0, 0, 0, 5).
TEST(EquationCramerImpTest, FourUnknownsTridiagonal)
{
  // Rows whose products sum to the tridiagonal matrix.
  const Rows rows = {{1, 0, 0, 0}, {1, -1, 0, 0}, {0, 1, -1, 0}, {0, 0, 1, -1}, {0, 0, 0, 1}};
  const std::vector<double> truth = {1, 2, 3, 4};
  EquationCramerImp equation(4, 5);
  for (const auto& row : rows)
  {
    double l = 0;
    for (int i = 0; i < 4; ++i)
      l += row[i] * truth[i];
    equation.setRow(row, l, 1.0);
  }
  ASSERT_TRUE(equation.solve());
  for (unsigned i = 0; i < 4; ++i)
    EXPECT_NEAR(equation.getXValue(i), truth[i], 1e-13);
  enterErrors(equation, rows, {1.0, -1.0, -1.0, -1.0, 4.0});
  ASSERT_TRUE(equation.solveErrors());
  // All residuals are zero: s0² = 0 and every error is zero.
  EXPECT_EQ(equation.getStdDeviation(), 0.0);
  EXPECT_EQ(equation.getXError(3), 0.0);
}

TEST(EquationCramerImpTest, AbsentCoefficientEqualsZero)
{
  EquationCramerImp withAbsent(2, 3), withZero(2, 3);
  enter(withAbsent, {{1, NO_ENTRY}, {NO_ENTRY, 1}, {1, 1}}, {2, 3, 5.5});
  enter(withZero, {{1, 0}, {0, 1}, {1, 1}}, {2, 3, 5.5});
  ASSERT_TRUE(withAbsent.solve());
  ASSERT_TRUE(withZero.solve());
  for (unsigned i = 0; i < 2; ++i)
    EXPECT_EQ(withAbsent.getXValue(i), withZero.getXValue(i));
}

// Singular normal matrices: identical rows, an untouched unknown, and a
// relative singularity that does not depend on the scale of the rows.
TEST(EquationCramerImpTest, SingularSystemsFail)
{
  struct Case
  {
    unsigned n;
    Rows rows;
  };
  const double e = 1e-7; // det(N) = e² while its terms are about 1
  const std::vector<Case> cases = {
      {2, {{1, 2}, {1, 2}, {2, 4}}},
      {2, {{1, 0}, {3, 0}}},
      {3, {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}},
      {4, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}}},
      {3, {{1, 0, 1}, {0, 1, 1}, {1, 1, 2 + e}}},
      {3, {{1e5, 0, 1e5}, {0, 1e5, 1e5}, {1e5, 1e5, 1e5 * (2 + e)}}},
  };
  for (const Case& c : cases)
  {
    EquationCramerImp equation(c.n, unsigned(c.rows.size()));
    enter(equation, c.rows, std::vector<double>(c.rows.size(), 1.0));
    EXPECT_FALSE(equation.solve()) << c.n;
    EXPECT_DEATH(equation.getXValue(0), "Internal program error: Equation is not solved!");
  }
}

TEST(EquationCramerImpTest, NextRowAfterSolveStartsNewSystem)
{
  EquationCramerImp equation(2, 2);
  enter(equation, {{1, 0}, {0, 1}}, {5, 6});
  ASSERT_TRUE(equation.solve());
  enter(equation, {{1, 0}, {0, 1}}, {1, 2}); // would overflow m without the reset
  ASSERT_TRUE(equation.solve());
  EXPECT_DOUBLE_EQ(equation.getXValue(0), 1.0);
  EXPECT_DOUBLE_EQ(equation.getXValue(1), 2.0);
}

// Residual slots that no row filled count as zero, and s0² is still divided
// by m - n of the constructor.
TEST(EquationCramerImpTest, VarianceCountsAllConstructorSlots)
{
  EquationCramerImp equation(1, 5);
  enter(equation, {{1}, {1}, {1}}, {1, 2, 6});
  ASSERT_TRUE(equation.solve());
  EXPECT_DOUBLE_EQ(equation.getXValue(0), 3.0);
  enterErrors(equation, {{1}, {1}, {1}}, {1, 2, 6});
  ASSERT_TRUE(equation.solveErrors());
  EXPECT_NEAR(equation.getStdDeviation(), std::sqrt((4.0 + 1.0 + 9.0) / 4), 1e-14);
  EXPECT_NEAR(equation.getXError(0), std::sqrt(14.0 / 4 / 3), 1e-14);
}

TEST(EquationCramerImpDeathTest, Misuse)
{
  EquationCramerImp equation(2, 2);
  EXPECT_DEATH(equation.getStdDeviation(), "Internal program error: Equation is not solved!");
  EXPECT_DEATH(equation.setRowErrors(std::vector<double>{1, 0}, 1.0), "Equation is not solved!\n");
  EXPECT_DEATH(equation.setRow(std::vector<double>{1, 0}, NO_ENTRY, 1.0), "Impossible value for elem");
  enter(equation, {{1, 0}, {0, 1}}, {1, 2});
  EXPECT_DEATH(equation.setRow(std::vector<double>{1, 1}, 1.0, 1.0), "This row does not exist!");
  ASSERT_TRUE(equation.solve());
  EXPECT_DEATH(equation.getXValue(2), "Position does not exist!");
}

TEST(EquationCramerImpTest, DumpsCountAndShowTheNormalEquations)
{
  DumpDirectory dir;
  EquationCramerImp equation(2, 3);
  equation.setWriteNormalMatrixFlag(true);
  equation.setWriteNormalMatrixGraphFlag(true);
  for (int pass = 0; pass < 3; ++pass)
  {
    if (pass == 2)
      equation.setNormalMatrixName(QStringLiteral("renamed"));
    enter(equation, {{1, 0}, {0, 1}, {1, 1}}, {2, 3, 5});
    ASSERT_TRUE(equation.solve());
  }
  EXPECT_EQ(dir.read(QStringLiteral("matrix-0.txt")),
            QByteArray("N-Matrix :\n2.000000000000 \n1.000000000000 2.000000000000 \n"
                       "n-Vektor :\n7.000000000000\n8.000000000000\n\n"));
  EXPECT_FALSE(dir.read(QStringLiteral("matrix-1.txt")).isEmpty());
  EXPECT_TRUE(dir.read(QStringLiteral("matrix-2.txt")).isEmpty());
  EXPECT_FALSE(dir.read(QStringLiteral("renamed-2.txt")).isEmpty());
  EXPECT_EQ(dir.read(QStringLiteral("matrixGraph-2.pgm")), QByteArray("P5\n2 2\n255\n\xAD\0\xAD\xAD", 15));
}
