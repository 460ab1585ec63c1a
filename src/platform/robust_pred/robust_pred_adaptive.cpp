#include "robust_pred_adaptive.h"

#include "robust_pred_determinant.h"
#include "robust_pred_expansion.h"

#include <cmath>
#include <initializer_list>

namespace RobustPred
{

namespace
{

// Error bounds, relative to the permanent (the determinant's terms summed in
// absolute value); A, of the floating-point determinant, is in the header. B: the exact determinant
// of the rounded differences, approximated within 2 epsilon. C: B plus the
// first-order terms of the differences' rounding errors; its last term bounds
// the error relative to the result itself. B and C carry a margin over the
// second-order terms of their derivation.
constexpr double kOrientBoundB = (2.0 + 32.0 * kEpsilon) * kEpsilon;
constexpr double kOrientBoundC = (16.0 + 256.0 * kEpsilon) * kEpsilon * kEpsilon;
constexpr double kIncircleBoundB = (4.0 + 64.0 * kEpsilon) * kEpsilon;
constexpr double kIncircleBoundC = (64.0 + 1024.0 * kEpsilon) * kEpsilon * kEpsilon;
constexpr double kResultBound = (4.0 + 64.0 * kEpsilon) * kEpsilon;

bool allZero(std::initializer_list<double> values)
{
  for (double v : values)
    if (v != 0.0)
      return false;
  return true;
}

bool decided(double det, double bound)
{
  return std::fabs(det) > bound;
}

} // namespace

// Once the floating-point filter failed: the exact determinant of the rounded
// differences, then a first-order correction for their rounding errors, then
// the exact determinant of the exact differences.
double orientRefined(const std::array<double, 6>& p, double acx, double acy, double bcx, double bcy, double permanent)
{
  double det = orientDeterminant(expansionOf(acx), expansionOf(acy), expansionOf(bcx), expansionOf(bcy)).approximate();
  if (decided(det, kOrientBoundB * permanent))
    return det;
  const double acxTail = twoDiffTail(p[0], p[4], acx);
  const double acyTail = twoDiffTail(p[1], p[5], acy);
  const double bcxTail = twoDiffTail(p[2], p[4], bcx);
  const double bcyTail = twoDiffTail(p[3], p[5], bcy);
  if (allZero({acxTail, acyTail, bcxTail, bcyTail}))
    return det;
  const double bound = kOrientBoundC * permanent + kResultBound * std::fabs(det);
  det += (acx * bcyTail + bcy * acxTail) - (acy * bcxTail + bcx * acyTail);
  if (decided(det, bound))
    return det;
  return orientDeterminant(exactDifference(p[0], p[4]), exactDifference(p[1], p[5]), exactDifference(p[2], p[4]),
                           exactDifference(p[3], p[5]))
      .mostSignificant();
}

// First-order change of the in-circle determinant by the differences' rounding
// errors t (the exact difference is d + t).
double incircleCorrection(const std::array<double, 6>& d, const std::array<double, 6>& t)
{
  const auto term = [&d, &t](int a, int b, int c) {
    const double lift = d[a] * d[a] + d[a + 1] * d[a + 1];
    const double liftChange = 2.0 * (d[a] * t[a] + d[a + 1] * t[a + 1]);
    const double minor = d[b] * d[c + 1] - d[b + 1] * d[c];
    const double minorChange = (d[b] * t[c + 1] + d[c + 1] * t[b]) - (d[b + 1] * t[c] + d[c] * t[b + 1]);
    return lift * minorChange + liftChange * minor;
  };
  return term(0, 2, 4) + term(2, 4, 0) + term(4, 0, 2);
}

double incircleRefined(const std::array<double, 8>& p, const std::array<double, 6>& d, double permanent)
{
  double det = incircleDeterminant(expansionOf(d[0]), expansionOf(d[1]), expansionOf(d[2]), expansionOf(d[3]),
                                   expansionOf(d[4]), expansionOf(d[5]))
                   .approximate();
  if (decided(det, kIncircleBoundB * permanent))
    return det;
  std::array<double, 6> tails;
  for (int i = 0; i < 6; ++i)
    tails[i] = twoDiffTail(p[i], p[6 + i % 2], d[i]);
  if (allZero({tails[0], tails[1], tails[2], tails[3], tails[4], tails[5]}))
    return det;
  const double bound = kIncircleBoundC * permanent + kResultBound * std::fabs(det);
  det += incircleCorrection(d, tails);
  if (decided(det, bound))
    return det;
  const auto e = [&p](int i) { return exactDifference(p[i], p[6 + i % 2]); };
  return incircleDeterminant(e(0), e(1), e(2), e(3), e(4), e(5)).mostSignificant();
}

} // namespace RobustPred
