#include "wx_polybasis.h"

#include "wx_element.h"
#include "wx_polynom.h"
#include "wx_row_matrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace D3D
{

namespace
{

// Entry of an upper triangle, zero outside it.
double at(const double* const* m, int64_t i, int64_t j, int64_t n)
{
  return i < 0 || j < 0 || i >= n || j >= n || i > j ? 0.0 : m[i][j];
}

bool isPowerBasis(const FElement* e)
{
  return e->objekt == &polynom_obj || e->objekt == &polynom1_obj;
}

bool isOrthonormalBasis(const FElement* e)
{
  return e->objekt == &ortho_poly_obj || e->objekt == &ortho_poly1_obj;
}

// Applies a basis matrix of size max(n_u, n_v) along both directions.
void convert(FElement* e, void (*basis)(double* const*, uint32_t))
{
  const uint32_t n = std::max(e->n_u, e->n_v);
  RowMatrix m(n);
  basis(m.r(), n);
  koefftra(e, m.r(), m.r());
}

} // namespace

void mat_ortho_mono(double* const* m, uint32_t n)
{
  const int64_t N = n;
  for (int64_t j = 0; j < N; ++j)
  {
    for (int64_t i = 0; i <= j; ++i)
    {
      if (j == 0)
      {
        m[0][0] = 1.0;
      }
      else if (j == 1)
      {
        m[i][1] = i == 0 ? -1.0 : 2.0;
      }
      else
      {
        const double jj = double(j);
        m[i][j] = (4 - 2 / jj) * at(m, i - 1, j - 1, N) + (1 / jj - 2) * at(m, i, j - 1, N) +
                  (1 / jj - 1) * at(m, i, j - 2, N);
      }
    }
  }
  for (int64_t j = 0; j < N; ++j)
    for (int64_t i = 0; i <= j; ++i)
      m[i][j] *= std::sqrt(2.0 * j + 1);
}

void mat_mono_ortho(double* const* m, uint32_t n)
{
  const int64_t N = n;
  for (int64_t j = 0; j < N; ++j)
    for (int64_t k = 0; k <= j; ++k)
    {
      if (j == 0)
      {
        m[0][0] = 1.0;
        continue;
      }
      const double kk = double(k);
      double value = 0.5 * at(m, k, j - 1, N) + (kk + 1) / (2 * (2 * kk + 3)) * at(m, k + 1, j - 1, N);
      if (k > 0)
        value += kk / (2 * (2 * kk - 1)) * at(m, k - 1, j - 1, N);
      m[k][j] = value;
    }
  for (int64_t k = 0; k < N; ++k)
    for (int64_t j = k; j < N; ++j)
      m[k][j] /= std::sqrt(2.0 * k + 1);
}

void mat_subst(double* const* m, uint32_t n, double a, double b)
{
  for (uint32_t j = 0; j < n; ++j)
  {
    double binom = 1.0; // binomial(j, i)
    for (uint32_t i = 0; i <= j; ++i)
    {
      m[i][j] = binom * std::pow(a, double(j - i)) * std::pow(b, double(i));
      binom = binom * (j - i) / (i + 1);
    }
  }
}

void mat_mult_dreieck(const double* const* a, const double* const* b, double* const* c, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = i; j < n; ++j)
    {
      double sum = 0.0;
      for (uint32_t k = i; k <= j; ++k)
        sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
}

void koefftra(FElement* e, const double* const* p, const double* const* q)
{
  if (e->objekt->art != 1)
    return;
  const uint32_t nu = e->n_u, nv = e->n_v;
  const size_t block = size_t(nu) * nv;
  for (int c = 0; c < 3; ++c)
  {
    double* C = e->par + c * block;
    for (uint32_t j = 0; j < nv; ++j)
      for (uint32_t i = 0; i < nu; ++i)
      {
        double sum = 0.0;
        for (uint32_t k = i; k < nu; ++k)
          sum += p[i][k] * C[size_t(j) * nu + k];
        C[size_t(j) * nu + i] = sum;
      }
    for (uint32_t i = 0; i < nu; ++i)
      for (uint32_t j = 0; j < nv; ++j)
      {
        double sum = 0.0;
        for (uint32_t l = j; l < nv; ++l)
          sum += q[j][l] * C[size_t(l) * nu + i];
        C[size_t(j) * nu + i] = sum;
      }
  }
}

void normgaus(FElement* e)
{
  if (!isPowerBasis(e))
    return;
  convert(e, mat_mono_ortho);
  e->objekt = e->objekt == &polynom_obj ? &ortho_poly_obj : &ortho_poly1_obj;
}

void gausnorm(FElement* e)
{
  if (!isOrthonormalBasis(e))
    return;
  convert(e, mat_ortho_mono);
  e->objekt = e->objekt == &ortho_poly_obj ? &polynom_obj : &polynom1_obj;
}

void polber(FElement* e, double ua, double ub, double va, double vb, double Ua, double Ub, double Va, double Vb)
{
  if (e->objekt->art != 1)
    return;
  const double lu = (ub - ua) / (Ub - Ua), au = ua - Ua * lu;
  const double lv = (vb - va) / (Vb - Va), av = va - Va * lv;
  RowMatrix su(e->n_u), sv(e->n_v);
  mat_subst(su.r(), e->n_u, au, lu);
  mat_subst(sv.r(), e->n_v, av, lv);
  if (e->objekt == &polynom_obj)
  {
    koefftra(e, su.r(), sv.r());
  }
  else if (e->objekt == &ortho_poly_obj)
  {
    const uint32_t n = std::max(e->n_u, e->n_v);
    RowMatrix l(n), li(n);
    mat_ortho_mono(l.r(), n);
    mat_mono_ortho(li.r(), n);
    auto similar = [&](RowMatrix& s, uint32_t size) {
      RowMatrix sl(size), result(size);
      mat_mult_dreieck(s.r(), l.r(), sl.r(), size);
      mat_mult_dreieck(li.r(), sl.r(), result.r(), size);
      return result;
    };
    RowMatrix p = similar(su, e->n_u), q = similar(sv, e->n_v);
    koefftra(e, p.r(), q.r());
  }
  const uint32_t nfp = e->objekt->nfp;
  const double wu = (Ub - Ua) / (ub - ua), wv = (Vb - Va) / (vb - va);
  for (uint32_t i = 0; i < e->anz_mp; ++i)
  {
    double* f = e->fp + size_t(i) * nfp;
    f[0] = (Ua - ua * wu) + wu * f[0];
    if (nfp == 2)
      f[1] = (Va - va * wv) + wv * f[1];
  }
}

void polgrd(FElement* e, uint32_t nu, uint32_t nv)
{
  const bool viaOrthonormal = nu < e->n_u && nv < e->n_v && e->objekt == &polynom_obj;
  if (viaOrthonormal)
    normgaus(e);
  const uint32_t oldNu = e->n_u, oldNv = e->n_v;
  const size_t oldBlock = size_t(oldNu) * oldNv, block = size_t(nu) * nv;
  std::vector<double> values(3 * block, 0.0);
  std::vector<uint8_t> free(3 * block, 1);
  for (int c = 0; c < 3; ++c)
    for (uint32_t j = 0; j < std::min(oldNv, nv); ++j)
      for (uint32_t i = 0; i < std::min(oldNu, nu); ++i)
      {
        const size_t from = c * oldBlock + size_t(j) * oldNu + i, to = c * block + size_t(j) * nu + i;
        values[to] = e->par[from];
        free[to] = e->par_frei ? e->par_frei[from] : 1;
      }
  e->setzeKoeffizienten(std::move(values), std::move(free), nu, nv);
  if (viaOrthonormal)
    gausnorm(e);
}

} // namespace D3D
