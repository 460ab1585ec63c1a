#include "KybBigSparseEquation.h"

#include "kyb_os.h"
#include "kyb_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Kyb::EQN::BigSparseEquation;

namespace
{

using Entries = std::vector<std::pair<unsigned int, double>>;

void setRow(BigSparseEquation& equation, unsigned int row, const Entries& entries)
{
  equation.setRow(row, entries.begin(), entries.end());
}

// 1D Laplacian with a shifted diagonal: tridiagonal, non-symmetric when
// `skew` is set, with the known solution x_i = sin(i) + 2.
void fillTridiagonal(BigSparseEquation& equation, unsigned int n, double skew)
{
  const auto truth = [](unsigned int i) { return std::sin(double(i)) + 2.0; };
  for (unsigned int i = 0; i < n; ++i)
  {
    Entries entries = {{i, 4.0}};
    double b = 4.0 * truth(i);
    if (i > 0)
    {
      entries.push_back({i - 1, -1.0 - skew});
      b += (-1.0 - skew) * truth(i - 1);
    }
    if (i + 1 < n)
    {
      entries.push_back({i + 1, -1.0 + skew});
      b += (-1.0 + skew) * truth(i + 1);
    }
    setRow(equation, i, entries);
    equation.setRightSideElem(i, b);
  }
}

// Runs the body once with one processor and once with four workers.
class CpuCount : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override { Kyb::OS::setNumberOfCPUs(GetParam()); }
  void TearDown() override { Kyb::OS::setNumberOfCPUs(0); }
};

} // namespace

TEST_P(CpuCount, SolvesKnownSystems)
{
  for (double skew : {0.0, 0.5})
  {
    const unsigned int n = 1000;
    BigSparseEquation equation(n);
    fillTridiagonal(equation, n, skew);
    std::vector<double> x(n, 0.0);
    ASSERT_TRUE(equation.solve(&x, 1e-12, 1000));
    for (unsigned int i = 0; i < n; i += 97)
      EXPECT_NEAR(x[i], std::sin(double(i)) + 2.0, 1e-11) << i;
  }
}

TEST_P(CpuCount, ConditionOfDiagonalMatrix)
{
  BigSparseEquation identity(3), scaled(2);
  for (unsigned int i = 0; i < 3; ++i)
    setRow(identity, i, {{i, 1.0}});
  setRow(scaled, 0, {{0, 1.0}});
  setRow(scaled, 1, {{1, 100.0}});
  EXPECT_NEAR(identity.condition(), 1.0, 1e-12);
  const double estimate = scaled.condition();
  EXPECT_LE(estimate, 100.0 * (1 + 1e-12));
  EXPECT_GT(estimate, 99.0);
  EXPECT_EQ(scaled.condition(), estimate);
}

INSTANTIATE_TEST_SUITE_P(BigSparseEquationTest, CpuCount, ::testing::Values(1, 4));

TEST(BigSparseEquationTest, SingleUnknownAndDuplicateColumns)
{
  BigSparseEquation equation(1);
  setRow(equation, 0, {{0, 0.5}, {0, 1.5}}); // act as one entry of 2
  equation.setRightSideElem(0, 4.0);
  std::vector<double> x = {0.0, 7.0}; // longer than n: the tail stays
  ASSERT_TRUE(equation.solve(&x, 1e-12, 10));
  EXPECT_DOUBLE_EQ(x[0], 2.0);
  EXPECT_EQ(x[1], 7.0);
}

TEST(BigSparseEquationTest, SettingRowAgainReplacesIt)
{
  BigSparseEquation equation(2);
  setRow(equation, 0, {{1, 3.0}});
  setRow(equation, 0, {{1, 1.0}, {0, 1.0}});
  setRow(equation, 1, {{1, 1.0}});
  equation.setRightSideElem(0, 3.0);
  equation.setRightSideElem(1, 2.0);
  std::vector<double> x(2, 0.0);
  ASSERT_TRUE(equation.solve(&x, 1e-12, 10));
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], 2.0, 1e-12);
}

// A failed solve hands back the best iterate: without iterations the
// caller's guess itself (never zeros), after an abort or at the iteration
// limit an iterate better than the guess.
TEST(BigSparseEquationTest, FailureKeepsBestIterate)
{
  const unsigned int n = 50;
  BigSparseEquation equation(n);
  fillTridiagonal(equation, n, 0.0);
  const std::vector<double> start(n, 1.0);
  std::vector<double> x = start;
  EXPECT_FALSE(equation.solve(&x, 1e-12, 0));
  EXPECT_EQ(x, start);

  const auto error = [&](const std::vector<double>& v) {
    double sum = 0;
    for (unsigned int i = 0; i < n; ++i)
      sum += (v[i] - std::sin(double(i)) - 2.0) * (v[i] - std::sin(double(i)) - 2.0);
    return sum;
  };
  Kyb::Progress::setAbortFlag(true);
  x = start;
  EXPECT_FALSE(equation.solve(&x, 1e-12, 100));
  Kyb::Progress::setAbortFlag(false);
  EXPECT_LT(error(x), error(start));

  x = start;
  EXPECT_FALSE(equation.solve(&x, 1e-12, 2));
  EXPECT_LT(error(x), error(start));
}

TEST(BigSparseEquationTest, ExactGuessNeedsNoIteration)
{
  BigSparseEquation equation(2);
  setRow(equation, 0, {{0, 2.0}});
  setRow(equation, 1, {{1, 3.0}});
  equation.setRightSideElem(0, 2.0);
  equation.setRightSideElem(1, 3.0);
  std::vector<double> x = {1.0, 1.0};
  EXPECT_TRUE(equation.solve(&x, 1e-12, 0));
  EXPECT_EQ(x, (std::vector<double>{1.0, 1.0}));
}

// A non-number in the matrix: the result is false and x stays usable.
TEST(BigSparseEquationTest, NotANumberResidualKeepsGuess)
{
  BigSparseEquation equation(2);
  setRow(equation, 0, {{0, NAN}});
  setRow(equation, 1, {{1, 1.0}});
  equation.setRightSideElem(0, 1.0);
  std::vector<double> x = {0.5, 0.5};
  EXPECT_FALSE(equation.solve(&x, 1e-12, 10));
  EXPECT_EQ(x, (std::vector<double>{0.5, 0.5}));
}

TEST(BigSparseEquationDeathTest, Misuse)
{
  EXPECT_DEATH(BigSparseEquation(0), "too small!");
  BigSparseEquation equation(2);
  const Entries outside = {{2, 1.0}};
  EXPECT_DEATH(equation.setRow(0, outside.begin(), outside.end()), "Invalid column number");
  EXPECT_DEATH(equation.setRow(2, outside.begin(), outside.begin()), "Invalid row number");
  EXPECT_DEATH(equation.setRightSideElem(2, 1.0), "Invalid row number");
  std::vector<double> x(1);
  EXPECT_DEATH(equation.solve(&x, 1e-12, 10), "Invalid solution size");
}
