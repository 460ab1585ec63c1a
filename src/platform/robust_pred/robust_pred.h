#pragma once

#include "robust_pred_global.h"

namespace RobustPred
{

// Exact-sign orientation and in-circle tests on 2D points of doubles. A point is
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
  static double counterclockwise(bool flag, const double* a, const double* b, const double* c);

  // For a counter-clockwise triple a, b, c: > 0 when d lies strictly inside the
  // circle through them, < 0 outside, 0 exactly when the four are cocircular.
  // The sign reverses for a clockwise triple.
  static double incircle(bool flag, const double* a, const double* b, const double* c,
                         const double* d);
};

} // namespace RobustPred
