#pragma once

#include "BaVec2d.h"
#include "math_global.h"

namespace Kyb
{
// The closed segment between two points.
class KYBMATH_EXPORT LineSegment2d
{
public:
  LineSegment2d() = default;
  LineSegment2d(const BaVec2d<double>& start, const BaVec2d<double>& end);

  const BaVec2d<double>& getStart() const { return m_start; }
  const BaVec2d<double>& getEnd() const { return m_end; }

  // True when the segments cross, overlap or touch (an end point on the other
  // segment counts), decided with exact orientation signs.
  bool overlap(const LineSegment2d& other) const;
  // Whether p lies on the closed segment, exactly.
  bool contains(const BaVec2d<double>& p) const;

private:
  BaVec2d<double> m_start;
  BaVec2d<double> m_end;
};

} // namespace Kyb
