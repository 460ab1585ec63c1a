#pragma once

#include "fig_global.h"

#include "BaVec2d.h"

namespace Kyb
{
class Rect;

namespace Fig2
{
// Whether the segment from `a` to `b` crosses the border of `rect`; the
// crossing nearest to `a` is stored in `crossing`.
KYBFIGURE2_EXPORT bool findBorderCrossing(const Rect& rect, const BaVec2d<double>& a, const BaVec2d<double>& b,
                                          BaVec2d<double>* crossing);
} // namespace Fig2
} // namespace Kyb
