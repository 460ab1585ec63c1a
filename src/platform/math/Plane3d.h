#pragma once

#include "BaPoint3d.h"
#include "math_global.h"

#include <vector>

namespace Kyb
{
class Line3d;

// The plane a*x + b*y + c*z + d = 0. The normal (a, b, c) need not be of unit
// length; after normalize() the expression is the signed distance.
class KYBMATH_EXPORT Plane3d
{
public:
  // Distance up to which a point counts as lying on the plane.
  static constexpr double POINT_EPSILON_ZERO = 1e-10;

  // The plane z = 0.
  Plane3d() = default;
  Plane3d(const BaVec3d<double>& normal, const BaVec3d<double>& point);
  // `distance` is taken as the coefficient d as given.
  Plane3d(const BaVec3d<double>& normal, double distance);
  // The plane through three points, with the normal (p2 - p1) x (p3 - p1);
  // zero for points on a line.
  Plane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3);

  BaVec3d<double> getNormal() const { return {a, b, c}; }
  // False, and the plane unchanged, for a zero normal.
  bool normalize();
  void invertDirection();

  // Signed distance, positive on the side the normal points to.
  double distance(const BaVec3d<double>& p) const;
  BaVec3d<double> perpend(const BaVec3d<double>& p) const;
  bool isPointOnPlane(const BaVec3d<double>& p, double epsilon = POINT_EPSILON_ZERO) const;
  // The point of the plane nearest to the origin.
  BaVec3d<double> getPointOnPlane() const;
  // Unit directions in the plane that form a right-handed frame with the unit
  // normal (dir1 x dir2 = n); they depend on the normal's direction only.
  BaVec3d<double> getDirection1() const;
  BaVec3d<double> getDirection2() const;

  // False when the line is parallel to the plane.
  bool intersect(const Line3d& line, BaVec3d<double>* point) const;
  // The line where two planes meet; false for parallel planes.
  bool intersect(const Plane3d& other, Line3d* line) const;
  // The plane through `point` spanned by two directions, met by a line.
  static bool intersect(const BaVec3d<double>& point, const BaVec3d<double>& direction1,
                        const BaVec3d<double>& direction2, const Line3d& line, BaVec3d<double>* result);

  // The total-least-squares plane (unit normal along the smallest axis of the
  // scatter). Returns the RMS distance, or a negative value for fewer than 3
  // points or points that span no plane.
  double adjust(const std::vector<BaVec3d<double>>& points);
  double adjust(const std::vector<BaPoint3d<double>>& points);

  double a = 0.0;
  double b = 0.0;
  double c = 1.0;
  double d = 0.0;

private:
  template <class Point>
  double adjustPoints(const std::vector<Point>& points);
};

} // namespace Kyb
