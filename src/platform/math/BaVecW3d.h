#pragma once

#include "BaVec3d.h"

namespace Kyb
{
// A homogeneous vector: x, y, z and a weight w, consecutive in this order.
template <class T>
class BaVecW3d : public BaVec3d<T>
{
public:
  constexpr BaVecW3d() = default;
  constexpr BaVecW3d(T xValue, T yValue, T zValue, T weight) : BaVec3d<T>(xValue, yValue, zValue), w(weight) {}

  constexpr bool operator==(const BaVecW3d&) const = default;

  T w{};
};

} // namespace Kyb
