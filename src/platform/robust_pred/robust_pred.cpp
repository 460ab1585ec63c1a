#include "robust_pred.h"

#include "robust_pred_adaptive.h"
#include "robust_pred_determinant.h"
#include "robust_pred_exact_integer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace RobustPred
{

namespace
{

template <std::size_t K>
bool allFinite(const std::array<double, K>& xy)
{
  return std::all_of(xy.begin(), xy.end(), [](double v) { return std::isfinite(v); });
}

// Scaling every coordinate by the same power of two multiplies the determinant
// by a positive power of two and is exact, so it keeps the sign; possible when
// the nonzero coordinates span fewer binary orders than the safe range.
template <std::size_t K>
std::optional<std::array<double, K>> scaledIntoRange(const std::array<double, K>& xy, SafeRange range)
{
  int lowest = INT_MAX, highest = INT_MIN;
  for (double v : xy)
  {
    if (v != 0.0)
    {
      lowest = std::min(lowest, std::ilogb(v));
      highest = std::max(highest, std::ilogb(v));
    }
  }
  if (highest - lowest > range.highest - range.lowest - 1)
    return std::nullopt;
  const int shift = range.highest - 1 - highest;
  std::array<double, K> scaled;
  std::transform(xy.begin(), xy.end(), scaled.begin(), [shift](double v) { return std::ldexp(v, shift); });
  return scaled;
}

// Every coordinate as an integer multiple of the smallest unit among them.
template <std::size_t K>
std::array<ExactInteger, K> exactIntegers(const std::array<double, K>& xy)
{
  int unit = INT_MAX;
  for (double v : xy)
    if (v != 0.0)
      unit = std::min(unit, ExactInteger::unitExponentOf(v));
  std::array<ExactInteger, K> integers;
  std::transform(xy.begin(), xy.end(), integers.begin(), [unit](double v) { return ExactInteger(v, unit); });
  return integers;
}

double orientSignExact(const std::array<double, 6>& xy)
{
  const auto n = exactIntegers(xy);
  return orientDeterminant(n[0] - n[4], n[1] - n[5], n[2] - n[4], n[3] - n[5]).sign();
}

double incircleSignExact(const std::array<double, 8>& xy)
{
  const auto n = exactIntegers(xy);
  return incircleDeterminant(n[0] - n[6], n[1] - n[7], n[2] - n[6], n[3] - n[7], n[4] - n[6], n[5] - n[7]).sign();
}

template <std::size_t K>
using Adaptive = double (*)(const std::array<double, K>&);

// Kept out of line so that the common in-range call stays lean.
template <std::size_t K>
[[gnu::noinline]] double evaluateOutOfRange(const std::array<double, K>& xy, SafeRange range, Adaptive<K> adaptive,
                                            Adaptive<K> exactSign)
{
  if (!allFinite(xy))
    return std::numeric_limits<double>::quiet_NaN();
  if (const auto scaled = scaledIntoRange(xy, range))
    return adaptive(*scaled);
  return exactSign(xy);
}

template <std::size_t K>
double evaluate(const std::array<double, K>& xy, SafeRange range, Adaptive<K> adaptive, Adaptive<K> exactSign)
{
  if (inRange(xy, range))
    return adaptive(xy);
  return evaluateOutOfRange(xy, range, adaptive, exactSign);
}

} // namespace

double Predicate::counterclockwiseExact(const double* a, const double* b, const double* c)
{
  return evaluate<6>({a[0], a[1], b[0], b[1], c[0], c[1]}, kOrientRange, orientAdaptive, orientSignExact);
}

double Predicate::incircleExact(const double* a, const double* b, const double* c, const double* d)
{
  return evaluate<8>({a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]}, kIncircleRange, incircleAdaptive,
                     incircleSignExact);
}

} // namespace RobustPred
