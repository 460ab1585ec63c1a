#include "../smglldlt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace D3D;

namespace
{

// Square matrix with row pointers, as the solvers take it.
struct Matrix
{
  std::vector<double> data;
  std::vector<double*> rows;
  explicit Matrix(const std::vector<std::vector<double>>& values) : data(values.size() * values.size())
  {
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i)
    {
      rows.push_back(&data[i * n]);
      for (size_t j = 0; j < n; ++j)
        data[i * n + j] = values[i][j];
    }
  }
  double* const* r() { return rows.data(); }
};

// Symmetric positive definite test matrix B^T B + I with a fixed B.
std::vector<std::vector<double>> spd(int n)
{
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
    {
      for (int k = 0; k < n; ++k)
        a[i][j] += std::sin(1.0 + k * n + i) * std::sin(1.0 + k * n + j);
      if (i == j)
        a[i][j] += 1.0;
    }
  return a;
}

using Solver = int (*)(double* const*, double*, uint32_t, int);

} // namespace

TEST(Smglldlt, FactorisesTwoByTwoInUpperStorage)
{
  Matrix a({{4, 2}, {2, 3}});
  ASSERT_EQ(ldlt_oben(a.r(), 2), 1);
  EXPECT_EQ(a.rows[0][0], 4.0);
  EXPECT_EQ(a.rows[1][1], 2.0);
  EXPECT_EQ(a.rows[0][1], 0.5);
  EXPECT_EQ(a.rows[1][0], 2.0); // below the diagonal untouched
}

TEST(Smglldlt, EveryDriverSolvesASymmetricSystem)
{
  const Solver solvers[] = {ldlt_loes, ldlt_loes_duenn, ldlt_loes_unten};
  const int n = 6;
  std::vector<double> xTrue = {1, -2, 0.5, 0, 3, -1};
  for (Solver solve : solvers)
  {
    auto values = spd(n);
    values[0][3] = values[3][0] = 0.0; // zeros exercise the skipping variants
    std::vector<double> b(n, 0.0);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        b[i] += values[i][j] * xTrue[j];
    Matrix a(values);
    ASSERT_EQ(solve(a.r(), b.data(), n, 1), 1);
    for (int i = 0; i < n; ++i)
      EXPECT_NEAR(b[i], xTrue[i], 1e-12);
  }
  Matrix small({{4, 2}, {2, 3}});
  double b[2] = {2, 1};
  ASSERT_EQ(ldlt_loes_unten(small.r(), b, 2, 1), 1);
  EXPECT_NEAR(b[0], 0.5, 1e-15);
  EXPECT_NEAR(b[1], 0.0, 1e-15);
}

TEST(Smglldlt, ReusedFactorisationSolvesSecondRightSide)
{
  Matrix a(spd(4)), fresh(spd(4));
  double b1[4] = {1, 2, 3, 4}, b2[4] = {-1, 0, 5, 2}, b2Fresh[4] = {-1, 0, 5, 2};
  ASSERT_EQ(ldlt_loes(a.r(), b1, 4, 1), 1);
  ASSERT_EQ(ldlt_loes(a.r(), b2, 4, 0), 1);
  ASSERT_EQ(ldlt_loes(fresh.r(), b2Fresh, 4, 1), 1);
  for (int i = 0; i < 4; ++i)
    EXPECT_DOUBLE_EQ(b2[i], b2Fresh[i]);
}

TEST(Smglldlt, ZeroPivotFailsWithoutTouchingRightSide)
{
  const Solver solvers[] = {ldlt_loes, ldlt_loes_duenn, ldlt_loes_unten};
  for (Solver solve : solvers)
  {
    Matrix a({{0, 1}, {1, 2}});
    double b[2] = {7, 8};
    EXPECT_EQ(solve(a.r(), b, 2, 1), 0);
    EXPECT_EQ(b[0], 7.0);
    EXPECT_EQ(b[1], 8.0);
  }
}

TEST(Smglldlt, ResidualOfExactSolutionIsZero)
{
  Matrix a({{4, 99}, {2, 3}}); // lower storage: the 99 is never read
  const double x[2] = {0.5, 0.0};
  double b[2] = {2, 1.5};
  EXPECT_NEAR(sym_residuum(a.r(), x, b, 2), 0.5, 1e-15);
  EXPECT_NEAR(b[0], 0.0, 1e-15);
  EXPECT_NEAR(b[1], 0.5, 1e-15);
}

TEST(Smglldlt, TransposesAndMirrors)
{
  Matrix p({{1, 2}, {9, 3}});
  dreieck_spiegeln(p.r(), p.r(), 2);
  EXPECT_EQ(p.rows[1][0], 2.0);
  EXPECT_EQ(p.rows[0][1], 2.0);

  const double r0[3] = {1, 2, 3}, r1[3] = {4, 5, 6};
  const double* rect[2] = {r0, r1};
  double q0[2], q1[2], q2[2];
  double* q[3] = {q0, q1, q2};
  mat_transp_rechteck(rect, q, 2, 3);
  EXPECT_EQ(q2[0], 3.0);
  EXPECT_EQ(q0[1], 4.0);
  const double v[2] = {1, -1};
  double out[3];
  mat_t_vek(rect, v, out, 3, 2);
  EXPECT_EQ(out[0], -3.0);
  EXPECT_EQ(out[2], -3.0);
}
