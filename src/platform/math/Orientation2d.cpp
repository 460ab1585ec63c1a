#include "Orientation2d.h"

#include "robust_pred.h"

namespace Kyb
{
int orientation2d(const BaVec2d<double>& a, const BaVec2d<double>& b, const BaVec2d<double>& c)
{
  const double pa[2] = {a.x, a.y};
  const double pb[2] = {b.x, b.y};
  const double pc[2] = {c.x, c.y};
  const double sign = RobustPred::Predicate::counterclockwise(false, pa, pb, pc);
  return (sign > 0) - (sign < 0);
}

} // namespace Kyb
