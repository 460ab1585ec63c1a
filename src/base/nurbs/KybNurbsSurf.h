#pragma once
// The least-squares fit of a NURBS surface to a range of points, as templates
// so that element containers can fit their own point iterators.

#include "KybNurbs.h"
#include "nurbs_surf.h"

#include "AdjResult.h"
#include "KybEquation.h"
#include "Plane3d.h"
#include "Polygon2d.h"
#include "eqn_manage.h"
#include "kyb_error.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace Kyb
{
namespace NurbsNS
{
// The best of the three graph planes x(y, z), y(x, z) and z(x, y), each fitted
// as a correction of the start plane x + y + z = 0 with unit weights. Returns
// the mean absolute distance of the points from the chosen plane, or -1 when
// no fit can be solved (the plane is then (0, 0, 0, 0)).
template <class Iterator>
double computeLeastSquaresPlane(Iterator begin, Iterator end, Plane3d& plane)
{
  EQN::EquationAdjustTemplate<3> system;
  double bestError = -1.0;
  for (int axis = 0; axis < 3; ++axis)
  {
    // The graph coordinate and the two coordinates it is a function of.
    const int first = axis == 0 ? 1 : 0;
    const int second = axis == 2 ? 1 : 2;
    unsigned int count = 0;
    for (Iterator it = begin; it != end; ++it)
    {
      const BaVec3d<double>& p = *it;
      const double c[3] = {p.x, p.y, p.z};
      const double row[3] = {c[first], c[second], 1.0};
      system.setObservation(row, c[axis] - c[first] - c[second]);
      ++count;
    }
    if (count == 0 || !system.solve())
      continue;
    double normal[3] = {1.0, 1.0, 1.0};
    normal[axis] = -1.0;
    normal[first] += system.getXValue(0);
    normal[second] += system.getXValue(1);
    Plane3d candidate;
    candidate.a = normal[0];
    candidate.b = normal[1];
    candidate.c = normal[2];
    candidate.d = system.getXValue(2);
    candidate.normalize();
    double sum = 0.0;
    for (Iterator it = begin; it != end; ++it)
      sum += std::fabs(candidate.distance(*it));
    const double error = sum / count;
    const bool usable = error >= 0.0 && error < std::numeric_limits<double>::max();
    if (usable && (bestError < 0.0 || error < bestError))
    {
      bestError = error;
      plane = candidate;
    }
  }
  if (bestError < 0.0)
  {
    plane.a = plane.b = plane.c = plane.d = 0.0;
    return -1.0;
  }
  return bestError;
}
// A point farther than maxDist (when that exceeds 1e-50) from the reference
// surface at its own parameters takes no part in a fit.
inline bool isRejected(const BaVec3d<double>& point, double u, double v, double maxDist, const NURBSSurf* reference)
{
  return maxDist > 1e-50 && (point - reference->getPoint(u, v)).length() > maxDist;
}
} // namespace NurbsNS

template <class Iterator>
bool NURBSSurf::computeParameters(Iterator begin, Iterator end, unsigned int n, std::vector<double>& paramsU,
                                  std::vector<double>& paramsV, std::vector<unsigned int>& orderU,
                                  std::vector<unsigned int>& orderV)
{
  Plane3d plane;
  if (NurbsNS::computeLeastSquaresPlane(begin, end, plane) < 0.0)
    return false;
  const BaVec3d<double> d1 = plane.getDirection1();
  const BaVec3d<double> d2 = plane.getDirection2();
  paramsU.assign(n, 0.0);
  paramsV.assign(n, 0.0);
  orderU.clear();
  orderV.clear();
  double minU = 0.0, maxU = 0.0, minV = 0.0, maxV = 0.0;
  unsigned int i = 0;
  for (Iterator it = begin; it != end && i < n; ++it, ++i)
  {
    const BaVec3d<double>& p = *it;
    paramsU[i] = d1.dot(p);
    paramsV[i] = d2.dot(p);
    minU = i == 0 || paramsU[i] < minU ? paramsU[i] : minU;
    maxU = i == 0 || paramsU[i] > maxU ? paramsU[i] : maxU;
    minV = i == 0 || paramsV[i] < minV ? paramsV[i] : minV;
    maxV = i == 0 || paramsV[i] > maxV ? paramsV[i] : maxV;
    NurbsNS::insertValueIntoIndex(orderU, paramsU, i);
    NurbsNS::insertValueIntoIndex(orderV, paramsV, i);
  }
  // Points without extent across a plane direction get no parameters there.
  const double spanU = maxU - minU;
  const double spanV = maxV - minV;
  if (!(spanU > 0.0 && spanV > 0.0) || !std::isfinite(spanU) || !std::isfinite(spanV))
    return false;
  for (unsigned int k = 0; k < n; ++k)
  {
    paramsU[k] = (paramsU[k] - minU) / spanU;
    paramsV[k] = (paramsV[k] - minV) / spanV;
  }
  return true;
}

template <class Iterator>
bool NURBSSurf::approximate(Iterator begin, Iterator end, unsigned int n, const std::vector<double>& paramsU,
                            const std::vector<double>& paramsV, AdjResult& result, double maxDist,
                            const NURBSSurf* reference)
{
  if (n != paramsU.size() || paramsU.size() != paramsV.size())
    progError("Kyb::NURBSSurf::approximate", "KybNurbsSurf", __LINE__, "points, u and v must have the same size");
  const auto [numU, numV] = getNumCPoints();
  const unsigned int unknowns = numU * numV;

  // Per point: the first control-point index of its spans and the non-zero
  // basis values.
  std::vector<unsigned int> firstU(n), firstV(n);
  std::vector<double> basisU(std::size_t(n) * (m_p + 1)), basisV(std::size_t(n) * (m_q + 1));
  std::vector<double> values;
  for (unsigned int i = 0; i < n; ++i)
  {
    const unsigned int spanU = NurbsNS::findSpan(paramsU[i], m_knotsU, m_p);
    NurbsNS::basicFncs(paramsU[i], spanU, m_knotsU, m_p, values);
    std::copy(values.begin(), values.end(), basisU.begin() + std::size_t(i) * (m_p + 1));
    firstU[i] = spanU - m_p;
    const unsigned int spanV = NurbsNS::findSpan(paramsV[i], m_knotsV, m_q);
    NurbsNS::basicFncs(paramsV[i], spanV, m_knotsV, m_q, values);
    std::copy(values.begin(), values.end(), basisV.begin() + std::size_t(i) * (m_q + 1));
    firstV[i] = spanV - m_q;
  }
  const auto skipped = [&](const BaVec3d<double>& p, unsigned int i) {
    return NurbsNS::isRejected(p, paramsU[i], paramsV[i], maxDist, reference);
  };

  EQN::EquationAdjust X(unknowns), Y(unknowns), Z(unknowns);
  std::vector<double> row(unknowns, ADJ::NO_ENTRY);
  unsigned int i = 0;
  for (Iterator it = begin; it != end && i < n; ++it, ++i)
  {
    const BaVec3d<double>& p = *it;
    if (skipped(p, i))
      continue;
    for (unsigned int a = 0; a <= m_p; ++a)
      for (unsigned int b = 0; b <= m_q; ++b)
      {
        const double nu = basisU[std::size_t(i) * (m_p + 1) + a];
        const double nv = basisV[std::size_t(i) * (m_q + 1) + b];
        if (nu != 0.0 && nv != 0.0)
          row[(firstU[i] + a) * numV + firstV[i] + b] = nv * nu;
      }
    X.setObservation(row, p.x, 1.0);
    Y.setObservation(row, p.y, 1.0);
    Z.setObservation(row, p.z, 1.0);
    for (unsigned int a = 0; a <= m_p; ++a)
      for (unsigned int b = 0; b <= m_q; ++b)
        row[(firstU[i] + a) * numV + firstV[i] + b] = ADJ::NO_ENTRY;
  }
  if (!X.solve() || !Y.solve() || !Z.solve())
    return false;
  for (unsigned int a = 0; a < numU; ++a)
    for (unsigned int b = 0; b < numV; ++b)
    {
      const unsigned int c = a * numV + b;
      m_cnet[b][a] = BaVecW3d<double>(X.getXValue(c), Y.getXValue(c), Z.getXValue(c), 1.0);
    }

  result.reset();
  i = 0;
  for (Iterator it = begin; it != end && i < n; ++it, ++i)
  {
    const BaVec3d<double>& p = *it;
    if (!skipped(p, i))
      result.addObservation(p, (p - getPoint(paramsU[i], paramsV[i])).length());
  }
  return true;
}

template <class Iterator>
bool NURBSSurf::fitOnce(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon, double maxDist,
                        const NURBSSurf* reference)
{
  const unsigned int n = static_cast<unsigned int>(std::distance(begin, end));
  std::vector<double> paramsU, paramsV;
  std::vector<unsigned int> orderU, orderV;
  if (!computeParameters(begin, end, n, paramsU, paramsV, orderU, orderV))
    return false;
  setupKnots(paramsU, paramsV, orderU, orderV);
  result.reset();
  if (!approximate(begin, end, n, paramsU, paramsV, result, maxDist, reference))
    return false;

  std::vector<BaVec2d<double>> kept;
  unsigned int i = 0;
  for (Iterator it = begin; it != end && i < n; ++it, ++i)
    if (!NurbsNS::isRejected(*it, paramsU[i], paramsV[i], maxDist, reference))
      kept.emplace_back(paramsU[i], paramsV[i]);
  polygon = Polygon2d(kept, polygon.isClosed()).getConvexHull();
  return true;
}

template <class Iterator>
bool NURBSSurf::adjust(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon)
{
  return fitOnce(begin, end, result, polygon, -1.0, nullptr);
}

template <class Iterator>
bool NURBSSurf::adjustWithRejection(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon, double factor)
{
  if (!adjust(begin, end, result, polygon))
    return false;
  if (factor < 1e-50)
    return true;
  const NURBSSurf reference(*this);
  return fitOnce(begin, end, result, polygon, factor * result.getSigma(), &reference);
}

} // namespace Kyb
