#pragma once

#include "BaMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kyb
{
// A vector of three components; T is double, float or int (int triples are the
// "triples" of the parameter syntax).
template <class T>
class BaVec3d
{
public:
  constexpr BaVec3d() = default;
  constexpr BaVec3d(T xValue, T yValue, T zValue) : x(xValue), y(yValue), z(zValue) {}

  // Exact equality; isEqual compares with the library's relative tolerance.
  constexpr bool operator==(const BaVec3d&) const = default;

  // The component along axis 0 (x), 1 (y) or 2 (z); any other axis is z.
  constexpr T& operator[](unsigned int axis) { return axis == 0 ? x : (axis == 1 ? y : z); }
  constexpr const T& operator[](unsigned int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }

  constexpr BaVec3d operator+(const BaVec3d& v) const { return {T(x + v.x), T(y + v.y), T(z + v.z)}; }
  constexpr BaVec3d operator-(const BaVec3d& v) const { return {T(x - v.x), T(y - v.y), T(z - v.z)}; }
  constexpr BaVec3d operator-() const { return {T(-x), T(-y), T(-z)}; }
  constexpr BaVec3d operator*(T f) const { return {T(x * f), T(y * f), T(z * f)}; }
  constexpr BaVec3d operator/(T d) const { return {T(x / d), T(y / d), T(z / d)}; }
  constexpr BaVec3d& operator+=(const BaVec3d& v) { return *this = *this + v; }
  constexpr BaVec3d& operator-=(const BaVec3d& v) { return *this = *this - v; }
  constexpr BaVec3d& operator*=(T f) { return *this = *this * f; }
  constexpr BaVec3d& operator/=(T d) { return *this = *this / d; }

  constexpr T dot(const BaVec3d& v) const { return x * v.x + y * v.y + z * v.z; }
  // this x v
  constexpr BaVec3d cross(const BaVec3d& v) const
  {
    return {T(y * v.z - z * v.y), T(z * v.x - x * v.z), T(x * v.y - y * v.x)};
  }
  constexpr T lengthSquared() const { return dot(*this); }
  double length() const { return std::sqrt(double(x) * x + double(y) * y + double(z) * z); }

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
    z = T(z * factor);
    return true;
  }
  bool normalize(double newLength = 1.0) { return setLength(newLength); }

  // A vector orthogonal to this one: the two components of largest magnitude
  // swapped with a sign change, the third set to 0.
  constexpr BaVec3d getOrthogonal() const
  {
    const T ax = x < 0 ? T(-x) : x;
    const T ay = y < 0 ? T(-y) : y;
    const T az = z < 0 ? T(-z) : z;
    if (ay > ax && ax < az)
      return {T(0), z, T(-y)};
    if (ay <= ax && ay < az)
      return {z, T(0), T(-x)};
    return {y, T(-x), T(0)};
  }

  // The angle to v in [0, pi]: acos where it is well conditioned, asin of the
  // cross product near 0 and pi. 0 when either vector is zero.
  double angle(const BaVec3d& v) const
  {
    const double lengths = length() * v.length();
    if (lengths <= VECTOR_LENGTH_ZERO)
      return 0.0;
    const double c = double(dot(v)) / lengths;
    if (std::fabs(c) <= 0.7071067811865476)
      return std::acos(c);
    const double s = std::min(1.0, cross(v).length() / lengths);
    return c > 0 ? std::asin(s) : std::numbers::pi - std::asin(s);
  }

  bool isEqual(const BaVec3d& v, double eps = 1e-12) const
  {
    return Kyb::isEqual(x, v.x, eps) && Kyb::isEqual(y, v.y, eps) && Kyb::isEqual(z, v.z, eps);
  }

  T x{};
  T y{};
  T z{};
};

template <class T>
constexpr BaVec3d<T> operator*(T factor, const BaVec3d<T>& v)
{
  return v * factor;
}

} // namespace Kyb
