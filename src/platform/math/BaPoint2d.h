#pragma once

#include "BaVec2d.h"

namespace Kyb
{
// Point coordinates with the index of the measured point they belong to.
template <class T>
class BaPoint2d : public BaVec2d<T>
{
public:
  // The index of a point that belongs to no measured point.
  static constexpr int NO_INDEX = -1;

  constexpr BaPoint2d() = default;
  constexpr BaPoint2d(T xValue, T yValue, int pointIndex = NO_INDEX) : BaVec2d<T>(xValue, yValue), index(pointIndex) {}

  constexpr explicit BaPoint2d(const BaVec2d<T>& v, int pointIndex = NO_INDEX) : BaVec2d<T>(v), index(pointIndex) {}

  constexpr int getIndex() const { return index; }
  constexpr void setIndex(int pointIndex) { index = pointIndex; }

  constexpr bool operator==(const BaPoint2d&) const = default;

  int index = NO_INDEX;
};

} // namespace Kyb
