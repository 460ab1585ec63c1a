#pragma once
// Points on known shapes, with optional normal noise along the surface
// normal, for the fit tests.

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace fit_shapes
{

using Vec = std::array<double, 3>;

inline Vec add(const Vec& a, const Vec& b, double s = 1.0)
{
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
inline double dot(const Vec& a, const Vec& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec cross(const Vec& a, const Vec& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline Vec unit(const Vec& a)
{
  const double l = std::sqrt(dot(a, a));
  return {a[0] / l, a[1] / l, a[2] / l};
}

// Orthonormal frame (e1, e2, axis) around a unit axis.
struct Frame
{
  Vec e1, e2, axis;
  explicit Frame(const Vec& dir) : axis(unit(dir))
  {
    const Vec helper = std::fabs(axis[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
    e1 = unit(cross(helper, axis));
    e2 = cross(axis, e1);
  }
  Vec at(const Vec& origin, double x, double y, double z) const { return add(add(add(origin, e1, x), e2, y), axis, z); }
};

struct Noise
{
  std::mt19937 gen;
  std::normal_distribution<double> dist;
  explicit Noise(double sigma, unsigned seed = 7) : gen(seed), dist(0.0, sigma > 0 ? sigma : 1.0), sigma(sigma) {}
  double operator()() { return sigma > 0 ? dist(gen) : 0.0; }
  double sigma;
};

// Spread of n values over [lo, hi] that is not a regular grid.
inline double spread(int i, int n, double lo, double hi)
{
  const double f = std::fmod(0.6180339887 * (i + 1), 1.0);
  (void)n;
  return lo + (hi - lo) * f;
}

} // namespace fit_shapes
