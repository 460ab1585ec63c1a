#include "Orientation2d.h"

#include <array>
#include <cmath>
#include <limits>

namespace Kyb
{
namespace
{
void twoSum(double a, double b, double& sum, double& error)
{
  sum = a + b;
  const double bVirtual = sum - a;
  const double aVirtual = sum - bVirtual;
  error = (a - aVirtual) + (b - bVirtual);
}

// An exact product as the rounded product and its rounding error.
void twoProduct(double a, double b, double& product, double& error)
{
  product = a * b;
  error = std::fma(a, b, -product);
}

// Sign of the exact sum of the terms: Grow-Expansion keeps a non-overlapping
// expansion whose largest non-zero component carries the sign.
int exactSign(const std::array<double, 12>& terms)
{
  std::array<double, 13> expansion{};
  int length = 0;
  for (double term : terms)
  {
    double carry = term;
    for (int i = 0; i < length; ++i)
      twoSum(carry, expansion[i], carry, expansion[i]);
    expansion[length++] = carry;
  }
  for (int i = length - 1; i >= 0; --i)
    if (expansion[i] != 0.0)
      return expansion[i] > 0.0 ? 1 : -1;
  return 0;
}
} // namespace

int orientation2d(const BaVec2d<double>& a, const BaVec2d<double>& b, const BaVec2d<double>& c)
{
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  constexpr double epsilon = std::numeric_limits<double>::epsilon() * 0.5;
  constexpr double errorBound = (3.0 + 16.0 * epsilon) * epsilon;
  if (std::fabs(det) > errorBound * (std::fabs(left) + std::fabs(right)))
    return det > 0.0 ? 1 : -1;

  // det = ax*by - ax*cy - ay*bx + ay*cx + bx*cy - by*cx, every product exact.
  std::array<double, 12> terms;
  const std::array<std::array<double, 2>, 6> factors{{{a.x, b.y}, {-a.x, c.y}, {-a.y, b.x},
                                                       {a.y, c.x}, {b.x, c.y}, {-b.y, c.x}}};
  for (int i = 0; i < 6; ++i)
    twoProduct(factors[i][0], factors[i][1], terms[2 * i], terms[2 * i + 1]);
  return exactSign(terms);
}

} // namespace Kyb
