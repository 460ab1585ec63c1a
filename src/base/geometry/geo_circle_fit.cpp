#include "geo_circle_fit.h"

#include "Circle3d.h"
#include "KybEquation.h"
#include "Plane3d.h"
#include "kyb_error.h"
#include "math_transformation.h"

#include <algorithm>
#include <cmath>

namespace Kyb::Geometry
{
namespace
{
constexpr double DIVERGED = 1e15;
constexpr unsigned int MAX_PASSES = 40;

double coordinate(const BaVec3d<double>& p, unsigned int i)
{
  return i == 0 ? p.x : (i == 1 ? p.y : p.z);
}

double meanPlaneDistance(const Plane3d& plane, const std::vector<BaVec3d<double>>& points)
{
  double sum = 0.0;
  for (const BaVec3d<double>& p : points)
    sum += std::fabs(plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d);
  return sum / points.size();
}

// Regression of coordinate `dependent` on the other two, from the start plane
// a = b = c = 1, d = 0; -1 when it cannot be solved.
double regressPlane(EQN::EquationAdjustTemplate<3>& equation, const std::vector<BaVec3d<double>>& points,
                    unsigned int dependent, Plane3d* plane)
{
  const unsigned int u = dependent == 0 ? 1 : 0;
  const unsigned int v = dependent == 2 ? 1 : 2;
  for (const BaVec3d<double>& p : points)
  {
    const double row[3] = {coordinate(p, u), coordinate(p, v), 1.0};
    equation.setObservation(row, coordinate(p, dependent) - row[0] - row[1]);
  }
  if (points.empty() || !equation.solve())
    return -1.0;
  double coefficients[3];
  coefficients[dependent] = -1.0;
  coefficients[u] = 1.0 + equation.getXValue(0);
  coefficients[v] = 1.0 + equation.getXValue(1);
  *plane = Plane3d(BaVec3d<double>(coefficients[0], coefficients[1], coefficients[2]), equation.getXValue(2));
  if (!plane->normalize())
    return -1.0;
  return meanPlaneDistance(*plane, points);
}

struct CircleInPlane
{
  double x0 = 0.0, y0 = 0.0, radius = 0.0;
};

// Gauss-Newton on the centre (and the radius unless fixed) in plane
// coordinates; false on a singular pass, divergence or no convergence.
template <unsigned int N>
bool iterateCircle(const Transformation& toPlane, const std::vector<BaVec3d<double>>& points, CircleInPlane* c)
{
  EQN::EquationAdjustTemplate<N> equation;
  for (unsigned int pass = 1; pass <= MAX_PASSES; ++pass)
  {
    for (const BaVec3d<double>& p : points)
    {
      const double x = toPlane.transformX(p) - c->x0;
      const double y = toPlane.transformY(p) - c->y0;
      const double row[3] = {-2.0 * x, -2.0 * y, -2.0 * c->radius};
      equation.setObservation(row, c->radius * c->radius - (x * x + y * y), 1.0);
    }
    if (!equation.solve())
      return false;
    c->x0 += equation.getXValue(0);
    c->y0 += equation.getXValue(1);
    double corrections = std::fabs(equation.getXValue(0)) + std::fabs(equation.getXValue(1));
    if (N == 3)
    {
      c->radius = std::fabs(c->radius + equation.getXValue(N - 1));
      corrections += std::fabs(equation.getXValue(N - 1));
    }
    if (std::fabs(c->x0) > DIVERGED || std::fabs(c->y0) > DIVERGED || c->radius > DIVERGED)
      return false;
    if (pass == MAX_PASSES)
      return false;
    if (corrections / 3.0 <= 1e-9)
      return true;
  }
  return false;
}

template <class Point>
std::vector<BaVec3d<double>> positions(const std::vector<Point>& points)
{
  return std::vector<BaVec3d<double>>(points.begin(), points.end());
}
} // namespace

double fitBestPlane(const std::vector<BaVec3d<double>>& points, Plane3d* plane)
{
  EQN::EquationAdjustTemplate<3> equation;
  double best = -1.0;
  for (unsigned int dependent = 0; dependent < 3; ++dependent)
  {
    Plane3d candidate;
    const double score = regressPlane(equation, points, dependent, &candidate);
    if (score >= 0.0 && (best < 0.0 || score < best))
    {
      best = score;
      *plane = candidate;
    }
  }
  if (best < 0.0)
    *plane = Plane3d(BaVec3d<double>(0.0, 0.0, 0.0), 0.0);
  return best;
}

double fitCircleInPlane(const Plane3d& plane, const std::vector<BaVec3d<double>>& points, bool fixedRadius,
                        double radius, Circle3d* circle)
{
  if (points.empty())
    return -1.0;
  BaVec3d<double> centroid;
  BaVec3d<double> low(1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308);
  BaVec3d<double> high = low * -1.0;
  for (const BaVec3d<double>& p : points)
  {
    centroid += p;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  }
  centroid *= 1.0 / points.size();
  Transformation toPlane;
  if (!toPlane.compute3d2dTransformation(plane, plane.getNormal(), plane.perpend(centroid)))
    return -1.0;
  CircleInPlane fit;
  const BaVec3d<double> extent = high - low;
  fit.radius = fixedRadius ? radius : (extent.x + extent.y + extent.z) / 6.0;
  if (!(fixedRadius ? iterateCircle<2>(toPlane, points, &fit) : iterateCircle<3>(toPlane, points, &fit)))
    return -1.0;
  const BaVec3d<double> centre = toPlane.inverse().transformPoint(BaVec3d<double>(fit.x0, fit.y0, 0.0));
  double deviation = 0.0;
  for (const BaVec3d<double>& p : points)
    deviation += std::fabs((p - centre).length() - fit.radius);
  *circle = Circle3d(centre, plane.getNormal(), fit.radius);
  return deviation / points.size();
}

double adjustCircle(const std::vector<BaVec3d<double>>& points, Circle3d* circle)
{
  Plane3d plane;
  if (fitBestPlane(points, &plane) < 0.0)
    return -1.0;
  return fitCircleInPlane(plane, points, false, 0.0, circle);
}

double adjustCircle(const std::vector<BaVec3d<double>>& points, double radius, Circle3d* circle)
{
  Plane3d plane;
  if (fitBestPlane(points, &plane) < 0.0)
    return -1.0;
  return fitCircleInPlane(plane, points, true, radius, circle);
}

double adjustCircle(const std::vector<BaPoint3d<double>>& points, Circle3d* circle)
{
  return adjustCircle(positions(points), circle);
}

double adjustCircle(const std::vector<BaPoint3d<double>>& points, double radius, Circle3d* circle)
{
  return adjustCircle(positions(points), radius, circle);
}

bool createFrom3Points(const std::vector<BaVec3d<double>>& points, Circle3d* circle)
{
  if (points.size() != 3)
    KYB_PROG_ERROR("Not exact 3 point for creating a circle!");
  const double degrees = (points[1] - points[0]).angle(points[2] - points[0]) * 180.0 / 3.141592653589793;
  if (degrees < 0.01 || degrees > 179.99)
    return false;
  const Plane3d plane(points[0], points[1], points[2]);
  return fitCircleInPlane(plane, points, false, 0.0, circle) >= 0.0;
}

} // namespace Kyb::Geometry
