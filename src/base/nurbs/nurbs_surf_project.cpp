#include "nurbs_surf.h"

#include "nurbs_surf_fatal.h"

#include "Polygon2d.h"
#include "eqn_manage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kyb
{
using NurbsNS::surfFatal;

namespace
{
constexpr unsigned int MAX_NEWTON_PASSES = 21;

// Grid value i of a window; rounding must not carry the last one past the
// window's end (nor the surface's domain).
double gridValue(unsigned int i, double step, double from, double to)
{
  return std::min(i * step + from, to);
}

// The sign of the distance: the side of S_v x S_u that the point lies on.
double signedDistance(const BaVec3d<double>& point, const StorageMatrix<BaVec3d<double>>& skl)
{
  const BaVec3d<double> offset = point - skl[0][0];
  const BaVec3d<double> normal = skl[0][1].cross(skl[1][0]);
  const double d = offset.length();
  return offset.dot(normal) < 0.0 ? -d : d;
}
} // namespace

double NURBSSurf::findCloserArea(const BaVec3d<double>& point, double& uFrom, double& uTo, double& vFrom, double& vTo,
                                 const Polygon2d* domain, unsigned int steps, double& u, double& v) const
{
  const double uFrom0 = uFrom, uTo0 = uTo, vFrom0 = vFrom, vTo0 = vTo;
  const double du = (uTo0 - uFrom0) / steps;
  const double dv = (vTo0 - vFrom0) / steps;
  double best = std::numeric_limits<double>::max();
  for (unsigned int i = 0; i <= steps; ++i)
  {
    const double ui = gridValue(i, du, uFrom0, uTo0);
    for (unsigned int j = 0; j <= steps; ++j)
    {
      const double vj = gridValue(j, dv, vFrom0, vTo0);
      if (domain && !domain->isInPolygon(BaVec2d<double>(ui, vj)))
        continue;
      const double d2 = (point - getPoint(ui, vj)).lengthSquared();
      if (d2 < best)
      {
        best = d2;
        u = ui;
        v = vj;
        uFrom = ui - du;
        uTo = ui + du;
        vFrom = vj - dv;
        vTo = vj + dv;
      }
    }
  }
  uFrom = std::max(uFrom, uFrom0);
  vFrom = std::max(vFrom, vFrom0);
  uTo = std::min(uTo, uTo0);
  vTo = std::min(vTo, vTo0);
  return std::sqrt(best);
}

BaVec3d<double> NURBSSurf::refineProjection(const BaVec3d<double>& point, double uFrom, double uTo, double vFrom,
                                            double vTo, const Polygon2d* domain, unsigned int steps, double eps,
                                            double& u, double& v, double& dist) const
{
  dist = 0.0;
  for (;;)
  {
    const double previous = dist;
    const double window[4] = {uFrom, uTo, vFrom, vTo};
    dist = findCloserArea(point, uFrom, uTo, vFrom, vTo, domain, steps, u, v);
    const bool lastPass = std::fabs(((uTo - uFrom) + vTo) - vFrom) < eps;
    // A window that no longer shrinks (a tolerance of 0, or no grid point
    // found) would repeat the same pass forever.
    const bool unchanged = window[0] == uFrom && window[1] == uTo && window[2] == vFrom && window[3] == vTo;
    if (lastPass || unchanged || !(std::fabs(previous - dist) >= eps))
      break;
  }
  StorageMatrix<BaVec3d<double>> skl;
  getDerivatives(u, v, 1, skl);
  dist = std::copysign(dist, signedDistance(point, skl));
  return skl[0][0];
}

BaVec3d<double> NURBSSurf::projectPoint(BaVec3d<double> point, double uFrom, double uTo, double vFrom, double vTo,
                                        unsigned int steps, double eps, double& u, double& v, double& dist) const
{
  if (!(uFrom >= 0.0 && uTo <= 1.0 && uFrom <= uTo && vFrom >= 0.0 && vTo <= 1.0 && vFrom <= vTo))
    surfFatal("Kyb::NURBSSurf::projectPoint", __LINE__, "Out of range (umin-umax/vmin-vmax)");
  if (steps < 3)
    surfFatal("Kyb::NURBSSurf::projectPoint", __LINE__, "steps < 3");
  // A surface without a finite point anywhere in the window keeps these.
  u = uFrom;
  v = vFrom;
  return refineProjection(point, uFrom, uTo, vFrom, vTo, nullptr, steps, eps, u, v, dist);
}

BaVec3d<double> NURBSSurf::projectPoint(BaVec3d<double> point, const Polygon2d& domain, unsigned int steps, double eps,
                                        double& u, double& v, double& dist) const
{
  if (steps < 3)
    surfFatal("Kyb::NURBSSurf::projectPoint", __LINE__, "steps < 3");
  return refineProjection(point, 0.0, 1.0, 0.0, 1.0, &domain, steps, eps, u, v, dist);
}

BaVec2d<double> NURBSSurf::invertPoint(const BaVec3d<double>& point, double eps) const
{
  double best = (point - getPoint(0.0, 0.0)).length();
  double u = 0.0;
  double v = 0.0;
  for (double knotU : m_knotsU)
    for (double knotV : m_knotsV)
    {
      const double d = (point - getPoint(knotU, knotV)).length();
      if (d < best)
      {
        best = d;
        u = knotU;
        v = knotV;
      }
    }

  StorageMatrix<BaVec3d<double>> skl;
  EQN::EquationAdjust system(2);
  for (unsigned int pass = 1; pass <= MAX_NEWTON_PASSES; ++pass)
  {
    getDerivatives(u, v, 2, skl);
    const BaVec3d<double> r = skl[0][0] - point;
    const BaVec3d<double>& Su = skl[1][0];
    const BaVec3d<double>& Sv = skl[0][1];
    const double f = Su.dot(r);
    const double g = Sv.dot(r);
    if (std::fabs(f) + std::fabs(g) < eps)
      break;
    const double mixed = Su.dot(Sv) + r.dot(skl[1][1]);
    system.setObservation({Su.dot(Su) + r.dot(skl[2][0]), mixed}, -f, 1.0);
    system.setObservation({mixed, Sv.dot(Sv) + r.dot(skl[0][2])}, -g, 1.0);
    if (!system.solve())
      break;
    const double deltaU = system.getXValue(0);
    const double deltaV = system.getXValue(1);
    // A singular or non-finite system gives no usable step.
    if (!std::isfinite(deltaU) || !std::isfinite(deltaV))
      break;
    u = std::clamp(u + deltaU, 0.0, 1.0);
    v = std::clamp(v + deltaV, 0.0, 1.0);
  }
  return {u, v};
}

double NURBSSurf::distance(const BaVec3d<double>& point, BaVec3d<double>* surfacePoint, double eps) const
{
  const BaVec2d<double> uv = invertPoint(point, eps);
  StorageMatrix<BaVec3d<double>> skl;
  getDerivatives(uv.x, uv.y, 1, skl);
  if (surfacePoint)
    *surfacePoint = skl[0][0];
  return signedDistance(point, skl);
}

double NURBSSurf::distance(BaVec3d<double> point, double eps) const
{
  return distance(point, nullptr, eps);
}

} // namespace Kyb
