#pragma once

#include "BaVec2d.h"
#include "math_global.h"

namespace Kyb
{
// An infinite line in the plane: a point and a direction of any length.
class KYBMATH_EXPORT Line2d
{
public:
  Line2d() = default;
  Line2d(const BaVec2d<double>& point, const BaVec2d<double>& direction);

  // The line through both points, directed from the first to the second.
  void createFromPoints(const BaVec2d<double>& first, const BaVec2d<double>& second);

  const BaVec2d<double>& getPoint() const { return m_point; }
  const BaVec2d<double>& getDirection() const { return m_direction; }

  BaVec2d<double> perpend(const BaVec2d<double>& p) const;
  double distance(const BaVec2d<double>& p) const;
  // The crossing point; false for parallel lines (|d1 x d2| <= 1e-12 |d1| |d2|).
  bool intersect(const Line2d& other, BaVec2d<double>* point) const;

private:
  BaVec2d<double> m_point;
  BaVec2d<double> m_direction{1.0, 0.0};
};

} // namespace Kyb
