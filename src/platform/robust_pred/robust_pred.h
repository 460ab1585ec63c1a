#pragma once

#include "robust_pred_filter.h"
#include "robust_pred_global.h"

namespace RobustPred
{

// Exact-sign orientation and in-circle tests on 2D points of doubles; the
// floating-point filter that decides most calls is inline. A point is
// a pointer to its x followed by its y. Only the sign of a result is meaningful;
// it is exact for every finite input (adaptive exact arithmetic, with exact
// integer arithmetic where the coordinates span too many binary orders for
// expansions of doubles). A non-finite coordinate gives NaN. Reentrant: no state.
class ROBUSTPRED_EXPORT Predicate
{
public:
  Predicate() = delete;

  // > 0 when a, b, c run counter-clockwise, < 0 when clockwise, 0 exactly when
  // they are collinear. The flag is accepted for callers' sake; results are always exact.
  static double counterclockwise(bool, const double* a, const double* b, const double* c)
  {
    const std::array<double, 6> p{a[0], a[1], b[0], b[1], c[0], c[1]};
    if (inRange(p, kOrientRange))
      if (const OrientTerms t(p); t.decided())
        return t.det;
    return counterclockwiseExact(a, b, c);
  }

  // For a counter-clockwise triple a, b, c: > 0 when d lies strictly inside the
  // circle through them, < 0 outside, 0 exactly when the four are cocircular.
  // The sign reverses for a clockwise triple.
  static double incircle(bool, const double* a, const double* b, const double* c, const double* d)
  {
    const std::array<double, 8> p{a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]};
    if (inRange(p, kIncircleRange))
      if (const IncircleTerms t(p); t.decided())
        return t.det;
    return incircleExact(a, b, c, d);
  }

private:
  // The whole evaluation: filter, exact expansions, scaling and exact integers.
  static double counterclockwiseExact(const double* a, const double* b, const double* c);
  static double incircleExact(const double* a, const double* b, const double* c, const double* d);
};

} // namespace RobustPred
