#include "../wx_kernels.h"

#include "../wx_rotation.h"
#include "../wx_row_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace D3D;

namespace
{

void expectVec(const double* v, double x, double y, double z, double tol = 1e-15)
{
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

} // namespace

TEST(WxKernels, AusgleichFitsQuadraticExactly)
{
  // y = 1 - 2t + 0.5t^2 at 100 points: rows 1, t, t^2 and the observations.
  const uint32_t m = 100;
  RowMatrix a(4, m);
  for (uint32_t k = 0; k < m; ++k)
  {
    const double t = -3.0 + 0.07 * k;
    a.rows[0][k] = 1.0;
    a.rows[1][k] = t;
    a.rows[2][k] = t * t;
    a.rows[3][k] = 1.0 - 2.0 * t + 0.5 * t * t;
  }
  double x[3];
  EXPECT_EQ(ausgleich(a.rows.data(), x, m, 3), 1);
  EXPECT_NEAR(x[0], 1.0, 1e-12);
  EXPECT_NEAR(x[1], -2.0, 1e-12);
  EXPECT_NEAR(x[2], 0.5, 1e-12);
  EXPECT_EQ(ausgleich(a.rows.data(), x, m, 0), -2);
}

TEST(WxKernels, AusgleichReportsSingularSystem)
{
  RowMatrix a(3, 4);
  for (uint32_t k = 0; k < 4; ++k)
  {
    a.rows[0][k] = a.rows[1][k] = 1.0; // two identical unknowns
    a.rows[2][k] = k;
  }
  double x[2];
  EXPECT_EQ(ausgleich(a.rows.data(), x, 4, 2), 0);
}

TEST(WxKernels, JacobiEigenDecomposesSymmetricMatrix)
{
  const double m[4][4] = {{4, 1, -2, 0.5}, {1, 3, 0.5, 0}, {-2, 0.5, 1, 2}, {0.5, 0, 2, -1}};
  RowMatrix a(4, 4), v(4, 4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      a.rows[i][j] = m[i][j];
  double d[4];
  uint32_t rot = 0;
  jacobi_eigen(a.rows.data(), 4, d, v.rows.data(), rot);
  EXPECT_GT(rot, 0u);
  eigen_sortieren(d, v.rows.data(), 4);
  for (int k = 0; k < 4; ++k)
  {
    if (k > 0)
    {
      EXPECT_GE(d[k - 1], d[k]);
    }
    for (int i = 0; i < 4; ++i)
    {
      double av = 0;
      for (int j = 0; j < 4; ++j)
        av += m[i][j] * v.rows[j][k];
      EXPECT_NEAR(av, d[k] * v.rows[i][k], 1e-12);
    }
  }
}

TEST(WxKernels, JacobiEigenOnDiagonalAndSortingKeepsOrientation)
{
  RowMatrix a(3, 3), v(3, 3);
  a.rows[0][0] = 1;
  a.rows[1][1] = 3;
  a.rows[2][2] = 2;
  double d[3];
  uint32_t rot = 7;
  jacobi_eigen(a.rows.data(), 3, d, v.rows.data(), rot);
  EXPECT_EQ(rot, 0u);
  eigen_sortieren(d, v.rows.data(), 3);
  EXPECT_EQ(d[0], 3);
  EXPECT_EQ(d[1], 2);
  EXPECT_EQ(d[2], 1);
  double* c = v.rows.data()[0];
  const double* r1 = v.rows[1];
  const double* r2 = v.rows[2];
  const double det = c[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - c[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
                     c[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
  EXPECT_EQ(det, 1.0);
  EXPECT_EQ(std::fabs(v.rows[1][0]), 1.0); // eigenvalue 3 belongs to axis y
}

TEST(WxKernels, TangentFrameOfAxisPairs)
{
  Tangentenrahmen f;
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
  tangentenrahmen(x, y, f, false);
  expectVec(f.t1, 1, 0, 0);
  expectVec(f.t2, 0, 1, 0);
  expectVec(f.n, 0, 0, 1);
  EXPECT_EQ(f.r11, 1.0);
  EXPECT_EQ(f.r12, 0.0);
  EXPECT_EQ(f.r22, 1.0);
  tangentenrahmen(y, x, f, false);
  expectVec(f.n, 0, 0, -1);
  EXPECT_EQ(f.r22, -1.0);
  tangentenrahmen(x, zero, f, false); // curve without reference direction
  expectVec(f.t2, 0, 1, 0);
  expectVec(f.n, 0, 0, 1);
}

TEST(WxKernels, TangentFrameReconstructsGeneralTangents)
{
  const double cases[][2][3] = {
      {{0.3, -1.2, 2.0}, {1.5, 0.4, -0.7}}, {{-2.0, 0.0, 0.0}, {0.5, 0.0, 3.0}}, {{0.0, 0.0, -1.0}, {1.0, 1.0, 0.0}}};
  for (const auto& c : cases)
    for (bool swap : {false, true})
    {
      Tangentenrahmen f;
      tangentenrahmen(c[0], c[1], f, swap);
      const double* first = swap ? c[1] : c[0];
      const double* second = swap ? c[0] : c[1];
      double n[3];
      normale_aus_tangenten(c[0], c[1], n, true);
      for (int k = 0; k < 3; ++k)
      {
        EXPECT_NEAR(first[k], f.r11 * f.t1[k], 1e-14);
        EXPECT_NEAR(second[k], f.r12 * f.t1[k] + f.r22 * f.t2[k], 1e-14);
        EXPECT_NEAR(f.n[k], n[k], 1e-14);
      }
      EXPECT_GT(f.r11, 0.0);
      EXPECT_NEAR(f.t1[0] * f.t2[0] + f.t1[1] * f.t2[1] + f.t1[2] * f.t2[2], 0.0, 1e-15);
    }
}

TEST(WxKernels, AnglesFromRotationMatrix)
{
  const double cases[][3] = {
      {0.3, -0.2, 1.1}, {-2.8, 1.0, -3.0}, {0.4, M_PI / 2, 0.0}, {-1.3, -M_PI / 2, 0.0}, {0, 0, 0}};
  for (const auto& a : cases)
  {
    double m[3][3], back[3][3];
    double* mr[3] = {m[0], m[1], m[2]};
    double* br[3] = {back[0], back[1], back[2]};
    mat_lok_glob(mr, a);
    double angles[3];
    ASSERT_EQ(winkel_aus_matrix(mr, angles), 1);
    mat_lok_glob(br, angles);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(back[i][j], m[i][j], 1e-12);
    for (int j = 0; j < 3; ++j)
      m[1][j] = -m[1][j];
    EXPECT_EQ(winkel_aus_matrix(mr, angles), 0);
  }
}

TEST(WxKernels, LuSolvesWithPivotingAndFlagsSingular)
{
  const uint32_t ld = 5; // leading dimension wider than the matrix
  double a[3 * ld] = {0, 2, 1, 9, 9, 1, 1, 1, 9, 9, 2, 1, 3, 9, 9};
  int pivot[3];
  bool singular = true;
  lu_zerlegung(a, pivot, 3, ld, singular);
  ASSERT_FALSE(singular);
  // x = (1, -1, 2): rows give 0-2+2, 1-1+2, 2-1+6
  double b[3] = {0, 2, 7};
  lu_loesen(a, b, pivot, 3, ld);
  EXPECT_NEAR(b[0], 1, 1e-14);
  EXPECT_NEAR(b[1], -1, 1e-14);
  EXPECT_NEAR(b[2], 2, 1e-14);

  double s[4] = {1, 2, 2, 4};
  lu_zerlegung(s, pivot, 2, 2, singular);
  EXPECT_TRUE(singular);
}

TEST(WxKernels, NumericalJacobianStep)
{
  // d(x^2)/dx by forward difference is 2x + h, which shows the step.
  const VektorFunktion square = [](const double* x, double* out) { out[0] = x[0] * x[0]; };
  struct Case
  {
    double x, h, tol; // tol covers the rounding of x + h
  };
  for (const Case c : {Case{0.5, 1e-7, 1e-8}, Case{100.0, 1e-5, 1e-6}})
  {
    double x = c.x, f0 = c.x * c.x, jac;
    jacobi_numerisch(&x, &f0, &jac, square, 1, 1);
    EXPECT_NEAR(jac, 2 * c.x + c.h, c.tol);
    EXPECT_EQ(x, c.x);
  }
}

TEST(WxKernels, DampedNewtonFindsRoots)
{
  uint32_t it = 0;
  double x = 1.0, jac;
  newton_gedaempft(
      &x, &jac, [](const double* v, double* out) { out[0] = v[0] * v[0] - 4; }, nullptr, 1, 50, 1, it, 5.0, 1e-12);
  EXPECT_NEAR(x, 2.0, 1e-10);
  EXPECT_LT(it, 50u);

  // Circle x^2 + y^2 = 4 meets x = y, with an analytic Jacobian.
  double xy[2] = {3.0, 0.5}, j2[4];
  newton_gedaempft(
      xy, j2,
      [](const double* v, double* out) {
        out[0] = v[0] * v[0] + v[1] * v[1] - 4;
        out[1] = v[0] - v[1];
      },
      [](const double* v, double* j) {
        j[0] = 2 * v[0];
        j[1] = 2 * v[1];
        j[2] = 1;
        j[3] = -1;
      },
      2, 50, 2, it, 1.0, 1e-12);
  EXPECT_NEAR(xy[0], std::sqrt(2.0), 1e-10);
  EXPECT_NEAR(xy[1], std::sqrt(2.0), 1e-10);
}

TEST(WxKernels, DampedNewtonStopsOnSingularJacobian)
{
  uint32_t it = 0;
  double x[2] = {1, 2}, jac[4];
  newton_gedaempft(
      x, jac, [](const double* v, double* out) { out[0] = out[1] = v[0] + v[1] + 1; }, nullptr, 2, 30, 2, it, 1.0,
      1e-12);
  EXPECT_EQ(it, 30u);
  EXPECT_EQ(x[0], 1.0);
  EXPECT_EQ(x[1], 2.0);
}

TEST(WxKernels, AngleDerivativeRowsMatchFiniteDifferences)
{
  // Row a is d/d(angle a) of the model point: the local measured point
  // M^T q moves by minus that amount, with q = M F fixed.
  const double angles[3] = {0.4, -0.7, 1.2}, F[3] = {1.5, -2.0, 0.8};
  double mt[3][3], factors[5];
  double* mtRows[3] = {mt[0], mt[1], mt[2]};
  drehung_ableitbar(mtRows, factors, angles);
  double q[3] = {F[0], F[1], F[2]};
  vec_lok_glob(q, angles);
  double check[3] = {q[0], q[1], q[2]};
  vec_glob_lok(check, angles);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(mt[k][0] * q[0] + mt[k][1] * q[1] + mt[k][2] * q[2], F[k], 1e-14);
    EXPECT_NEAR(check[k], F[k], 1e-14);
  }
  double rows[3][4];
  double* r[3] = {rows[0], rows[1], rows[2]};
  winkelableitung(r, factors, F, 1);
  const double h = 1e-6;
  for (int a = 0; a < 3; ++a)
  {
    double plus[3] = {angles[0], angles[1], angles[2]}, minus[3] = {angles[0], angles[1], angles[2]};
    plus[a] += h;
    minus[a] -= h;
    double lp[3] = {q[0], q[1], q[2]}, lm[3] = {q[0], q[1], q[2]};
    vec_glob_lok(lp, plus);
    vec_glob_lok(lm, minus);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(rows[a][1 + k], -(lp[k] - lm[k]) / (2 * h), 1e-8) << a;
  }
}
