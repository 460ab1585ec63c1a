#pragma once

// The floating-point filters of the predicates, inline so that the common,
// clearly decided call ends in the caller's code. A filter's result is valid
// when every coordinate is 0 or has a magnitude within the predicate's safe
// range; there no operation overflows and every nonzero intermediate value
// stays normal, which the error bounds rely on.

#include "robust_pred_determinant.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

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

// Branch-free: on the bit patterns of magnitudes the range is one unsigned
// interval, into which zero is mapped; infinities and NaN lie above it.
template <std::size_t K>
inline bool inRange(const std::array<double, K>& xy, const SafeRange& range)
{
  const std::uint64_t lowBits = std::bit_cast<std::uint64_t>(range.low);
  const std::uint64_t spanBits = std::bit_cast<std::uint64_t>(range.high) - lowBits;
  bool inside = true;
  for (double v : xy)
  {
    const std::uint64_t magnitude = std::bit_cast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
    inside &= (magnitude == 0 ? lowBits : magnitude) - lowBits < spanBits;
  }
  return inside;
}

// Coordinates of a, b, c as ax, ay, bx, by, cx, cy.
struct OrientTerms
{
  double acx, acy, bcx, bcy, det, permanent;

  explicit OrientTerms(const std::array<double, 6>& p)
      : acx(p[0] - p[4]),
        acy(p[1] - p[5]),
        bcx(p[2] - p[4]),
        bcy(p[3] - p[5])
  {
    const double left = acx * bcy;
    const double right = acy * bcx;
    det = left - right;
    permanent = std::fabs(left) + std::fabs(right);
  }
  bool decided() const { return std::fabs(det) >= kOrientBoundA * permanent; }
};

// Coordinates of a, b, c, d as ax, ay, ..., dx, dy; differences to d.
struct IncircleTerms
{
  std::array<double, 6> d;
  double det, permanent;

  explicit IncircleTerms(const std::array<double, 8>& p)
      : d{p[0] - p[6], p[1] - p[7], p[2] - p[6], p[3] - p[7], p[4] - p[6], p[5] - p[7]}
  {
    det = incircleDeterminant(d[0], d[1], d[2], d[3], d[4], d[5]);
    const double aLift = d[0] * d[0] + d[1] * d[1];
    const double bLift = d[2] * d[2] + d[3] * d[3];
    const double cLift = d[4] * d[4] + d[5] * d[5];
    permanent = (std::fabs(d[2] * d[5]) + std::fabs(d[4] * d[3])) * aLift +
                (std::fabs(d[4] * d[1]) + std::fabs(d[0] * d[5])) * bLift +
                (std::fabs(d[0] * d[3]) + std::fabs(d[2] * d[1])) * cLift;
  }
  bool decided() const { return std::fabs(det) > kIncircleBoundA * permanent; }
};

} // namespace RobustPred
