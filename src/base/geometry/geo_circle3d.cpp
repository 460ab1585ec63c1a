#include "geo_circle3d.h"

#include "Circle3d.h"
#include "Line3d.h"
#include "Plane3d.h"

#include <cmath>
#include <limits>

namespace Kyb::Geometry
{
namespace
{
constexpr double EPSILON = std::numeric_limits<double>::epsilon();

// The 2x2 determinant of the coordinate pair (i, j) of a and b.
double pairDeterminant(const BaVec3d<double>& a, const BaVec3d<double>& b, int i, int j)
{
  const double ai[3] = {a.x, a.y, a.z};
  const double bi[3] = {b.x, b.y, b.z};
  return ai[i] * bi[j] - ai[j] * bi[i];
}

double coordinate(const BaVec3d<double>& v, int i)
{
  return i == 0 ? v.x : (i == 1 ? v.y : v.z);
}

bool degenerateCentre(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3,
                      BaVec3d<double>* centre)
{
  const bool e = (p2 - p1).lengthSquared() < EPSILON;
  const bool f = (p3 - p1).lengthSquared() < EPSILON;
  const bool g = (p2 - p3).lengthSquared() < EPSILON;
  if (e && f)
    *centre = p1;
  else if (e)
    *centre = (p1 + p3) * 0.5;
  else if (f || g)
    *centre = (p1 + p2) * 0.5;
  else
    return false;
  return true;
}
} // namespace

double signedRadialDistance(const Circle3d& circle, const BaVec3d<double>& p)
{
  return Line3d(circle.getCenter(), circle.getNormal()).distance(p) - circle.getRadius();
}

double radialDistance(const Circle3d& circle, const BaVec3d<double>& p)
{
  return std::fabs(signedRadialDistance(circle, p));
}

double signedDistance(const Circle3d& circle, const BaVec3d<double>& p, BaVec3d<double>* foot)
{
  const BaVec3d<double> inPlane = Plane3d(circle.getNormal(), circle.getCenter()).perpend(p) - circle.getCenter();
  const double sign = inPlane.length() < circle.getRadius() ? -1.0 : 1.0;
  const double distance = circle.distance(p, foot);
  return sign * distance;
}

bool createCircumCircle(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3,
                        Circle3d* circle)
{
  const BaVec3d<double> u = p2 - p1;
  const BaVec3d<double> v = p3 - p1;
  const BaVec3d<double> n = v.cross(u);
  BaVec3d<double> centre;
  if (n.lengthSquared() < EPSILON)
  {
    if (!degenerateCentre(p1, p2, p3, &centre))
      return false;
  }
  else
  {
    // p1 + u/2 + s (u x n) = p1 + v/2 + t (v x n) in two coordinates; the pair
    // with the largest determinant is the best conditioned.
    const BaVec3d<double> un = u.cross(n);
    const BaVec3d<double> vn = v.cross(n);
    const double hxy = pairDeterminant(un, vn, 0, 1);
    const double exz = pairDeterminant(un, vn, 0, 2);
    const double jyz = pairDeterminant(un, vn, 1, 2);
    int i = 1, j = 2;
    double det = jyz;
    if (std::fabs(hxy) > std::fabs(exz) && std::fabs(hxy) > std::fabs(jyz))
      i = 0, j = 1, det = hxy;
    else if (std::fabs(exz) > std::fabs(hxy) && std::fabs(exz) > std::fabs(jyz))
      i = 0, j = 2, det = exz;
    // s un - t vn = (v - u)/2
    const BaVec3d<double> rhs = (v - u) * 0.5;
    const double s = (coordinate(rhs, i) * coordinate(vn, j) - coordinate(rhs, j) * coordinate(vn, i)) / det;
    centre = (p1 + p2 + un * (2.0 * s)) * 0.5;
  }
  *circle = Circle3d(centre, n, (centre - p1).length());
  return true;
}

void intersectSegment(const Circle3d& circle, const BaVec3d<double>& a, const BaVec3d<double>& b,
                      std::vector<BaVec3d<double>>* out)
{
  const BaVec3d<double>& c = circle.getCenter();
  const BaVec3d<double>& n = circle.getNormal();
  if (std::fabs((a - c).dot(n)) > 1e-6 || std::fabs((b - c).dot(n)) > 1e-6)
    return;
  const BaVec3d<double> e = b - a;
  const double w = e.lengthSquared();
  if (w == 0.0)
    return;
  const double l = e.dot(c - a);
  const double r = circle.getRadius();
  const double disc = (l * l / w - ((c - a).lengthSquared() - r * r)) / w;
  if (disc < 0.0)
    return;
  const double root = std::sqrt(disc);
  const double mid = l / w;
  const auto appendOnSegment = [&](double t) {
    if (t >= 0.0 && t <= 1.0)
      out->push_back(a + e * t);
  };
  appendOnSegment(mid + root);
  if (root >= 1e-10)
    appendOnSegment(mid - root);
}

} // namespace Kyb::Geometry
