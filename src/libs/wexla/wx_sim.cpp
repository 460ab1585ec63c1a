// Simulated measurements of a deviating object, for testing fits.

#include "wx_element.h"
#include "wx_kernels.h"
#include "wx_rotation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace D3D
{

namespace
{

double uniformDeviate(Zufall15& g)
{
  return g.next() / 16383.5 - 1.0;
}

double length(const double* v)
{
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

void FElement::Sim(const double* dTrans, const double* dRot, const double* dPar, double lateralSigma, double deviation,
                   double* abweichung)
{
  const uint32_t npar = parameterCount(), nfp = objekt->nfp;
  const bool curve = nfp == 1;
  std::vector<double> devPar(par, par + npar);
  if (dPar)
    for (uint32_t j = 0; j < npar; ++j)
      devPar[j] += dPar[j];
  double devPos[3], devRot[3];
  for (int k = 0; k < 3; ++k)
  {
    devPos[k] = pos[k] + (dTrans ? dTrans[k] : 0.0);
    devRot[k] = rot[k] + (dRot ? dRot[k] : 0.0);
  }
  std::vector<double> dpStore(3 * size_t(npar));
  std::vector<double*> dp(npar);
  for (uint32_t j = 0; j < npar; ++j)
    dp[j] = &dpStore[3 * size_t(j)];
  double* const* shapeDerivatives = objekt->art == 0 ? dp.data() : nullptr;
  const bool rightHanded = normalenrichtung != 0;

  double sum = 0.0;
  for (uint32_t k = 0; k < anz_mp; ++k)
  {
    double F[3], su[3], sv[3], n[3];
    double* duv[2] = {su, sv};
    double* own = fp + size_t(k) * nfp;
    Efkt(own, shapeDerivatives, duv, F, 1);
    normale_aus_tangenten(su, sv, n, rightHanded);
    double jitter[2];
    normalpaar(sim_zufall, jitter, lateralSigma, lateralSigma);
    for (uint32_t i = 0; i < nfp; ++i)
    {
      const double len = length(duv[i]);
      if (len > 0.0)
        for (int c = 0; c < 3; ++c)
          F[c] += duv[i][c] / len * jitter[i];
    }
    // The binormal spans, with n, the normal plane of a curve.
    double binormal[3];
    normale_aus_tangenten(n, su, binormal, true);
    vec_lok_glob(F, rot);
    vec_lok_glob(n, rot);
    vec_lok_glob(binormal, rot);
    for (int c = 0; c < 3; ++c)
      F[c] += pos[c];
    double curveNormal[3] = {n[0], n[1], n[2]};
    const double noRotation[3] = {0.0, 0.0, 0.0};
    vec_lok_glob(curveNormal, dRot ? dRot : noRotation);

    double c = 0.0;
    if (gauss)
    {
      double pair[2];
      c = normalpaar(sim_zufall, pair, deviation, deviation);
    }
    else
    {
      c = deviation * uniformDeviate(sim_zufall);
    }

    // Point and normal of the deviating object at foot point uv.
    double P[3], nDev[3];
    auto deviating = [&](const double* uv) {
      double uvCopy[2] = {uv[0], curve ? 0.0 : uv[1]};
      double a[3], b[3];
      double* dd[2] = {a, b};
      double* saved = par;
      par = devPar.data();
      Efkt(uvCopy, shapeDerivatives, dd, P, 1);
      par = saved;
      if (curve)
      {
        std::copy(curveNormal, curveNormal + 3, nDev);
      }
      else
      {
        normale_aus_tangenten(a, b, nDev, rightHanded);
        vec_lok_glob(nDev, devRot);
      }
      vec_lok_glob(P, devRot);
      double corr[3];
      korrekturvektor(*korr[k], korrart, nDev, corr);
      for (int i = 0; i < 3; ++i)
        P[i] += devPos[i] + corr[i] + c * nDev[i];
    };
    // Unknowns (u, v, lambda) for surfaces, (u, lambda, w) for curves.
    auto residual = [&](const double* x, double* out) {
      deviating(x);
      for (int i = 0; i < 3; ++i)
      {
        const double along = curve ? x[1] * n[i] + x[2] * binormal[i] : x[2] * n[i];
        out[i] = F[i] + along - P[i];
      }
    };
    double x[3] = {own[0] + 0.01, curve ? 0.0 : own[1] + 0.01, 0.0};
    double jac[9];
    uint32_t iterations = 0;
    newton_gedaempft(x, jac, residual, nullptr, 3, 32, 3, iterations, 5.0, 1e-8);
    // Not converged within 32 iterations: the last iterate stands.
    double unused[3];
    residual(x, unused);
    std::copy(P, P + 3, mp[k]);
    std::copy(nDev, nDev + 3, normale[k]);
    sum = gauss ? sum + c * c : std::max(sum, std::fabs(c));
  }
  if (gauss)
    sum = std::sqrt(sum / (anz_mp > 1 ? anz_mp - 1 : 1));
  *abweichung = sum;
}

} // namespace D3D
