#include "nurbs_curve.h"

#include "KybNurbs.h"

#include "KybEquation.h"
#include "eqn_manage.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace
{
// Chord-length parameters in [0, 1]; false when the points span no length.
bool chordLengthParameters(const std::vector<BaVec3d<double>>& points, std::vector<double>& params)
{
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += (points[i] - points[i - 1]).length();
  if (!(total > 0.0) || !std::isfinite(total))
    return false;
  params.assign(points.size(), 0.0);
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    params[i] = params[i - 1] + (points[i] - points[i - 1]).length() / total;
  params.back() = 1.0;
  return true;
}
} // namespace

double NURBSCurve::approximate(const std::vector<BaVec3d<double>>& points, std::vector<double>& params)
{
  if (points.size() < 2)
    return -1.0;
  std::vector<double> newParams;
  if (!chordLengthParameters(points, newParams))
    return -1.0;
  params = std::move(newParams);

  const unsigned int p = m_degree;
  const unsigned int k = getNumCPoints();
  const double d = double(points.size() - 1) / (k - p);
  for (unsigned int j = 1; j < k - p; ++j)
  {
    const double x = j * d;
    const unsigned int i = static_cast<unsigned int>(x);
    const double a = x - i;
    m_knots[p + j] = (1.0 - a) * params[i] + a * params[i + 1];
  }

  EQN::EquationAdjust systems[3] = {EQN::EquationAdjust(k), EQN::EquationAdjust(k), EQN::EquationAdjust(k)};
  std::vector<double> N;
  std::vector<double> row(k);
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    const unsigned int span = NurbsNS::findSpan(params[i], m_knots, p);
    NurbsNS::basicFncs(params[i], span, m_knots, p, N);
    std::fill(row.begin(), row.end(), ADJ::NO_ENTRY);
    for (unsigned int j = 0; j <= p; ++j)
      if (N[j] != 0.0)
        row[span - p + j] = N[j];
    systems[0].setObservation(row, points[i].x, 1.0);
    systems[1].setObservation(row, points[i].y, 1.0);
    systems[2].setObservation(row, points[i].z, 1.0);
  }
  for (EQN::EquationAdjust& system : systems)
    if (!system.solve())
      return -1.0;
  for (unsigned int j = 0; j < k; ++j)
    m_cpoints[j] = BaVecW3d<double>(systems[0].getXValue(j), systems[1].getXValue(j), systems[2].getXValue(j), 1.0);

  double largest = 0.0;
  for (std::size_t i = 0; i < points.size(); ++i)
    largest = std::max(largest, (points[i] - getPointOnCurve(params[i])).lengthSquared());
  return std::sqrt(largest);
}

double NURBSCurve::fit(const std::vector<BaVec3d<double>>& points, double tolerance)
{
  std::vector<double> params;
  for (;;)
  {
    const double deviation = approximate(points, params);
    if (deviation < 0.0)
      return -1.0;
    if (deviation <= tolerance)
      return deviation;
    m_cpoints.emplace_back(0.0, 0.0, 0.0, 0.0);
    m_knots.push_back(1.0);
  }
}

} // namespace Kyb
