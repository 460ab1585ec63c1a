// Transformations constructed from planes, lines and points.
#include "math_transformation.h"

#include "BaMath.h"
#include "Line3d.h"
#include "Plane3d.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace Kyb
{
namespace
{
using Vec = BaVec3d<double>;

double determinant(const Vec& r0, const Vec& r1, const Vec& r2)
{
  return r0.dot(r1.cross(r2));
}

// The missing coordinates of a target triangle with the given side lengths:
// D1.x from its y and z, D2.x and D2.y from its z. Empty when unreachable.
std::optional<std::vector<BaPoint3d<double>>> completeTriangle(const std::vector<BaPoint3d<double>>& source,
                                                               std::vector<BaPoint3d<double>> target, bool side1,
                                                               bool side2)
{
  const Vec s0 = source[0], s1 = source[1], s2 = source[2];
  const double d01 = (s1 - s0).lengthSquared();
  const double d02 = (s2 - s0).lengthSquared();
  const double d12 = (s2 - s1).lengthSquared();
  BaPoint3d<double>& t0 = target[0];
  BaPoint3d<double>& t1 = target[1];
  BaPoint3d<double>& t2 = target[2];

  const double t = (t1.y - t0.y) * (t1.y - t0.y) + (t1.z - t0.z) * (t1.z - t0.z) - d01;
  if (t > 0.0)
    return std::nullopt;
  t1.x = side1 ? t0.x + std::sqrt(-t) : t0.x - std::sqrt(-t);

  // Intersect the circles about D0 and D1 in the plane z = D2.z.
  const double r0 = d02 - (t2.z - t0.z) * (t2.z - t0.z);
  const double r1 = d12 - (t2.z - t1.z) * (t2.z - t1.z);
  const double a = 2.0 * (t1.x - t0.x), b = 2.0 * (t1.y - t0.y);
  const double norm = a * a + b * b;
  if (isEqual(norm, 0.0))
    return std::nullopt;
  // Radical line a*x + b*y = k, put into the first circle: y^2 + B*y + C = 0.
  const double k = r0 - r1 - t0.x * t0.x + t1.x * t1.x - t0.y * t0.y + t1.y * t1.y;
  const double e = k - a * t0.x;
  const double B = -2.0 * (e * b + a * a * t0.y) / norm;
  const double C = (e * e + a * a * (t0.y * t0.y - r0)) / norm;
  const double discriminant = B * B / 4.0 - C;
  if (discriminant < 0.0)
    return std::nullopt;
  const double ya = -B / 2.0 + std::sqrt(discriminant);
  const double yb = -B / 2.0 - std::sqrt(discriminant);

  auto xFor = [&](double y) {
    const double w = r0 - (y - t0.y) * (y - t0.y);
    if (w <= 0.0)
      return t0.x;
    auto misfit = [&](double x) { return std::fabs((Vec(x, y, t2.z) - Vec(t1)).lengthSquared() - d12); };
    const double plus = t0.x + std::sqrt(w), minus = t0.x - std::sqrt(w);
    return misfit(plus) < misfit(minus) ? plus : minus;
  };
  const double xa = xFor(ya), xb = xFor(yb);

  // The turn from edge D0-D1 to D0-candidate a, brought into (-pi, pi].
  double phi = std::atan2(ya - t0.y, xa - t0.x) - std::atan2(t1.y - t0.y, t1.x - t0.x);
  if (phi <= -std::numbers::pi)
    phi += 2.0 * std::numbers::pi;
  else if (phi > std::numbers::pi)
    phi -= 2.0 * std::numbers::pi;
  const bool useA = (phi > 0.0) == side2;
  t2.x = useA ? xa : xb;
  t2.y = useA ? ya : yb;
  return target;
}

// Origin at point 0, x along point 1, z normal to the triangle.
std::optional<Transformation> triangleFrame(const Vec& p0, const Vec& p1, const Vec& p2)
{
  Vec x = p1 - p0;
  Vec z = x.cross(p2 - p0);
  if ((p2 - p0).length() <= VECTOR_LENGTH_ZERO || !x.normalize() || !z.normalize())
    return std::nullopt;
  Transformation result;
  if (!result.computeTransformationCSToCartesian({x, z.cross(x)}, p0))
    return std::nullopt;
  return result;
}
} // namespace

Transformation Transformation::frame(const Vec& r0, const Vec& r1, const Vec& r2, const Vec& origin)
{
  const double rows[4][4] = {{r0.x, r0.y, r0.z, -r0.dot(origin)},
                             {r1.x, r1.y, r1.z, -r1.dot(origin)},
                             {r2.x, r2.y, r2.z, -r2.dot(origin)},
                             {0, 0, 0, 1}};
  return Transformation(rows);
}

Transformation Transformation::translation(const Vec& t)
{
  return Transformation(t, Vec(0, 0, 0), 1.0);
}

Transformation Transformation::axisRotation(const Vec& axis, double angle)
{
  const double x = axis.x, y = axis.y, z = axis.z;
  const double c = std::cos(angle), s = std::sin(angle), C = 1.0 - c;
  const double rows[4][4] = {{x * x * C + c, x * y * C + z * s, x * z * C - y * s, 0},
                             {x * y * C - z * s, y * y * C + c, y * z * C + x * s, 0},
                             {x * z * C + y * s, y * z * C - x * s, z * z * C + c, 0},
                             {0, 0, 0, 1}};
  return Transformation(rows);
}

bool Transformation::computeTransformationAngle(Vec translation, Vec axis, double angle)
{
  if (!axis.normalize())
    return false;
  *this = axisRotation(axis, angle);
  m[3] = translation.x;
  m[7] = translation.y;
  m[11] = translation.z;
  return true;
}

bool Transformation::computeTransformationRotateAxis(Vec point, Vec axis, double angle)
{
  if (!axis.normalize())
    return false;
  Transformation result = translation(-point);
  result.append(axisRotation(axis, angle));
  result.append(translation(point));
  *this = result;
  return true;
}

bool Transformation::computeTransformationRotateAxis(const Line3d& line, double angle)
{
  return computeTransformationRotateAxis(line.getPoint(), line.getDirection(), angle);
}

bool Transformation::computeTransformationCSToCartesian(const std::vector<Vec>& axes, const Vec& origin)
{
  Vec a = axes.at(0), b = axes.at(1);
  if (!a.normalize() || !b.normalize())
    return false;
  *this = frame(a, b, a.cross(b), origin);
  return true;
}

bool Transformation::computeTransformationPointAndPlane(Plane3d plane, Vec point, bool towardPoint)
{
  const double a = plane.a, b = plane.b, c = plane.c, d = plane.d;
  Vec onPlane, inPlane;
  if (std::fabs(c) > VECTOR_LENGTH_ZERO)
    onPlane = {0, 0, -d / c}, inPlane = {1, 1, -(a + b) / c};
  else if (isEqual(b, 0.0))
  {
    if (isEqual(a, 0.0))
      return false;
    onPlane = {-d / a, 0, 0}, inPlane = {-(b + c) / a, 1, 1};
  }
  else
    onPlane = {0, -d / b, 0}, inPlane = {1, -(a + c) / b, 1};

  Vec normal = plane.getNormal();
  if (!inPlane.normalize() || !normal.normalize())
    return false;
  const double side = a * point.x + b * point.y + c * point.z + d;
  if (towardPoint ? side < 0.0 : side > 0.0)
    normal = -normal;
  Vec second = normal.cross(inPlane);
  if (!second.normalize())
    return false;
  *this = frame(inPlane, second, normal, onPlane);
  return true;
}

bool Transformation::computeTransformationPointAndPlane(const Plane3d& plane, const Vec& direction, Vec origin)
{
  Vec normal = plane.getNormal();
  Vec second = normal.cross(direction);
  Vec first = second.cross(normal);
  // A direction along the normal has no projection into the plane.
  if (!first.normalize() || !second.normalize() || !normal.normalize())
    return false;
  *this = frame(first, second, normal, origin);
  return true;
}

bool Transformation::computeTransformationPointAndPlane(const Plane3d& plane, const Vec& origin)
{
  return computeTransformationPointAndPlane(plane, plane.getDirection1(), origin);
}

bool Transformation::computeTransformation3Planes(Plane3d p1, Plane3d p2, Plane3d p3, Vec q1, bool side1, Vec q2,
                                                  bool side2)
{
  const Vec n1 = p1.getNormal(), n2 = p2.getNormal(), n3 = p3.getNormal();
  const double det = determinant(n1, n2, n3);
  if (std::fabs(det) <= VECTOR_LENGTH_ZERO)
    return false;
  // Cramer's rule for ni . X = -di.
  const Vec right(-p1.d, -p2.d, -p3.d);
  const Vec column0(n1.x, n2.x, n3.x), column1(n1.y, n2.y, n3.y), column2(n1.z, n2.z, n3.z);
  const Vec origin(determinant(right, column1, column2) / det, determinant(column0, right, column2) / det,
                   determinant(column0, column1, right) / det);

  Vec x = n1.cross(n2);
  if (!x.normalize())
    return false;
  const double s1 = (q1 - origin).dot(x);
  if ((s1 < 0.0 && side1) || (s1 > 0.0 && !side1))
    x = -x;
  Vec z = x.cross(n2);
  const double s2 = (q2 - origin).dot(z);
  if ((s2 < 0.0 && side2) || (s2 > 0.0 && !side2))
    z = -z;
  if (!z.normalize())
    return false;
  Vec y = z.cross(x);
  if (!y.normalize())
    return false;
  *this = frame(x, y, z, origin);
  return true;
}

bool Transformation::computeTransformationXAxisAndPlane(Plane3d plane, Vec a, Vec b, Vec target)
{
  Vec x = b - a, z = plane.getNormal();
  if (!x.normalize() || !z.normalize())
    return false;
  Vec y = z.cross(x);
  if (!y.normalize())
    return false;
  Transformation result = frame(x, y, z, a);
  result.append(translation(target));
  *this = result;
  return true;
}

bool Transformation::compute3d2dTransformation(Plane3d plane, Vec view, Vec origin)
{
  const Vec normal = plane.getNormal();
  Transformation result;
  if (!result.computeTransformationPointAndPlane(plane, plane.getPointOnPlane() + normal, normal.dot(view) < 0.0))
    return false;
  result.append(translation(-result.transformPoint(origin)));
  *this = result;
  return true;
}

bool Transformation::computeMirrorTransformation(Plane3d plane)
{
  const Vec foot = plane.perpend(Vec(0, 0, 0));
  Vec normal = plane.getNormal();
  Transformation result;
  if (!normal.normalize() || !result.compute3d2dTransformation(plane, normal, foot))
    return false;
  const Transformation back = result.inverse();
  result.append(Transformation(Vec(1, 1, -1)));
  result.append(back);
  *this = result;
  return true;
}

bool Transformation::computeLineToLineTransformation(const Line3d& source, const Line3d& target)
{
  auto lineFrame = [](const Line3d& line, Transformation& result) {
    Vec a = line.getDirection();
    a.normalize();
    return result.computeTransformationCSToCartesian({a, a.getOrthogonal()}, line.getPoint());
  };
  Transformation result, targetFrame;
  if (!lineFrame(source, result) || !lineFrame(target, targetFrame))
    return false;
  result.append(targetFrame.inverse());
  *this = result;
  return true;
}

bool Transformation::computeTransformation3Points(const std::vector<BaPoint3d<double>>& source,
                                                  std::vector<BaPoint3d<double>>& target, bool side1, bool side2)
{
  const std::optional<std::vector<BaPoint3d<double>>> completed = completeTriangle(source, target, side1, side2);
  if (!completed)
    return false;
  const std::vector<BaPoint3d<double>>& d = *completed;
  const std::optional<Transformation> sourceFrame = triangleFrame(source[0], source[1], source[2]);
  const std::optional<Transformation> targetFrame = triangleFrame(d[0], d[1], d[2]);
  if (!sourceFrame || !targetFrame)
    return false;
  Transformation result = *sourceFrame;
  result.append(targetFrame->inverse());
  *this = result;
  target = d;
  return true;
}

bool Transformation::computeTransformation3Points(const std::vector<Vec>& source, std::vector<Vec>& target, bool side1,
                                                  bool side2)
{
  const std::vector<BaPoint3d<double>> sourcePoints(source.begin(), source.end());
  std::vector<BaPoint3d<double>> targetPoints(target.begin(), target.end());
  if (!computeTransformation3Points(sourcePoints, targetPoints, side1, side2))
    return false;
  target.assign(targetPoints.begin(), targetPoints.end());
  return true;
}

} // namespace Kyb
