#include "nurbs_surf.h"

#include "KybNurbs.h"
#include "nurbs_homogeneous.h"
#include "nurbs_surf_fatal.h"

#include <algorithm>

namespace Kyb
{
using NurbsNS::surfFatal;

namespace
{
// Uniform clamped knots: degree + 1 zeros, evenly spaced interior knots,
// degree + 1 ones.
void uniformClampedKnots(std::vector<double>& knots, unsigned int degree, unsigned int numCPoints)
{
  const unsigned int spans = numCPoints - degree;
  const double h = 1.0 / spans;
  for (unsigned int j = 1; j < spans; ++j)
    knots[degree + j] = j * h;
  const std::size_t last = knots.size() - 1;
  for (unsigned int j = 0; j <= degree; ++j)
  {
    knots[j] = 0.0;
    knots[last - j] = 1.0;
  }
}

// Interior knots averaged from the sorted parameters.
void averagedKnots(std::vector<double>& knots, unsigned int degree, unsigned int numCPoints,
                   const std::vector<double>& params, const std::vector<unsigned int>& order)
{
  const unsigned int spans = numCPoints - degree;
  const double d = double(params.size() - 1) / spans;
  for (unsigned int j = 1; j < spans; ++j)
  {
    const double t = j * d;
    const unsigned int i = static_cast<unsigned int>(t);
    const double a = t - i;
    knots[degree + j] = (1.0 - a) * params[order[i]] + a * params[order[i + 1]];
  }
}
} // namespace

NURBSSurf::NURBSSurf(unsigned int p, unsigned int q, unsigned int numU, unsigned int numV)
    : m_p(p),
      m_q(q),
      m_cnet(numU, numV),
      m_knotsU(numU + p + 1, 0.0),
      m_knotsV(numV + q + 1, 0.0)
{
  std::fill(m_cnet.begin(), m_cnet.end(), BaVecW3d<double>());
  if (p == 0 || q == 0)
    surfFatal("Kyb::NURBSSurf::NURBSSurf", __LINE__, "degrees must be greater than zero!");
  if (numU <= p || numV <= q)
    surfFatal("Kyb::NURBSSurf::NURBSSurf", __LINE__, "Number of num_cpoints must be greater than degree!");
  init();
}

NURBSSurf::NURBSSurf(const NURBSSurf& other)
    : m_p(other.m_p),
      m_q(other.m_q),
      m_cnet(other.m_cnet, true),
      m_knotsU(other.m_knotsU),
      m_knotsV(other.m_knotsV)
{}

NURBSSurf& NURBSSurf::operator=(const NURBSSurf& other)
{
  m_p = other.m_p;
  m_q = other.m_q;
  m_cnet.setMatrix(other.m_cnet, true);
  m_knotsU = other.m_knotsU;
  m_knotsV = other.m_knotsV;
  return *this;
}

void NURBSSurf::init()
{
  const auto [numU, numV] = getNumCPoints();
  if (m_knotsU.size() != m_p + numU + 1 || m_knotsV.size() != m_q + numV + 1 || numU <= m_p || numV <= m_q ||
      m_p == 0 || m_q == 0)
    surfFatal("Kyb::NURBSSurf::init", __LINE__, "sizes missmatch (m!=n+p+1)");
  uniformClampedKnots(m_knotsU, m_p, numU);
  uniformClampedKnots(m_knotsV, m_q, numV);
}

void NURBSSurf::setupKnots(const std::vector<double>& paramsU, const std::vector<double>& paramsV,
                           const std::vector<unsigned int>& orderU, const std::vector<unsigned int>& orderV)
{
  init();
  const auto [numU, numV] = getNumCPoints();
  averagedKnots(m_knotsU, m_p, numU, paramsU, orderU);
  averagedKnots(m_knotsV, m_q, numV, paramsV, orderV);
}

BaVec3d<double> NURBSSurf::getPoint(double u, double v) const
{
  if (!NurbsNS::inDomain(u, v))
    surfFatal("Kyb::NURBSSurf::getPoint", __LINE__, "u or v out of range");
  const unsigned int spanU = NurbsNS::findSpan(u, m_knotsU, m_p);
  const unsigned int spanV = NurbsNS::findSpan(v, m_knotsV, m_q);
  std::vector<double> Nu;
  std::vector<double> Nv;
  NurbsNS::basicFncs(u, spanU, m_knotsU, m_p, Nu);
  NurbsNS::basicFncs(v, spanV, m_knotsV, m_q, Nv);
  BaVecW3d<double> sum;
  for (unsigned int l = 0; l <= m_q; ++l)
  {
    const BaVecW3d<double>* row = m_cnet[spanV - m_q + l] + (spanU - m_p);
    BaVecW3d<double> temp;
    for (unsigned int k = 0; k <= m_p; ++k)
      NurbsNS::addScaled(temp, Nu[k], row[k]);
    NurbsNS::addScaled(sum, Nv[l], temp);
  }
  return NurbsNS::project(sum);
}

void NURBSSurf::getDerivatives(double u, double v, unsigned int d, StorageMatrix<BaVec3d<double>>& skl) const
{
  if (!NurbsNS::inDomain(u, v))
    surfFatal("Kyb::NURBSSurf::getDerivatives", __LINE__, "u or v out of range");
  if (d > NurbsNS::MAX_DERIVATIVE)
    surfFatal("Kyb::NURBSSurf::getDerivatives", __LINE__, "To degree of derivative to high (max 4)");
  const unsigned int du = std::min(d, m_p);
  const unsigned int dv = std::min(d, m_q);
  skl.resize(d + 1, d + 1);
  std::fill(skl.begin(), skl.end(), BaVec3d<double>());
  BaVecW3d<double> A[NurbsNS::MAX_DERIVATIVE + 1][NurbsNS::MAX_DERIVATIVE + 1] = {};

  const unsigned int spanU = NurbsNS::findSpan(u, m_knotsU, m_p);
  const unsigned int spanV = NurbsNS::findSpan(v, m_knotsV, m_q);
  StorageMatrix<double> Nu;
  StorageMatrix<double> Nv;
  NurbsNS::dersBasicFncs(u, spanU, m_knotsU, m_p, du, Nu);
  NurbsNS::dersBasicFncs(v, spanV, m_knotsV, m_q, dv, Nv);

  // Derivatives of the homogeneous surface.
  std::vector<BaVecW3d<double>> temp(m_q + 1);
  for (unsigned int k = 0; k <= du; ++k)
  {
    for (unsigned int s = 0; s <= m_q; ++s)
    {
      temp[s] = BaVecW3d<double>();
      const BaVecW3d<double>* row = m_cnet[spanV - m_q + s] + (spanU - m_p);
      for (unsigned int r = 0; r <= m_p; ++r)
        NurbsNS::addScaled(temp[s], Nu[k][r], row[r]);
    }
    for (unsigned int l = 0; l <= std::min(d - k, dv); ++l)
      for (unsigned int s = 0; s <= m_q; ++s)
        NurbsNS::addScaled(A[k][l], Nv[l][s], temp[s]);
  }

  // Quotient rule for the rational surface.
  const double winv = 1.0 / A[0][0].w;
  for (unsigned int k = 0; k <= d; ++k)
    for (unsigned int l = 0; l + k <= d; ++l)
    {
      BaVec3d<double> c(A[k][l].x, A[k][l].y, A[k][l].z);
      for (unsigned int j = 1; j <= l; ++j)
        c -= skl[k][l - j] * (NurbsNS::BINOMIAL[l][j] * A[0][j].w);
      for (unsigned int i = 1; i <= k; ++i)
      {
        c -= skl[k - i][l] * (NurbsNS::BINOMIAL[k][i] * A[i][0].w);
        BaVec3d<double> t;
        for (unsigned int j = 1; j <= l; ++j)
          t += skl[k - i][l - j] * (NurbsNS::BINOMIAL[l][j] * A[i][j].w);
        c -= t * NurbsNS::BINOMIAL[k][i];
      }
      skl[k][l] = c * winv;
    }
}

void NURBSSurf::getNormal(double u, double v, BaVec3d<double>& point, BaVec3d<double>& normal) const
{
  if (!NurbsNS::inDomain(u, v))
    surfFatal("Kyb::NURBSSurf::getNormal", __LINE__, "u or v out of range");
  StorageMatrix<BaVec3d<double>> skl;
  getDerivatives(u, v, 1, skl);
  point = skl[0][0];
  normal = skl[1][0].cross(skl[0][1]);
  normal.normalize(1.0);
}

} // namespace Kyb
