#pragma once

#include <array>

// Adaptive-precision predicates: a floating-point evaluation with a forward
// error bound, then exact expansion arithmetic when the bound cannot decide.
// Valid when every coordinate is 0 or has a magnitude within the predicate's
// safe range below; there no operation overflows and every nonzero
// intermediate value stays normal, which the error bounds and the exactness of
// the expansions rely on.

namespace RobustPred
{

// Nonzero |x| must lie in [2^lowest, 2^highest) = [low, high).
struct SafeRange
{
  int lowest;
  int highest;
  double low;
  double high;
};

constexpr double powerOfTwo(int exponent)
{
  double v = 1.0;
  for (; exponent > 0; --exponent)
    v *= 2.0;
  for (; exponent < 0; ++exponent)
    v /= 2.0;
  return v;
}

constexpr SafeRange safeRange(int lowest, int highest)
{
  return {lowest, highest, powerOfTwo(lowest), powerOfTwo(highest)};
}

// Degree 2 in the coordinates: products of differences stay above 2^-1004.
constexpr SafeRange kOrientRange = safeRange(-450, 450);
// Degree 4: products of four differences stay above 2^-1008.
constexpr SafeRange kIncircleRange = safeRange(-200, 200);

// Coordinates of a, b, c as ax, ay, bx, by, cx, cy.
double orientAdaptive(const std::array<double, 6>& p);
// Coordinates of a, b, c, d as ax, ay, ..., dx, dy.
double incircleAdaptive(const std::array<double, 8>& p);

} // namespace RobustPred
