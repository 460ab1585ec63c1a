#include "../wx_eigen3.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace D3D;

namespace
{

struct Result
{
  double values[3];
  double vec[3][3];
};

Result decompose(const double (&m)[3][3])
{
  const double* rows[3] = {m[0], m[1], m[2]};
  Result r;
  double* out[3] = {r.vec[0], r.vec[1], r.vec[2]};
  eigen3(rows, r.values, out);
  return r;
}

void expectParallel(const double* v, double x, double y, double z)
{
  const double d = v[0] * x + v[1] * y + v[2] * z;
  EXPECT_NEAR(std::fabs(d), 1.0, 1e-12) << v[0] << " " << v[1] << " " << v[2];
}

} // namespace

// The cubic's pi/3 is a 13-digit constant, so eigenvalues carry ~1e-12 of it.
TEST(WxEigen3, DiagonalMatricesSortByMagnitude)
{
  const Result a = decompose({{3, 0, 0}, {0, 1, 0}, {0, 0, 2}});
  EXPECT_NEAR(a.values[0], 1, 1e-12);
  EXPECT_NEAR(a.values[1], 2, 1e-12);
  EXPECT_NEAR(a.values[2], 3, 1e-12);
  expectParallel(a.vec[0], 0, 1, 0);
  expectParallel(a.vec[1], 0, 0, 1);
  expectParallel(a.vec[2], 1, 0, 0);

  const Result b = decompose({{-5, 0, 0}, {0, 1, 0}, {0, 0, 2}});
  EXPECT_NEAR(b.values[0], 1, 1e-10);
  EXPECT_NEAR(b.values[1], 2, 1e-10);
  EXPECT_NEAR(b.values[2], -5, 1e-10);
  expectParallel(b.vec[2], 1, 0, 0);
}

TEST(WxEigen3, RepeatedEigenvaluesGiveAnOrthonormalFrame)
{
  const double s = 1 / std::sqrt(2.0);
  const Result id = decompose({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
  for (double v : id.values)
    EXPECT_NEAR(v, 1, 1e-12);
  const double expectId[3][3] = {{0, 0, 1}, {s, s, 0}, {s, -s, 0}};
  const Result d = decompose({{2, 0, 0}, {0, 2, 0}, {0, 0, 1}});
  EXPECT_NEAR(d.values[0], 1, 1e-12);
  EXPECT_NEAR(d.values[1], 2, 1e-12);
  EXPECT_NEAR(d.values[2], 2, 1e-12);
  const double expectD[3][3] = {{0, 0, 1}, {s, s, 0}, {-s, s, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i)
    {
      EXPECT_NEAR(id.vec[k][i], expectId[k][i], 1e-12);
      EXPECT_NEAR(d.vec[k][i], expectD[k][i], 1e-12);
    }
}

TEST(WxEigen3, GeneralMatricesGiveRightHandedEigenframes)
{
  const double cases[][3][3] = {{{4, 1, -2}, {1, 3, 0.5}, {-2, 0.5, 1}},
                                {{1e3, 2, 3}, {2, -7, 1}, {3, 1, 0.01}},
                                {{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}};
  for (const auto& m : cases)
  {
    const Result r = decompose(m);
    EXPECT_LE(std::fabs(r.values[0]), std::fabs(r.values[1]));
    EXPECT_LE(std::fabs(r.values[1]), std::fabs(r.values[2]));
    const double scale = std::fabs(r.values[2]);
    for (int k = 0; k < 3; ++k)
    {
      for (int i = 0; i < 3; ++i)
      {
        double av = 0;
        for (int j = 0; j < 3; ++j)
          av += m[i][j] * r.vec[k][j];
        EXPECT_NEAR(av, r.values[k] * r.vec[k][i], 1e-10 * scale);
      }
      for (int l = 0; l < 3; ++l)
      {
        double dot = 0;
        for (int i = 0; i < 3; ++i)
          dot += r.vec[k][i] * r.vec[l][i];
        EXPECT_NEAR(dot, k == l ? 1.0 : 0.0, 1e-10);
      }
    }
    const double* e0 = r.vec[0];
    const double* e1 = r.vec[1];
    const double det = e0[0] * (e1[1] * r.vec[2][2] - e1[2] * r.vec[2][1]) -
                       e0[1] * (e1[0] * r.vec[2][2] - e1[2] * r.vec[2][0]) +
                       e0[2] * (e1[0] * r.vec[2][1] - e1[1] * r.vec[2][0]);
    EXPECT_NEAR(det, 1.0, 1e-10);
  }
}

TEST(WxEigen3, ScatterOfPlanarPointsGivesNormalFirst)
{
  // Points on the plane through the origin with normal (1, 2, 2)/3.
  const double n[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
  const double u[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3}, w[3] = {2.0 / 3, -2.0 / 3, 1.0 / 3};
  double m[3][3] = {};
  for (int a = -3; a <= 3; ++a)
    for (int b = -2; b <= 2; ++b)
    {
      double p[3];
      for (int i = 0; i < 3; ++i)
        p[i] = a * u[i] + 1.7 * b * w[i];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          m[i][j] += p[i] * p[j];
    }
  const Result r = decompose(m);
  EXPECT_NEAR(r.values[0], 0.0, 1e-9);
  expectParallel(r.vec[0], n[0], n[1], n[2]);
}
