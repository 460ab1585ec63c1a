#include "wx_surf2.h"

#include "wx_kernels.h"

#include <cmath>
#include <utility>

namespace D3D
{

namespace
{

constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSingularScale = 4503599627370496.0; // 2^52

void identity(double m[4][4])
{
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      m[i][j] = i == j ? 1.0 : 0.0;
}

} // namespace

Surf2::Surf2()
{
  identity(frame);
  identity(inverse);
}

Surf2::Surf2(const double points[27]) : Surf2()
{
  for (int k = 0; k < 9; ++k)
    observation(points + 3 * k, r_[k], rhs_[k]);
  for (int k = 1; k < 9; ++k)
    for (int m = 0; m < k; ++m)
      rotateInto(m, r_[k], rhs_[k]);
  solve();
}

void Surf2::observation(const double p[3], double o[9], double& rho)
{
  const double x = p[0], y = p[1], z = p[2];
  const double row[9] = {y * y, z * z, x * y, x * z, y * z, x, y, z, 1.0};
  for (int k = 0; k < 9; ++k)
    o[k] = row[k];
  rho = -x * x;
}

// Givens rotation of the observation (o, rho) against row k of R.
void Surf2::rotateInto(int k, double* o, double& rho)
{
  if (o[k] == 0.0)
    return;
  const double r = r_[k][k];
  double s, g;
  if (std::fabs(r) <= std::fabs(o[k]))
  {
    const double t = r / o[k], n = std::sqrt(t * t + 1.0);
    s = 1.0 / n;
    g = t / n;
  }
  else
  {
    const double t = o[k] / r, n = std::sqrt(t * t + 1.0);
    g = 1.0 / n;
    s = t / n;
  }
  for (int m = k + 1; m < 9; ++m)
  {
    const double om = o[m], rm = r_[k][m];
    o[m] = s * rm - g * om;
    r_[k][m] = s * om + g * rm;
  }
  r_[k][k] = g * r_[k][k] + s * o[k];
  o[k] = 0.0;
  const double rh = rhs_[k];
  rhs_[k] = g * rh + s * rho;
  rho = s * rh - g * rho;
}

void Surf2::solve()
{
  for (int k = 8; k >= 0; --k)
  {
    double h = rhs_[k];
    for (int m = k + 1; m < 9; ++m)
      h -= r_[k][m] * coef[m];
    if (r_[k][k] != 0.0)
      coef[k] = h / r_[k][k];
    else
      coef[k] = h != 0.0 ? h * kSingularScale : 0.0;
  }
  a = 1.0;
}

double Surf2::addPoint(const double p[3])
{
  double o[9], rho;
  observation(p, o, rho);
  for (int k = 0; k < 9; ++k)
    rotateInto(k, o, rho);
  solve();
  residualSums[rho >= 0.0 ? 0 : 1] += rho * rho;
  residualSums[2] += rho * rho;
  return rho;
}

double Surf2::removePoint(const double p[3])
{
  double o[9], rho;
  observation(p, o, rho);
  for (int k = 0; k < 9; ++k)
  {
    if (r_[k][k] == 0.0)
      continue;
    const double beta = o[k] / r_[k][k];
    if (beta == 0.0)
      continue;
    const double kappa = std::sqrt(1.0 - beta * beta);
    r_[k][k] *= kappa;
    for (int m = k + 1; m < 9; ++m)
    {
      r_[k][m] = (r_[k][m] - beta * o[m]) / kappa;
      o[m] = beta * r_[k][m] - kappa * o[m];
    }
    rhs_[k] = (rhs_[k] - beta * rho) / kappa;
    rho = beta * rhs_[k] - kappa * rho;
  }
  solve();
  residualSums[rho >= 0.0 ? 0 : 1] -= rho * rho;
  residualSums[2] -= rho * rho;
  return rho;
}

double Surf2::value(const double p[3]) const
{
  const double x = p[0], y = p[1], z = p[2];
  const double* c = coef;
  return a * x * x + c[0] * y * y + c[1] * z * z + c[2] * x * y + c[3] * x * z + c[4] * y * z + c[5] * x + c[6] * y +
         c[7] * z + c[8];
}

void Surf2::principalAxes()
{
  double s[3][3] = {
      {a, coef[2] / 2, coef[3] / 2}, {coef[2] / 2, coef[0], coef[4] / 2}, {coef[3] / 2, coef[4] / 2, coef[1]}};
  double v[3][3];
  double* sRows[3] = {s[0], s[1], s[2]};
  double* vRows[3] = {v[0], v[1], v[2]};
  double* lambda = principal;
  uint32_t rotations = 0;
  jacobi_eigen(sRows, 3, lambda, vRows, rotations);
  for (int k = 0; k < 2; ++k)
  {
    int p = k;
    for (int j = k + 1; j < 3; ++j)
      if (std::fabs(lambda[j]) >= std::fabs(lambda[p]))
        p = j;
    if (p == k)
      continue;
    std::swap(lambda[k], lambda[p]);
    for (int row = 0; row < 3; ++row)
    {
      const double old = v[row][k];
      v[row][k] = v[row][p];
      v[row][p] = -old;
    }
  }
  double l[3];
  for (int k = 0; k < 3; ++k)
    l[k] = v[0][k] * coef[5] + v[1][k] * coef[6] + v[2][k] * coef[7];
  winkel_aus_matrix(vRows, frameAngles);
  double c[3];
  for (int k = 0; k < 3; ++k)
  {
    if (std::fabs(lambda[k]) > kEpsilon)
    {
      c[k] = -l[k] / (2 * lambda[k]);
    }
    else
    {
      lambda[k] = l[k];
      c[k] = l[k];
    }
  }
  double K = coef[8];
  for (int k = 0; k < 3; ++k)
    K += lambda[k] * c[k] * c[k] + l[k] * c[k];
  principalConstant = K;
  if (std::fabs(K / lambda[0]) < kEpsilon)
    K = lambda[0];
  for (int k = 0; k < 3; ++k)
    lambda[k] /= K;
  principalConstant /= K;
  identity(frame);
  identity(inverse);
  for (int i = 0; i < 3; ++i)
  {
    centre[i] = v[i][0] * c[0] + v[i][1] * c[1] + v[i][2] * c[2];
    for (int j = 0; j < 3; ++j)
    {
      frame[i][j] = v[i][j];
      inverse[i][j] = v[j][i];
    }
    frame[i][3] = centre[i];
    inverse[i][3] = -c[i];
  }
}

} // namespace D3D
