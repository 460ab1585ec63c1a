#pragma once

#include <array>

namespace Kyb
{
// A 4x4 matrix of 16 values stored row by row.
template <class T>
class BaMatrix4x4
{
public:
  constexpr BaMatrix4x4() = default;
  constexpr explicit BaMatrix4x4(const std::array<T, 16>& rowByRow) : m(rowByRow) {}

  static constexpr BaMatrix4x4 identity()
  {
    BaMatrix4x4 result;
    for (int i = 0; i < 4; ++i)
      result(i, i) = T(1);
    return result;
  }

  constexpr T& operator()(int row, int column) { return m[4 * row + column]; }
  constexpr const T& operator()(int row, int column) const { return m[4 * row + column]; }

  constexpr BaMatrix4x4 operator*(const BaMatrix4x4& b) const
  {
    BaMatrix4x4 result;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k)
          result(r, c) += (*this)(r, k) * b(k, c);
    return result;
  }

  constexpr bool operator==(const BaMatrix4x4&) const = default;

  std::array<T, 16> m{};
};

} // namespace Kyb
