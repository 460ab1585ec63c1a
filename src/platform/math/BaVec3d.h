#pragma once

namespace Kyb
{
// A vector of three components; T is double, float or int (int triples are the
// "triples" of the parameter syntax).
template<class T>
class BaVec3d
{
public:
  constexpr BaVec3d() = default;
  constexpr BaVec3d(T xValue, T yValue, T zValue) : x(xValue), y(yValue), z(zValue) {}

  constexpr bool operator==(const BaVec3d&) const = default;

  T x{};
  T y{};
  T z{};
};

} // namespace Kyb
