#include "nurbs_curve.h"

#include "Line3d.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace
{
// A diverging or oscillating Newton sequence that stays inside the range
// would not stop otherwise.
constexpr unsigned int MAX_NEWTON_ITERATIONS = 100;
} // namespace

double NURBSCurve::findStartValue(const BaVec3d<double>& point, double umin, double umax, unsigned int steps) const
{
  umin = std::max(umin, m_knots.front());
  umax = std::min(umax, m_knots.back());
  const double delta = (umax - umin) / steps;
  double best = umin;
  double bestDistance = (getPointOnCurve(umin) - point).length();
  for (unsigned int i = 1; i <= steps; ++i)
  {
    const double u = umin + i * delta;
    const double distance = (getPointOnCurve(u) - point).length();
    if (distance < bestDistance)
    {
      bestDistance = distance;
      best = u;
    }
  }
  return best;
}

BaVec3d<double> NURBSCurve::projectPointOnCurve(const BaVec3d<double>& point, double umin, double umax,
                                                unsigned int steps, double eps, double* u) const
{
  const double eps2 = eps * eps;
  double current = findStartValue(point, umin, umax, steps);
  *u = current;
  std::vector<BaVec3d<double>> C;
  for (unsigned int iteration = 0; iteration < MAX_NEWTON_ITERATIONS; ++iteration)
  {
    getDerivatives(current, 2, C);
    const BaVec3d<double> D = C[0] - point;
    const double num = C[1].dot(D);
    const double tangent2 = C[1].dot(C[1]);
    const double next = current - num / (tangent2 + C[2].dot(D));
    *u = next;
    if (num * num / (tangent2 * D.dot(D)) <= eps2 || std::isnan(next))
    {
      *u = current;
      break;
    }
    if (next < umin)
    {
      *u = umin;
      break;
    }
    if (next > umax)
    {
      *u = umax;
      break;
    }
    if ((C[1] * (next - current)).lengthSquared() <= eps2)
      break;
    current = next;
  }
  return C[0];
}

bool NURBSCurve::appendTesselation(double tolerance, double u0, double u1, std::vector<double>& params) const
{
  const double um = (u0 + u1) * 0.5;
  // An interval that floating point cannot halve any more is final.
  if (!(u0 < um && um < u1))
    return false;
  Line3d chord;
  chord.createFromPoints(getPointOnCurve(u0), getPointOnCurve(u1));
  // A deviation that is not a number (a weight sum of zero) ends the splitting.
  if (!(chord.distance(getPointOnCurve(um)) > tolerance))
    return false;
  appendTesselation(tolerance, u0, um, params);
  params.push_back(um);
  return true;
}

std::vector<BaVec3d<double>> NURBSCurve::tesselate(double tolerance, std::vector<double>& params) const
{
  params.clear();
  std::vector<BaVec3d<double>> points;
  if (!(tolerance > 0.0))
    return points;
  const double step = 1.0 / (2.0 * getNumCPoints() - 1.0);
  params.push_back(0.0);
  double u0 = 0.0;
  double u1 = step;
  while (u1 <= 1.0)
  {
    if (appendTesselation(tolerance, u0, u1, params))
    {
      u0 = params.back();
      continue;
    }
    params.push_back(u1);
    u0 = u1;
    u1 += step;
    if (step > 0.001 && std::fabs(u1 - 1.0) < 1e-6)
      u1 = 1.0;
  }
  points.reserve(params.size());
  for (double t : params)
    points.push_back(getPointOnCurve(t));
  return points;
}

std::vector<BaVec3d<double>> NURBSCurve::samplePoints(double distance, double tolerance,
                                                      std::vector<double>& params) const
{
  std::vector<BaVec3d<double>> samples;
  params.clear();
  if (!(distance > 0.0) || !(tolerance > 0.0))
    return samples;
  std::vector<double> t;
  const std::vector<BaVec3d<double>> polyline = tesselate(tolerance, t);

  samples.push_back(polyline[0]);
  params.push_back(0.0);
  BaVec3d<double> current = polyline[0];
  double remaining = distance;
  for (std::size_t i = 1; i < polyline.size();)
  {
    const BaVec3d<double> along = polyline[i] - current;
    const double length = along.length();
    // A polyline that is not a number (a weight sum of zero) cannot be walked.
    if (!std::isfinite(length))
      break;
    if (remaining > length)
    {
      remaining -= length;
      current = polyline[i];
      ++i;
      continue;
    }
    BaVec3d<double> direction = along;
    direction.normalize(1.0);
    const BaVec3d<double> next = current + direction * remaining;
    // A spacing below the resolution of the coordinates would never move on.
    if (next == current)
      break;
    current = next;
    double u = 0.0;
    samples.push_back(projectPointOnCurve(current, t[i - 1], t[i], 5, tolerance / 10.0, &u));
    params.push_back(u);
    remaining = distance;
  }
  return samples;
}

} // namespace Kyb
