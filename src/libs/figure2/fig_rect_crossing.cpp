#include "fig_rect_crossing.h"

#include "LineSegment2d.h"
#include "Polygon2d.h"
#include "Rect.h"

#include <algorithm>
#include <vector>

namespace Kyb::Fig2
{
bool findBorderCrossing(const Rect& rect, const BaVec2d<double>& a, const BaVec2d<double>& b, BaVec2d<double>* crossing)
{
  const BaVec2d<double>& lo = rect.min;
  const BaVec2d<double>& hi = rect.max;
  const Polygon2d border({lo, {lo.x, hi.y}, hi, {hi.x, lo.y}}, true);
  std::vector<BaVec2d<double>> points;
  if (!border.intersect(LineSegment2d(a, b), &points) || points.empty())
    return false;
  *crossing = *std::min_element(points.begin(), points.end(),
                                [&](const auto& p, const auto& q) { return (p - a).length() < (q - a).length(); });
  return true;
}
} // namespace Kyb::Fig2
