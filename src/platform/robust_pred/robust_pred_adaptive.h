#pragma once

#include "robust_pred_filter.h"

#include <array>

// Adaptive-precision predicates: a floating-point evaluation with a forward
// error bound, then exact expansion arithmetic when the bound cannot decide.
// Valid when every coordinate is 0 or has a magnitude within the predicate's
// safe range below; there no operation overflows and every nonzero
// intermediate value stays normal, which the error bounds and the exactness of
// the expansions rely on.

namespace RobustPred
{

// Exact sign once the floating-point filter could not decide.
double orientRefined(const std::array<double, 6>& p, double acx, double acy, double bcx, double bcy, double permanent);
double incircleRefined(const std::array<double, 8>& p, const std::array<double, 6>& d, double permanent);

inline double orientAdaptive(const std::array<double, 6>& p)
{
  const OrientTerms t(p);
  return t.decided() ? t.det : orientRefined(p, t.acx, t.acy, t.bcx, t.bcy, t.permanent);
}

inline double incircleAdaptive(const std::array<double, 8>& p)
{
  const IncircleTerms t(p);
  return t.decided() ? t.det : incircleRefined(p, t.d, t.permanent);
}

} // namespace RobustPred
