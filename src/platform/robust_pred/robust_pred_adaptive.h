#pragma once

#include "robust_pred_determinant.h"

#include <array>
#include <cmath>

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

// Relative rounding error of one operation, and the error bounds of the
// floating-point determinants relative to their permanents (the terms summed
// in absolute value).
constexpr double kEpsilon = 0x1p-53;
constexpr double kOrientBoundA = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kIncircleBoundA = (10.0 + 96.0 * kEpsilon) * kEpsilon;

// Exact sign once the floating-point filter could not decide.
double orientRefined(const std::array<double, 6>& p, double acx, double acy, double bcx, double bcy,
                     double permanent);
double incircleRefined(const std::array<double, 8>& p, const std::array<double, 6>& d, double permanent);

// The filters are inline: most calls end here, in the caller's code.
// Coordinates of a, b, c as ax, ay, bx, by, cx, cy.
inline double orientAdaptive(const std::array<double, 6>& p)
{
  const double acx = p[0] - p[4], acy = p[1] - p[5];
  const double bcx = p[2] - p[4], bcy = p[3] - p[5];
  const double left = acx * bcy;
  const double right = acy * bcx;
  const double det = left - right;
  const double permanent = std::fabs(left) + std::fabs(right);
  if (std::fabs(det) >= kOrientBoundA * permanent)
    return det;
  return orientRefined(p, acx, acy, bcx, bcy, permanent);
}

// Coordinates of a, b, c, d as ax, ay, ..., dx, dy.
inline double incircleAdaptive(const std::array<double, 8>& p)
{
  const std::array<double, 6> d{p[0] - p[6], p[1] - p[7], p[2] - p[6], p[3] - p[7], p[4] - p[6], p[5] - p[7]};
  const double det = incircleDeterminant(d[0], d[1], d[2], d[3], d[4], d[5]);
  const double aLift = d[0] * d[0] + d[1] * d[1];
  const double bLift = d[2] * d[2] + d[3] * d[3];
  const double cLift = d[4] * d[4] + d[5] * d[5];
  const double permanent = (std::fabs(d[2] * d[5]) + std::fabs(d[4] * d[3])) * aLift +
                           (std::fabs(d[4] * d[1]) + std::fabs(d[0] * d[5])) * bLift +
                           (std::fabs(d[0] * d[3]) + std::fabs(d[2] * d[1])) * cLift;
  if (std::fabs(det) > kIncircleBoundA * permanent)
    return det;
  return incircleRefined(p, d, permanent);
}

} // namespace RobustPred
