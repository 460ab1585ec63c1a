#include "robust_pred_adaptive.h"

#include "robust_pred_determinant.h"
#include "robust_pred_expansion.h"

#include <cmath>
#include <initializer_list>

namespace RobustPred
{

namespace
{

// Relative rounding error of one operation.
constexpr double kEpsilon = 0x1p-53;
// Forward error bounds of the floating-point determinants, relative to their permanents.
constexpr double kOrientBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
constexpr double kIncircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;

bool allZero(std::initializer_list<double> values)
{
  for (double v : values)
    if (v != 0.0)
      return false;
  return true;
}

// Exact orientation once the filter failed. When all differences were computed
// exactly, their one-component expansions suffice; otherwise each difference
// becomes its exact two-component expansion.
double orientExact(const std::array<double, 6>& p, double acx, double acy, double bcx, double bcy)
{
  const double acxTail = twoDiffTail(p[0], p[4], acx);
  const double acyTail = twoDiffTail(p[1], p[5], acy);
  const double bcxTail = twoDiffTail(p[2], p[4], bcx);
  const double bcyTail = twoDiffTail(p[3], p[5], bcy);
  if (allZero({acxTail, acyTail, bcxTail, bcyTail}))
    return orientDeterminant(expansionOf(acx), expansionOf(acy), expansionOf(bcx), expansionOf(bcy))
        .mostSignificant();
  return orientDeterminant(exactDifference(p[0], p[4]), exactDifference(p[1], p[5]),
                           exactDifference(p[2], p[4]), exactDifference(p[3], p[5]))
      .mostSignificant();
}

double incircleExact(const std::array<double, 8>& p, const std::array<double, 6>& d)
{
  bool exactDifferences = true;
  for (int i = 0; i < 6; ++i)
    exactDifferences = exactDifferences && twoDiffTail(p[i], p[6 + i % 2], d[i]) == 0.0;
  if (exactDifferences)
    return incircleDeterminant(expansionOf(d[0]), expansionOf(d[1]), expansionOf(d[2]),
                               expansionOf(d[3]), expansionOf(d[4]), expansionOf(d[5]))
        .mostSignificant();
  const auto e = [&p](int i) { return exactDifference(p[i], p[6 + i % 2]); };
  return incircleDeterminant(e(0), e(1), e(2), e(3), e(4), e(5)).mostSignificant();
}

} // namespace

double orientAdaptive(const std::array<double, 6>& p)
{
  const double acx = p[0] - p[4], acy = p[1] - p[5];
  const double bcx = p[2] - p[4], bcy = p[3] - p[5];
  const double left = acx * bcy;
  const double right = acy * bcx;
  const double det = left - right;
  // Terms of opposite sign (or a zero term) cannot cancel: the sign is certain.
  double permanent;
  if (left > 0.0)
  {
    if (right <= 0.0)
      return det;
    permanent = left + right;
  }
  else if (left < 0.0)
  {
    if (right >= 0.0)
      return det;
    permanent = -left - right;
  }
  else
  {
    return det;
  }
  if (std::fabs(det) >= kOrientBound * permanent)
    return det;
  return orientExact(p, acx, acy, bcx, bcy);
}

double incircleAdaptive(const std::array<double, 8>& p)
{
  const std::array<double, 6> d{p[0] - p[6], p[1] - p[7], p[2] - p[6],
                                p[3] - p[7], p[4] - p[6], p[5] - p[7]};
  const double det = incircleDeterminant(d[0], d[1], d[2], d[3], d[4], d[5]);
  const double aLift = d[0] * d[0] + d[1] * d[1];
  const double bLift = d[2] * d[2] + d[3] * d[3];
  const double cLift = d[4] * d[4] + d[5] * d[5];
  const double permanent = (std::fabs(d[2] * d[5]) + std::fabs(d[4] * d[3])) * aLift +
                           (std::fabs(d[4] * d[1]) + std::fabs(d[0] * d[5])) * bLift +
                           (std::fabs(d[0] * d[3]) + std::fabs(d[2] * d[1])) * cLift;
  if (std::fabs(det) > kIncircleBound * permanent)
    return det;
  return incircleExact(p, d);
}

} // namespace RobustPred
