#pragma once

#include "BaMath.h"

#include <cmath>

namespace Kyb
{
// A vector of two components; T is double, float or int (int pairs are the
// "tuples" of the parameter syntax).
template <class T>
class BaVec2d
{
public:
  constexpr BaVec2d() = default;
  constexpr BaVec2d(T xValue, T yValue) : x(xValue), y(yValue) {}

  // Exact equality; isEqual compares with the library's relative tolerance.
  constexpr bool operator==(const BaVec2d&) const = default;

  constexpr BaVec2d operator+(const BaVec2d& v) const { return {T(x + v.x), T(y + v.y)}; }
  constexpr BaVec2d operator-(const BaVec2d& v) const { return {T(x - v.x), T(y - v.y)}; }
  constexpr BaVec2d operator-() const { return {T(-x), T(-y)}; }
  constexpr BaVec2d operator*(T factor) const { return {T(x * factor), T(y * factor)}; }
  constexpr BaVec2d operator/(T divisor) const { return {T(x / divisor), T(y / divisor)}; }
  constexpr BaVec2d& operator+=(const BaVec2d& v) { return *this = *this + v; }
  constexpr BaVec2d& operator-=(const BaVec2d& v) { return *this = *this - v; }
  constexpr BaVec2d& operator*=(T factor) { return *this = *this * factor; }
  constexpr BaVec2d& operator/=(T divisor) { return *this = *this / divisor; }

  constexpr T dot(const BaVec2d& v) const { return x * v.x + y * v.y; }
  // The z component of the 3D cross product: positive when v lies
  // counter-clockwise of this vector.
  constexpr T cross(const BaVec2d& v) const { return x * v.y - y * v.x; }
  constexpr T lengthSquared() const { return dot(*this); }
  double length() const { return std::hypot(double(x), double(y)); }

  // Scales the vector to `newLength`; a vector of length <= 1e-50 has no
  // direction and is left unchanged (false).
  bool setLength(double newLength)
  {
    const double current = length();
    // Non-finite components (damaged data) have no direction either.
    if (!(current > VECTOR_LENGTH_ZERO) || !std::isfinite(current))
      return false;
    const double factor = newLength / current;
    x = T(x * factor);
    y = T(y * factor);
    return true;
  }
  bool normalize(double newLength = 1.0) { return setLength(newLength); }

  // The vector turned by +90 degrees.
  constexpr BaVec2d getOrthogonal() const { return {T(-y), x}; }

  // The angle to v in [0, pi]; 0 when either vector is zero.
  double angle(const BaVec2d& v) const { return std::atan2(std::fabs(double(cross(v))), double(dot(v))); }

  bool isEqual(const BaVec2d& v, double eps = 1e-12) const
  {
    return Kyb::isEqual(x, v.x, eps) && Kyb::isEqual(y, v.y, eps);
  }

  T x{};
  T y{};
};

template <class T>
constexpr BaVec2d<T> operator*(T factor, const BaVec2d<T>& v)
{
  return v * factor;
}

} // namespace Kyb
