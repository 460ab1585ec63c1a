#pragma once

#include "BaVec2d.h"
#include "math_global.h"

namespace Kyb
{
// An axis-parallel rectangle. A new rectangle is empty (invalid) until a point
// is added.
class KYBMATH_EXPORT Rect
{
public:
  Rect();
  Rect(const BaVec2d<double>& minimum, const BaVec2d<double>& maximum);

  void reset();
  void addPoint(const BaVec2d<double>& point);
  void addRect(const Rect& rect);
  bool isValid() const;

  BaVec2d<double> getSize() const;
  BaVec2d<double> getCenter() const;
  bool isInside(const BaVec2d<double>& point) const;
  // Whether the rectangles share at least a point.
  bool intersect(const Rect& rect) const;

  BaVec2d<double> min;
  BaVec2d<double> max;
};

} // namespace Kyb
