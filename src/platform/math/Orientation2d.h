#pragma once

#include "BaVec2d.h"
#include "math_global.h"

namespace Kyb
{
// The exact sign of the orientation of a, b, c: 1 counter-clockwise, -1
// clockwise, 0 exactly collinear (the exact predicate of libRobustPred).
KYBMATH_EXPORT int orientation2d(const BaVec2d<double>& a, const BaVec2d<double>& b, const BaVec2d<double>& c);

} // namespace Kyb
