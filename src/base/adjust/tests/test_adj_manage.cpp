#include "adj_manage.h"

#include "eqn_manage.h"

#include "dump_directory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kyb::ADJ::Equation;
using Kyb::ADJ::NO_ENTRY;

namespace
{

struct Row
{
  std::vector<double> a;
  double l;
  double p;
};

// Deterministic sparse rows of n unknowns: each row names a few unknowns.
std::vector<Row> sparseRows(unsigned n, unsigned m, const std::vector<double>& truth, double noise)
{
  std::vector<Row> rows;
  for (unsigned k = 0; k < m; ++k)
  {
    Row row{std::vector<double>(n, NO_ENTRY), 0.0, 1.0 + (k % 3) * 0.5};
    for (unsigned q = 0; q < 3; ++q)
    {
      const unsigned j = (k * 7 + q * (k % 5 + 1)) % n;
      row.a[j] = std::sin(0.3 * k + j) + 1.5;
    }
    for (unsigned j = 0; j < n; ++j)
      if (row.a[j] != NO_ENTRY)
        row.l += row.a[j] * truth[j];
    row.l += noise * std::cos(1.1 * k);
    rows.push_back(row);
  }
  return rows;
}

// Reference: normal equations with all coefficients solved by the LU solver.
std::vector<double> referenceSolution(unsigned n, const std::vector<Row>& rows)
{
  Kyb::EQN::EquationAdjust reference(n);
  for (const Row& row : rows)
    reference.setObservation(row.a, row.l, row.p);
  EXPECT_TRUE(reference.solve());
  std::vector<double> x(n);
  for (unsigned j = 0; j < n; ++j)
    x[j] = reference.getXValue(j);
  return x;
}

} // namespace

// Line through (0,1), (1,3), (2,6) with the closed-form results.
TEST(AdjEquationTest, LineFitThroughFacade)
{
  Equation equation(2, 3);
  const std::vector<std::vector<double>> rows = {{1, 0}, {1, 1}, {1, 2}};
  const double l[] = {1, 3, 6};
  for (int k = 0; k < 3; ++k)
    equation.setRow(rows[k], l[k], 1.0);
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), 5.0 / 6, 1e-14);
  EXPECT_NEAR(equation.getXValue(1), 2.5, 1e-14);
  for (int k = 0; k < 3; ++k)
    equation.setRowErrors(rows[k], l[k]);
  ASSERT_TRUE(equation.solveErrors());
  EXPECT_NEAR(equation.getStdDeviation(), 0.40824829046386, 1e-13);
  EXPECT_NEAR(equation.getXError(0), 0.37267799624996, 1e-13);
  EXPECT_NEAR(equation.getXError(1), 0.28867513459481, 1e-13);
}

// One unknown: weighted mean with variance s0²/Σp.
TEST(AdjEquationTest, OneUnknownHasClosedForm)
{
  Equation equation(1, 3);
  const double l[] = {1, 2, 6}, p[] = {1, 2, 1};
  for (int k = 0; k < 3; ++k)
    equation.setRow(std::vector<double>{1.0}, l[k], p[k]);
  ASSERT_TRUE(equation.solve());
  EXPECT_NEAR(equation.getXValue(0), 11.0 / 4, 1e-14);
  for (int k = 0; k < 3; ++k)
    equation.setRowErrors(std::vector<double>{1.0}, l[k]);
  ASSERT_TRUE(equation.solveErrors());
  double s0squared = 0;
  for (int k = 0; k < 3; ++k)
    s0squared += p[k] * (11.0 / 4 - l[k]) * (11.0 / 4 - l[k]);
  s0squared /= 2;
  EXPECT_NEAR(equation.getXError(0), std::sqrt(s0squared / 4), 1e-14);
}

// The sparse implementation against the dense reference on noisy data, and
// its error estimate against the inverse of N built here.
TEST(AdjEquationTest, SparseSolutionAndErrorsMatchDenseReference)
{
  const unsigned n = 9, m = 40;
  std::vector<double> truth(n);
  for (unsigned j = 0; j < n; ++j)
    truth[j] = j * 0.5 - 2.0;
  const std::vector<Row> rows = sparseRows(n, m, truth, 0.01);
  const std::vector<double> expected = referenceSolution(n, rows);

  Equation equation(n, m);
  for (const Row& row : rows)
    equation.setRow(row.a, row.l, row.p);
  ASSERT_TRUE(equation.solve());
  for (unsigned j = 0; j < n; ++j)
    EXPECT_NEAR(equation.getXValue(j), expected[j], 1e-10) << j;

  Kyb::StorageMatrix<double> normal(n, n), inverse(n, n);
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j)
      normal(i, j) = 0.0;
  double weightedSquares = 0;
  for (const Row& row : rows)
  {
    double computed = 0;
    for (unsigned i = 0; i < n; ++i)
    {
      if (row.a[i] == NO_ENTRY)
        continue;
      computed += row.a[i] * expected[i];
      for (unsigned j = 0; j < n; ++j)
        if (row.a[j] != NO_ENTRY)
          normal(i, j) += row.p * row.a[i] * row.a[j];
    }
    weightedSquares += row.p * (computed - row.l) * (computed - row.l);
    equation.setRowErrors(row.a, row.l);
  }
  ASSERT_TRUE(Kyb::EQN::Equation::computeInverse(normal, inverse));
  ASSERT_TRUE(equation.solveErrors());
  const double s0squared = weightedSquares / (m - n);
  EXPECT_NEAR(equation.getStdDeviation(), std::sqrt(s0squared), 1e-9);
  for (unsigned j = 0; j < n; ++j)
    EXPECT_NEAR(equation.getXError(j), std::sqrt(s0squared * inverse(j, j)), 1e-9) << j;
}

// Iterations on one object: the pattern found first is reused, and rows of
// another pattern are analysed anew instead of being stored by position.
TEST(AdjEquationTest, SparseReuseWithSameAndChangedPattern)
{
  const unsigned n = 6, m = 20;
  std::vector<double> truth = {1, -2, 3, -4, 5, -6};
  Equation equation(n, m);
  for (int pass = 0; pass < 3; ++pass)
  {
    std::vector<Row> rows = sparseRows(n, m, truth, 0.0);
    if (pass == 2)
    {
      // Another pattern: unknown 1 joins the first row.
      rows[0].a[1] = 2.0;
      rows[0].l = 0.0;
      for (unsigned j = 0; j < n; ++j)
        if (rows[0].a[j] != NO_ENTRY)
          rows[0].l += rows[0].a[j] * truth[j];
    }
    for (const Row& row : rows)
      equation.setRow(row.a, row.l, row.p);
    ASSERT_TRUE(equation.solve());
    ASSERT_TRUE(equation.solve()) << "repeating solve without new rows";
    for (unsigned j = 0; j < n; ++j)
      EXPECT_NEAR(equation.getXValue(j), truth[j], 1e-10) << pass << ' ' << j;
    truth[0] += 1.0;
  }
}

// Faults in the data are failures, not program ends.
TEST(AdjEquationTest, SparseSingularDataFails)
{
  // Unknown 4 occurs in no row.
  Equation unobserved(5, 5);
  for (unsigned k = 0; k < 5; ++k)
  {
    std::vector<double> a(5, NO_ENTRY);
    a[k % 4] = 1.0;
    unobserved.setRow(a, 1.0, 1.0);
  }
  EXPECT_FALSE(unobserved.solve());
  EXPECT_DEATH(unobserved.getXValue(0), "Internal program error: Equation is not solved!");

  // Unknowns 0 and 1 only ever occur as their sum: N is singular.
  Equation dependent(5, 6);
  for (unsigned k = 0; k < 6; ++k)
  {
    std::vector<double> a = {1.0, 1.0, NO_ENTRY, NO_ENTRY, NO_ENTRY};
    a[2 + k % 3] = 1.0;
    dependent.setRow(a, double(k), 1.0);
  }
  EXPECT_FALSE(dependent.solve());
}

TEST(AdjEquationTest, SparseExactSystemHasNoVariance)
{
  const unsigned n = 5;
  Equation equation(n, n);
  std::vector<std::vector<double>> rows;
  for (unsigned k = 0; k < n; ++k)
  {
    std::vector<double> a(n, NO_ENTRY);
    a[k] = 2.0;
    if (k > 0)
      a[k - 1] = 1.0;
    rows.push_back(a);
    equation.setRow(a, 3.0 * k, 1.0);
  }
  ASSERT_TRUE(equation.solve());
  for (unsigned k = 0; k < n; ++k)
    equation.setRowErrors(rows[k], 3.0 * k);
  ASSERT_TRUE(equation.solveErrors());
  EXPECT_EQ(equation.getStdDeviation(), 0.0);
  EXPECT_EQ(equation.getXError(4), 0.0);
  // Bidiagonal rows solved forward: x0 = 0, x_k = (3k − x_{k−1}) / 2.
  double x = 0;
  for (unsigned k = 1; k < n; ++k)
    x = (3.0 * k - x) / 2;
  EXPECT_NEAR(equation.getXValue(n - 1), x, 1e-12);
}

// Unknowns 1 and 2 share rows only with 0 (cell (2,1) is fill-in), 3 and 4
// only with each other (their cells to 0..2 lie outside the pattern).
TEST(AdjEquationTest, SparseDumpsShowPatternWithFillIn)
{
  DumpDirectory dir;
  Equation equation(5, 5);
  equation.setWriteNormalMatrixFlag(true);
  equation.setWriteNormalMatrixGraphFlag(true);
  equation.setRow(std::vector<double>{1, 1, NO_ENTRY, NO_ENTRY, NO_ENTRY}, 1.0, 1.0);
  equation.setRow(std::vector<double>{1, NO_ENTRY, 1, NO_ENTRY, NO_ENTRY}, 1.0, 1.0);
  equation.setRow(std::vector<double>{1, NO_ENTRY, NO_ENTRY, NO_ENTRY, NO_ENTRY}, 1.0, 1.0);
  equation.setRow(std::vector<double>{NO_ENTRY, NO_ENTRY, NO_ENTRY, 1, 1}, 1.0, 1.0);
  equation.setRow(std::vector<double>{NO_ENTRY, NO_ENTRY, NO_ENTRY, 2.5, NO_ENTRY}, 1.0, 1.0);
  ASSERT_TRUE(equation.solve());
  EXPECT_EQ(
      dir.read(QStringLiteral("matrix-0.txt")),
      QByteArray("N-Matrix :\n"
                 "3.000000000000 \n"
                 "1.000000000000 1.000000000000 \n"
                 "1.000000000000 0.000000000000 1.000000000000 \n"
                 "* * * 7.250000000000 \n"
                 "* * * 1.000000000000 1.000000000000 \n"
                 "n-Vektor :\n3.000000000000\n1.000000000000\n1.000000000000\n3.500000000000\n1.000000000000\n\n"));
  const QByteArray expectedPicture = QByteArray("P5\n5 5\n255\n") + QByteArray::fromHex("ad00000000"
                                                                                        "adad000000"
                                                                                        "adadad0000"
                                                                                        "000000ad00"
                                                                                        "000000adad");
  EXPECT_EQ(dir.read(QStringLiteral("matrixGraph-0.pgm")), expectedPicture);
}

TEST(AdjEquationDeathTest, Misuse)
{
  EXPECT_DEATH(Equation(5, 4), "Sorry, but size is greater than number of observations!");
  EXPECT_DEATH(Equation(0, 4), "at least one unknown");
  Equation equation(5, 5);
  EXPECT_DEATH(equation.getStdDeviation(), "Equation is not solved!");
  EXPECT_DEATH(equation.setRow(std::vector<double>(5, 1.0), NO_ENTRY, 1.0), "Impossible value for elem");
  for (unsigned k = 0; k < 5; ++k)
  {
    std::vector<double> a(5, NO_ENTRY);
    a[k] = 1.0;
    equation.setRow(a, 1.0, 1.0);
  }
  EXPECT_DEATH(equation.setRow(std::vector<double>(5, 1.0), 1.0, 1.0), "This row does not exist!");
  ASSERT_TRUE(equation.solve());
  EXPECT_DEATH(equation.getXValue(5), "Position does not exist!");
  for (unsigned k = 0; k < 5; ++k)
    equation.setRowErrors(std::vector<double>(5, 1.0), 1.0);
  EXPECT_DEATH(equation.setRowErrors(std::vector<double>(5, 1.0), 1.0), "This row does not exist!");
}
