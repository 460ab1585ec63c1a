#include "nurbs_curve.h"

#include "KybNurbs.h"
#include "nurbs_homogeneous.h"

#include "KybStorageMatrix.h"
#include "kyb_error.h"

namespace Kyb
{
namespace
{
[[noreturn]] void fatal(const char* function, unsigned int line, const char* message)
{
  progError(function, "nurbs_curve_manage", line, message);
}

bool inDomain(double u)
{
  return u >= 0.0 && u <= 1.0;
}
} // namespace

NURBSCurve::NURBSCurve(unsigned int degree, unsigned int numCPoints)
    : m_degree(degree),
      m_cpoints(numCPoints),
      m_knots(numCPoints + degree + 1, 0.0)
{
  if (degree == 0)
    fatal("Kyb::NURBSCurve::NURBSCurve", __LINE__, "degree must be greater than zero!");
  if (numCPoints <= degree)
    fatal("Kyb::NURBSCurve::NURBSCurve", __LINE__, "num_cpoints must be greater than degree!");
  init();
}

void NURBSCurve::init()
{
  const unsigned int p = m_degree;
  const unsigned int m = getNumKnots() - 1;
  const unsigned int spans = getNumCPoints() - p;
  for (unsigned int j = 1; j < spans; ++j)
    m_knots[p + j] = double(j) / spans;
  for (unsigned int j = 0; j <= p; ++j)
  {
    m_knots[j] = 0.0;
    m_knots[m - j] = 1.0;
  }
}

void NURBSCurve::setKnots(const std::vector<double>& knots)
{
  if (knots.size() != m_knots.size())
    fatal("Kyb::NURBSCurve::setKnots", __LINE__, "Knot-Vector has not the correct size!");
  m_knots = knots;
}

BaVec3d<double> NURBSCurve::getCPoint(unsigned int i, double* weight) const
{
  if (i >= getNumCPoints())
    fatal("Kyb::NURBSCurve::getCPoint", __LINE__, "index is out of range!");
  if (weight)
    *weight = m_cpoints[i].w;
  return m_cpoints[i];
}

void NURBSCurve::setCPoint(unsigned int i, const BaVec3d<double>& point, double weight)
{
  if (i >= getNumCPoints())
    fatal("Kyb::NURBSCurve::setCPoint", __LINE__, "index is out of range!");
  m_cpoints[i] = BaVecW3d<double>(point.x, point.y, point.z, weight);
}

void NURBSCurve::getCPoints(std::vector<BaVec3d<double>>& points, std::vector<double>& weights) const
{
  points.assign(m_cpoints.begin(), m_cpoints.end());
  weights.resize(m_cpoints.size());
  for (std::size_t i = 0; i < m_cpoints.size(); ++i)
    weights[i] = m_cpoints[i].w;
}

BaVec3d<double> NURBSCurve::getPointOnCurve(double u) const
{
  if (!inDomain(u))
    fatal("Kyb::NURBSCurve::getPointOnCurve", __LINE__, "Wrong size for u!");
  const unsigned int span = NurbsNS::findSpan(u, m_knots, m_degree);
  std::vector<double> N;
  NurbsNS::basicFncs(u, span, m_knots, m_degree, N);
  BaVecW3d<double> sum;
  for (unsigned int j = 0; j <= m_degree; ++j)
    NurbsNS::addScaled(sum, N[j], m_cpoints[span - m_degree + j]);
  return NurbsNS::project(sum);
}

void NURBSCurve::getCurveDerivatives(double u, unsigned int d, std::vector<BaVec3d<double>>& derivatives) const
{
  if (d > NurbsNS::MAX_DERIVATIVE)
    fatal("Kyb::NURBSCurve::getCurveDerivatives", __LINE__, "degree of derivative is greater than 4");
  if (d > m_degree)
    fatal("Kyb::NURBSCurve::getCurveDerivatives", __LINE__, "degree of derivative is greater than degree of curve");
  getDerivatives(u, d, derivatives);
}

void NURBSCurve::getDerivatives(double u, unsigned int d, std::vector<BaVec3d<double>>& derivatives) const
{
  if (!inDomain(u))
    fatal("Kyb::NURBSCurve::getDerivatives", __LINE__, "Wrong value for u!");
  if (d > NurbsNS::MAX_DERIVATIVE)
    fatal("Kyb::NURBSCurve::getDerivatives", __LINE__, "To degree of derivative to high (max 4)");
  derivatives.resize(d + 1);

  const unsigned int span = NurbsNS::findSpan(u, m_knots, m_degree);
  StorageMatrix<double> ders;
  NurbsNS::dersBasicFncs(u, span, m_knots, m_degree, d, ders);

  // Derivatives of the homogeneous curve, then the quotient rule.
  BaVecW3d<double> A[NurbsNS::MAX_DERIVATIVE + 1];
  for (unsigned int k = 0; k <= d; ++k)
    for (unsigned int j = 0; j <= m_degree; ++j)
      NurbsNS::addScaled(A[k], ders[k][j], m_cpoints[span - m_degree + j]);
  for (unsigned int k = 0; k <= d; ++k)
  {
    BaVec3d<double> v(A[k].x, A[k].y, A[k].z);
    for (unsigned int l = 1; l <= k; ++l)
      v -= derivatives[k - l] * (NurbsNS::BINOMIAL[k][l] * A[l].w);
    derivatives[k] = v / A[0].w;
  }
}

} // namespace Kyb
