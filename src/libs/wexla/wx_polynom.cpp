#include "wx_polynom.h"

#include "wx_objects.h"
#include "wx_polybasis.h"
#include "wx_rotation.h"
#include "wx_start.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace D3D
{

objekt_t polynom_obj = {nullptr, polynom0, 0, 2, 7, 7, {0, 1, 0, 1}, 0, 0, 1, polynom_fkt};
objekt_t polynom1_obj = {nullptr, nullptr, 0, 1, 7, 7, {0, 1, 0, 0}, 0, 0, 1, polynom1_fkt};
objekt_t ortho_poly_obj = {nullptr, ortho_poly0, 0, 2, 7, 7, {0, 1, 0, 1}, 0, 0, 1, ortho_poly_fkt};
objekt_t ortho_poly1_obj = {nullptr, nullptr, 0, 1, 7, 7, {0, 1, 0, 0}, 0, 0, 1, ortho_poly1_fkt};

namespace
{

void set(double* v, double x, double y, double z)
{
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

// Q_i and dQ_i/dt for i < n at t.
void orthonormalBasis(double t, uint32_t n, double* q, double* dq)
{
  const double x = 2 * t - 1;
  double p0 = 1.0, p1 = x;
  for (uint32_t i = 0; i < n; ++i)
  {
    double p;
    if (i == 0)
    {
      p = 1.0;
    }
    else if (i == 1)
    {
      p = x;
    }
    else
    {
      p = (2.0 - 1.0 / i) * x * p1 - (1.0 - 1.0 / i) * p0;
      p0 = p1;
      p1 = p;
    }
    q[i] = std::sqrt(2.0 * i + 1) * p;
  }
  // D_i = d/dt P_i(2t - 1) = sqrt(8i - 4) Q_{i-1} + D_{i-2}
  double dm2 = 0.0, dm1 = 0.0;
  for (uint32_t i = 0; i < n; ++i)
  {
    const double d = i == 0 ? 0.0 : std::sqrt(8.0 * i - 4) * q[i - 1] + dm2;
    dq[i] = std::sqrt(2.0 * i + 1) * d;
    dm2 = dm1;
    dm1 = d;
  }
}

} // namespace

void polynom_fkt(const double* p, double* const* table, double* uv, double* const* dFdu, double* F, uint8_t level,
                 uint32_t nu, uint32_t nv)
{
  const double u = uv[0], v = uv[1];
  const size_t block = size_t(nu) * nv;
  for (int c = 0; c < 3; ++c)
  {
    const double* a = p + c * block;
    double q = 0.0, qu = 0.0, qv = 0.0;
    for (uint32_t j = nv; j-- > 0;)
    {
      double inner = 0.0, innerU = 0.0;
      for (uint32_t k = nu; k-- > 0;)
      {
        innerU = innerU * u + inner;
        inner = inner * u + a[size_t(j) * nu + k];
      }
      qv = qv * v + q;
      q = q * v + inner;
      qu = qu * v + innerU;
    }
    F[c] = q;
    if (level)
    {
      dFdu[0][c] = qu;
      dFdu[1][c] = qv;
    }
  }
  if (level == 2 && table)
  {
    for (uint32_t k = 0; k < nu; ++k)
    {
      table[k][0] = k == 0 ? 1.0 : u * table[k - 1][0];
      for (uint32_t j = 1; j < nv; ++j)
        table[k][j] = v * table[k][j - 1];
    }
  }
}

void polynom1_fkt(const double* p, double* const* table, double* uv, double* const* dFdu, double* F, uint8_t level,
                  uint32_t nu, uint32_t)
{
  const double t = uv[0];
  for (int c = 0; c < 3; ++c)
  {
    const double* a = p + size_t(c) * nu;
    double q = 0.0, dq = 0.0;
    for (uint32_t k = nu; k-- > 0;)
    {
      dq = dq * t + q;
      q = q * t + a[k];
    }
    F[c] = q;
    if (level)
      dFdu[0][c] = dq;
  }
  if (!level)
    return;
  set(dFdu[1], 0, 1, 0);
  if (level == 2 && table)
  {
    double power = 1.0;
    for (uint32_t k = 0; k < nu; ++k, power *= t)
      table[k][0] = power;
  }
}

void ortho_poly1_fkt(const double* p, double* const* table, double* uv, double* const* dFdu, double* F, uint8_t level,
                     uint32_t nu, uint32_t)
{
  std::vector<double> q(nu), dq(nu);
  orthonormalBasis(uv[0], nu, q.data(), dq.data());
  if (table)
    for (uint32_t i = 0; i < nu; ++i)
      table[i][0] = q[i];
  for (int c = 0; c < 3; ++c)
  {
    const double* a = p + size_t(c) * nu;
    double f = 0.0, df = 0.0;
    for (uint32_t i = 0; i < nu; ++i)
    {
      f += a[i] * q[i];
      df += a[i] * dq[i];
    }
    F[c] = f;
    if (level)
      dFdu[0][c] = df;
  }
  if (level)
    set(dFdu[1], 0, 1, 0);
}

void ortho_poly_fkt(const double* p, double* const* table, double* uv, double* const* dFdu, double* F, uint8_t level,
                    uint32_t nu, uint32_t nv)
{
  std::vector<double> qu(nu), dqu(nu), qv(nv), dqv(nv);
  orthonormalBasis(uv[0], nu, qu.data(), dqu.data());
  orthonormalBasis(uv[1], nv, qv.data(), dqv.data());
  const size_t block = size_t(nu) * nv;
  set(F, 0, 0, 0);
  if (level)
  {
    set(dFdu[0], 0, 0, 0);
    set(dFdu[1], 0, 0, 0);
  }
  for (uint32_t j = 0; j < nv; ++j)
    for (uint32_t k = 0; k < nu; ++k)
    {
      const double b = qu[k] * qv[j];
      if (table)
        table[k][j] = b;
      const size_t index = size_t(j) * nu + k;
      for (int c = 0; c < 3; ++c)
      {
        const double a = p[c * block + index];
        F[c] += a * b;
        if (level)
        {
          dFdu[0][c] += a * dqu[k] * qv[j];
          dFdu[1][c] += a * qu[k] * dqv[j];
        }
      }
    }
}

void lage_in_koeffizienten(FElement* e)
{
  if (e->objekt->art != 1)
    return;
  const size_t block = size_t(e->n_u) * e->n_v;
  for (size_t i = 0; i < block; ++i)
  {
    double v[3] = {e->par[i], e->par[block + i], e->par[2 * block + i]};
    vec_lok_glob(v, e->rot);
    for (int c = 0; c < 3; ++c)
      e->par[c * block + i] = v[c];
  }
  if (block > 0)
    for (int c = 0; c < 3; ++c)
      e->par[c * block] += e->pos[c];
  std::fill(e->rot, e->rot + 3, 0.0);
  std::fill(e->pos, e->pos + 3, 0.0);
}

void polynom0(FElement* e)
{
  ebene0(e);
  e->objekt = &ebene_obj;
  const uint32_t savedLimit = e->max_it;
  e->max_it = 10;
  e->Bestfit(1e-7);
  e->max_it = savedLimit;
  e->objekt = &polynom_obj;

  const size_t block = size_t(e->n_u) * e->n_v;
  std::fill(e->par, e->par + 3 * block, 0.0);
  if (e->n_u >= 2)
    e->par[1] = 1.0;
  if (e->n_v >= 2)
    e->par[block + e->n_u] = 1.0;
  lage_in_koeffizienten(e);

  double uMin = DBL_MAX, uMax = -DBL_MAX, vMin = DBL_MAX, vMax = -DBL_MAX;
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    uMin = std::min(uMin, e->fp[2 * i]);
    uMax = std::max(uMax, e->fp[2 * i]);
    vMin = std::min(vMin, e->fp[2 * i + 1]);
    vMax = std::max(vMax, e->fp[2 * i + 1]);
  }
  if (e->anz_mp > 0 && uMax > uMin && vMax > vMin)
    polber(e, uMin, uMax, vMin, vMax, 0, 1, 0, 1);
  e->bereich[0][0] = e->bereich[1][0] = 0.0;
  e->bereich[0][1] = e->bereich[1][1] = 1.0;
}

void ortho_poly0(FElement* e)
{
  e->objekt = &polynom_obj;
  polynom0(e);
  normgaus(e);
}

} // namespace D3D
