#include "smglldlt.h"

#include <cmath>
#include <vector>

namespace D3D
{

namespace
{

template <bool SkipZeros>
int factorUpper(double* const* a, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
  {
    const double c = a[i][i];
    if (c == 0.0)
      return 0;
    for (uint32_t j = i + 1; j < n; ++j)
    {
      const double e = a[i][j] / c;
      if (e == 0.0)
        continue;
      for (uint32_t k = j; k < n; ++k)
      {
        if (SkipZeros && a[i][k] == 0.0)
          continue;
        a[j][k] -= e * a[i][k];
      }
      a[i][j] = e;
    }
  }
  return 1;
}

template <bool SkipZeros>
int factorLower(double* const* a, uint32_t n)
{
  std::vector<double> w(n); // w[k] = L[i][k] * d_k of the current row i
  for (uint32_t i = 0; i < n; ++i)
  {
    for (uint32_t j = 0; j < i; ++j)
    {
      double sum = a[i][j];
      for (uint32_t k = 0; k < j; ++k)
      {
        if (SkipZeros && (w[k] == 0.0 || a[j][k] == 0.0))
          continue;
        sum -= w[k] * a[j][k];
      }
      a[i][j] = sum / a[j][j];
      w[j] = a[i][j] * a[j][j];
    }
    double d = a[i][i];
    for (uint32_t k = 0; k < i; ++k)
    {
      if (SkipZeros && (w[k] == 0.0 || a[i][k] == 0.0))
        continue;
      d -= w[k] * a[i][k];
    }
    a[i][i] = d;
    if (d == 0.0)
      return 0;
  }
  return 1;
}

void divideByDiagonal(const double* const* a, double* b, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    b[i] /= a[i][i];
}

} // namespace

int ldlt_oben(double* const* a, uint32_t n)
{
  return factorUpper<false>(a, n);
}
int ldlt_oben_duenn(double* const* a, uint32_t n)
{
  return factorUpper<true>(a, n);
}
int ldlt_unten(double* const* a, uint32_t n)
{
  return factorLower<false>(a, n);
}
int ldlt_unten_duenn(double* const* a, uint32_t n)
{
  return factorLower<true>(a, n);
}

void vorw_unten(const double* const* l, double* b, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t k = 0; k < i; ++k)
      b[i] -= l[i][k] * b[k];
}

void vorw_oben(const double* const* lt, double* b, uint32_t n)
{
  // Column-wise: once y_k is known it is eliminated from every later row.
  for (uint32_t k = 0; k < n; ++k)
    for (uint32_t i = k + 1; i < n; ++i)
      b[i] -= lt[k][i] * b[k];
}

void rueckw_oben(const double* const* lt, double* b, uint32_t n)
{
  for (uint32_t i = n; i-- > 0;)
    for (uint32_t k = i + 1; k < n; ++k)
      b[i] -= lt[i][k] * b[k];
}

void rueckw_unten(const double* const* l, double* b, uint32_t n)
{
  for (uint32_t k = n; k-- > 0;)
    for (uint32_t i = 0; i < k; ++i)
      b[i] -= l[k][i] * b[k];
}

int ldlt_loes(double* const* a, double* b, uint32_t n, int faktorisieren)
{
  if (faktorisieren && !ldlt_oben(a, n))
    return 0;
  vorw_oben(a, b, n);
  divideByDiagonal(a, b, n);
  rueckw_oben(a, b, n);
  return 1;
}

int ldlt_loes_duenn(double* const* a, double* b, uint32_t n, int faktorisieren)
{
  if (faktorisieren && !ldlt_oben_duenn(a, n))
    return 0;
  vorw_oben(a, b, n);
  divideByDiagonal(a, b, n);
  rueckw_oben(a, b, n);
  return 1;
}

int ldlt_loes_unten(double* const* a, double* b, uint32_t n, int faktorisieren)
{
  if (faktorisieren && !ldlt_unten(a, n))
    return 0;
  vorw_unten(a, b, n);
  divideByDiagonal(a, b, n);
  rueckw_unten(a, b, n);
  return 1;
}

double sym_residuum(const double* const* a, const double* x, double* b, uint32_t n)
{
  double largest = 0.0;
  for (uint32_t i = 0; i < n; ++i)
  {
    double r = b[i];
    for (uint32_t j = 0; j < n; ++j)
      r -= (j <= i ? a[i][j] : a[j][i]) * x[j];
    b[i] = r;
    largest = std::fmax(largest, std::fabs(r));
  }
  return largest;
}

void dreieck_spiegeln(const double* const* p, double* const* q, uint32_t n)
{
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t k = i; k < n; ++k)
      q[k][i] = p[i][k];
}

void mat_transp(const double* const* p, double* const* q, uint32_t n)
{
  mat_transp_rechteck(p, q, n, n);
}

void mat_transp_rechteck(const double* const* p, double* const* q, uint32_t m, uint32_t n)
{
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t k = 0; k < n; ++k)
      q[k][i] = p[i][k];
}

void mat_t_vek(const double* const* p, const double* q, double* out, uint32_t c, uint32_t r)
{
  for (uint32_t i = 0; i < c; ++i)
  {
    double sum = 0.0;
    for (uint32_t k = 0; k < r; ++k)
      sum += q[k] * p[k][i];
    out[i] = sum;
  }
}

} // namespace D3D
