#pragma once

#include <cmath>

namespace Kyb
{
// Below this length a vector counts as zero and has no direction.
inline constexpr double VECTOR_LENGTH_ZERO = 1e-50;

// The library's relative equality: a equals b when |a - b| <= eps * |b|, or,
// when b is 0, when |a| <= 1e-50. Not symmetric by design: b is the reference.
inline bool isEqual(double a, double b, double eps = 1e-12)
{
  if (b == 0.0)
    return std::fabs(a) <= VECTOR_LENGTH_ZERO;
  return std::fabs(a - b) <= eps * std::fabs(b);
}

} // namespace Kyb
