#pragma once

#include "BaVec3d.h"

namespace Kyb
{
// Point coordinates with the index of the measured point they belong to.
template <class T>
class BaPoint3d : public BaVec3d<T>
{
public:
  // The index of a point that belongs to no measured point.
  static constexpr int NO_INDEX = -1;

  constexpr BaPoint3d() = default;
  constexpr BaPoint3d(T xValue, T yValue, T zValue, int pointIndex = NO_INDEX)
      : BaVec3d<T>(xValue, yValue, zValue),
        index(pointIndex)
  {}

  constexpr explicit BaPoint3d(const BaVec3d<T>& v, int pointIndex = NO_INDEX) : BaVec3d<T>(v), index(pointIndex) {}

  constexpr int getIndex() const { return index; }
  constexpr void setIndex(int pointIndex) { index = pointIndex; }

  constexpr bool operator==(const BaPoint3d&) const = default;

  int index = NO_INDEX;
};

} // namespace Kyb
