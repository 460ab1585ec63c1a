#pragma once
// Curves with closed forms shared by the curve tests.

#include "../nurbs_curve.h"
#include "nurbs_test_vec.h"

#include <cmath>
#include <numbers>

namespace NurbsTest
{

// The quarter of the unit circle in z = 0 from (1, 0, 0) to (0, 1, 0) as a
// rational quadratic: exactly on the circle for every parameter.
inline Kyb::NURBSCurve quarterCircle(double radius = 1.0)
{
  Kyb::NURBSCurve curve(2, 3);
  const double w = std::numbers::sqrt2 / 2;
  curve.setCPoint(0, Vec(radius, 0, 0), 1.0);
  curve.setCPoint(1, Vec(radius * w, radius * w, 0), w); // stored weighted
  curve.setCPoint(2, Vec(0, radius, 0), 1.0);
  return curve;
}

// The cubic Bezier curve with control points (0,0,0), (1,2,0), (2,2,0), (3,0,0):
// C(u) = (3u, 6u(1-u), 0).
inline Kyb::NURBSCurve bezierArch()
{
  Kyb::NURBSCurve curve(3, 4);
  curve.setCPoint(0, Vec(0, 0, 0), 1.0);
  curve.setCPoint(1, Vec(1, 2, 0), 1.0);
  curve.setCPoint(2, Vec(2, 2, 0), 1.0);
  curve.setCPoint(3, Vec(3, 0, 0), 1.0);
  return curve;
}
inline Vec bezierArchPoint(double u)
{
  return {3 * u, 6 * u * (1 - u), 0};
}

} // namespace NurbsTest
