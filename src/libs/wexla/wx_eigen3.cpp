#include "wx_eigen3.h"

#include "wx_rotation.h"

#include <cmath>
#include <utility>

namespace D3D
{

namespace
{

constexpr double kTau = 1.490116119384766e-08; // zero tolerance throughout
constexpr double kThirdPi = 1.047197551196;

double dot(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double* a, const double* b, double* out)
{
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void normalise(double* v)
{
  const double len = std::sqrt(dot(v, v));
  for (int i = 0; i < 3; ++i)
    v[i] /= len;
}

void sortByMagnitude(double* v)
{
  auto order = [](double& a, double& b) {
    if (std::fabs(b) < std::fabs(a))
      std::swap(a, b);
  };
  order(v[0], v[1]);
  order(v[1], v[2]);
  order(v[0], v[1]);
}

void eigenvalues(const double* const a[3], double values[3])
{
  const double a00 = a[0][0], a01 = a[0][1], a02 = a[0][2];
  const double a11 = a[1][1], a12 = a[1][2], a22 = a[2][2];
  const double a2 = -(a00 + a11 + a22);
  const double a1 = a00 * a11 + a00 * a22 + a11 * a22 - (a01 * a01 + a02 * a02 + a12 * a12);
  const double a0 = a02 * a02 * a11 + a01 * a01 * a22 + a12 * a12 * a00 - a00 * a11 * a22 - 2.0 * a01 * a02 * a12;
  const double p = (a1 - a2 * (a2 / 3.0)) / 3.0;
  const double q = a0 + 0.2222222222222222 * a2 * (a2 * (a2 / 3.0)) - a1 * (a2 / 3.0);
  const double l = p < 0.0 ? std::sqrt(-p * p * p) : 0.0;
  double phi = 0.0;
  if (std::fabs(l) > kTau)
    phi = acos_lim(-q / (2.0 * l)) / 3.0;
  double r = 0.0;
  if (l > 0.0)
    r = 2.0 * std::exp(std::log(l) / 3.0);
  values[0] = r * std::cos(phi) - a2 / 3.0;
  values[1] = -r * std::cos(phi - kThirdPi) - a2 / 3.0;
  values[2] = -r * std::cos(phi + kThirdPi) - a2 / 3.0;
  sortByMagnitude(values);
}

// Solves (A - lambda I) x = 0 with one variable fixed to 1. Defaults for
// vanishing pivots depend on k; xFirstOfVector1 carries the pivot value of
// eigenvector 1 into eigenvector 2.
void eigenvector(const double* const a[3], double lambda, int k, double& xFirstOfVector1, double out[3])
{
  const double d[3] = {a[0][0] - lambda, a[1][1] - lambda, a[2][2] - lambda};
  const double a01 = a[0][1], a02 = a[0][2], a12 = a[1][2];
  const int f = std::fabs(d[1]) > std::fabs(d[0]) ? 1 : 0;
  const int o = 1 - f;
  const double p = d[f];
  const double cF2 = f == 0 ? a02 : a12;
  const double cO2 = f == 0 ? a12 : a02;
  const double g = a01 / p;
  const double dO = d[o] - g * a01;
  const double d2 = d[2] - cF2 * cF2 / p;
  const double e = cO2 - g * cF2;

  const bool secondIs2 = std::fabs(dO) < std::fabs(d2);
  const int second = secondIs2 ? 2 : o;
  const int free = secondIs2 ? o : 2;
  const double pivot = secondIs2 ? d2 : dO;
  double xSecond = k == 1 ? 1.0 : 0.0;
  if (std::fabs(pivot) > kTau)
    xSecond = -e / pivot;

  const double cFSecond = second == 2 ? cF2 : a01;
  const double cFFree = free == 2 ? cF2 : a01;
  double xF = k == 0 ? 0.0 : (k == 1 ? 1.0 : xFirstOfVector1);
  if (std::fabs(p) > kTau)
    xF = -(xSecond * cFSecond + cFFree) / p;
  if (k == 1)
    xFirstOfVector1 = xF;

  const double len = std::sqrt(xF * xF + xSecond * xSecond + 1.0);
  out[f] = xF / len;
  out[second] = xSecond / len;
  out[free] = 1.0 / len;
}

bool orthogonalEnough(const double* e0, const double* e1, const double* e2)
{
  return std::fabs(dot(e1, e0)) <= 1e-10 && std::fabs(dot(e2, e0)) <= 1e-10 && std::fabs(dot(e2, e1)) <= 1e-10;
}

void gramSchmidt(double* e0, double* e1, double* e2)
{
  for (int pass = 0; pass < 11; ++pass)
  {
    normalise(e0);
    const double d01 = dot(e0, e1);
    for (int i = 0; i < 3; ++i)
      e1[i] -= d01 * e0[i];
    normalise(e1);
    const double d02 = dot(e0, e2), d12 = dot(e1, e2);
    for (int i = 0; i < 3; ++i)
      e2[i] -= d02 * e0[i] + d12 * e1[i];
    normalise(e2);
    if (orthogonalEnough(e0, e1, e2))
      return;
  }
}

bool nearlyParallel(const double* a, const double* b)
{
  return std::fabs(std::fabs(dot(a, b)) - 1.0) < 0.001;
}

} // namespace

void eigen3(const double* const a[3], double values[3], double* const vectors[3])
{
  eigenvalues(a, values);
  double xFirstOfVector1 = 0.0;
  for (int k = 0; k < 3; ++k)
    eigenvector(a, values[k], k, xFirstOfVector1, vectors[k]);

  double* e0 = vectors[0];
  double* e1 = vectors[1];
  double* e2 = vectors[2];
  gramSchmidt(e0, e1, e2);
  if (nearlyParallel(e2, e0) || nearlyParallel(e2, e1))
    cross(e0, e1, e2);
  if (nearlyParallel(e1, e0))
    cross(e2, e0, e1);
  double n[3];
  cross(e0, e1, n);
  if ((e2[2] > 0.0 && n[2] < 0.0) || (e2[2] <= 0.0 && n[2] > 0.0))
    for (int i = 0; i < 3; ++i)
      e2[i] = -e2[i];
}

} // namespace D3D
