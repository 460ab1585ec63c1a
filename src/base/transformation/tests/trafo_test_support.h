#pragma once

#include "math_transformation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace TrafoTest
{
using Vec = Kyb::BaVec3d<double>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

inline Matrix3 product(const Matrix3& a, const Matrix3& b)
{
  Matrix3 result{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        result[r][c] += a[r][k] * b[k][c];
  return result;
}

// The single-axis rotations written out (they turn points by -a).
inline Matrix3 rotX(double a)
{
  const double c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}
inline Matrix3 rotY(double a)
{
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}
inline Matrix3 rotZ(double a)
{
  const double c = std::cos(a), s = std::sin(a);
  return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

inline Matrix3 rotationPart(const Kyb::Transformation& t)
{
  Matrix3 result{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      result[r][c] = t.getMatrix(c, r);
  return result;
}

inline void expectMatrixNear(const Matrix3& expected, const Matrix3& actual, double tolerance)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(expected[r][c], actual[r][c], tolerance) << "row " << r << " column " << c;
}

inline void expectVecNear(const Vec& expected, const Vec& actual, double tolerance)
{
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline double distance(const Vec& a, const Vec& b)
{
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
} // namespace TrafoTest
