#include "../wx_rotation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace D3D;
using std::numbers::pi;

namespace
{

using Mat = std::array<std::array<double, 3>, 3>;

Mat product(const Mat& a, const Mat& b)
{
  Mat c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        c[i][j] += a[i][k] * b[k][j];
  return c;
}

// M = (Rz(psi) Ry(theta) Rx(phi))^T from the textbook right-handed rotations.
Mat expectedM(double phi, double theta, double psi)
{
  const Mat rx{{{1, 0, 0}, {0, std::cos(phi), -std::sin(phi)}, {0, std::sin(phi), std::cos(phi)}}};
  const Mat ry{{{std::cos(theta), 0, std::sin(theta)}, {0, 1, 0}, {-std::sin(theta), 0, std::cos(theta)}}};
  const Mat rz{{{std::cos(psi), -std::sin(psi), 0}, {std::sin(psi), std::cos(psi), 0}, {0, 0, 1}}};
  const Mat r = product(rz, product(ry, rx));
  Mat t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      t[i][j] = r[j][i];
  return t;
}

} // namespace

TEST(WxRotation, MatricesMatchComposedRotations)
{
  const double angles[][3] = {{0, 0, 0}, {0.3, -0.2, 1.1}, {-2.5, 1.2, -0.7}, {pi / 2, pi / 2, 0}};
  for (const auto& a : angles)
  {
    const Mat e = expectedM(a[0], a[1], a[2]);
    double m[3][3], mt[3][3];
    double* mr[3] = {m[0], m[1], m[2]};
    double* mtr[3] = {mt[0], mt[1], mt[2]};
    mat_lok_glob(mr, a);
    mat_glob_lok(mtr, a);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
      {
        EXPECT_NEAR(m[i][j], e[i][j], 1e-15);
        EXPECT_NEAR(mt[j][i], e[i][j], 1e-15);
      }
    double z[3];
    richtv_z(z, a);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(z[i], e[i][2], 1e-15);
    double v[3] = {0.4, -1.5, 2.25};
    vec_lok_glob(v, a);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(v[i], e[i][0] * 0.4 - e[i][1] * 1.5 + e[i][2] * 2.25, 1e-14);
    vec_glob_lok(v, a);
    EXPECT_NEAR(v[0], 0.4, 1e-14);
    EXPECT_NEAR(v[1], -1.5, 1e-14);
    EXPECT_NEAR(v[2], 2.25, 1e-14);
  }
}

TEST(WxRotation, RotatvZInvertsRichtvZ)
{
  struct Case
  {
    double dir[3];
    double phi, theta;
  };
  const Case cases[] = {{{0, 0, 5}, 0, 0}, {{0, 3, 0}, pi / 2, 0}, {{2, 0, 0}, 0, -pi / 2}};
  for (const auto& c : cases)
  {
    double d[3] = {c.dir[0], c.dir[1], c.dir[2]}, a[3] = {9, 9, 9};
    rotatv_z(d, a);
    EXPECT_NEAR(a[0], c.phi, 1e-15);
    EXPECT_NEAR(a[1], c.theta, 1e-15);
    EXPECT_EQ(a[2], 0.0);
  }
  double d[3] = {-0.3, 0.7, -2.0}, a[3];
  const double len = std::sqrt(0.09 + 0.49 + 4.0);
  rotatv_z(d, a);
  double back[3];
  richtv_z(back, a);
  EXPECT_NEAR(back[0], -0.3 / len, 1e-15);
  EXPECT_NEAR(back[1], 0.7 / len, 1e-15);
  EXPECT_NEAR(back[2], -2.0 / len, 1e-15);
}

TEST(WxRotation, ClampedInverseTrigonometry)
{
  EXPECT_EQ(acos_lim(1.0000001), 0.0);
  EXPECT_EQ(asin_lim(-1.5), -pi / 2);
  EXPECT_NEAR(acos_lim(0.5), pi / 3, 1e-15);
}
