#pragma once

namespace Kyb
{
// A vector of two components; T is double, float or int (int pairs are the
// "tuples" of the parameter syntax).
template<class T>
class BaVec2d
{
public:
  constexpr BaVec2d() = default;
  constexpr BaVec2d(T xValue, T yValue) : x(xValue), y(yValue) {}

  constexpr bool operator==(const BaVec2d&) const = default;

  T x{};
  T y{};
};

} // namespace Kyb
