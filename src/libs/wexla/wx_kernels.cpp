#include "wx_kernels.h"

#include "smglldlt.h"
#include "wx_rotation.h"
#include "wx_row_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace D3D
{

namespace
{

double dot(const double* a, const double* b, uint32_t n)
{
  double sum = 0.0;
  for (uint32_t k = 0; k < n; ++k)
    sum += a[k] * b[k];
  return sum;
}

double squaredNorm(const double* v, uint32_t n)
{
  return dot(v, v, n);
}

void cross(const double* a, const double* b, double* out)
{
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void jacobiRotate(double* const* m, uint32_t i, uint32_t j, uint32_t k, uint32_t l, double s, double tau)
{
  const double g = m[i][j], h = m[k][l];
  m[i][j] = g - s * (h + g * tau);
  m[k][l] = h + s * (g - h * tau);
}

// Rotation in the plane (i, j) that zeroes v[j] against v[i], applied to the
// two work columns and to the rows of the accumulated Q^T. With nothing to
// zero the rotation is skipped, or turns by pi when keepPositive asks for a
// non-negative v[i].
void givens(uint32_t i, uint32_t j, const double* pivotColumn, double* cols[2], double qt[3][3], bool keepPositive)
{
  const double a = pivotColumn[i], b = pivotColumn[j];
  double c = -1.0, s = 0.0;
  if (b != 0.0)
  {
    const double r = std::sqrt(a * a + b * b); // tangent sizes: no overflow to guard
    c = a / r;
    s = b / r;
  }
  else if (!keepPositive || a >= 0.0)
  {
    return;
  }
  for (int k = 0; k < 2; ++k)
  {
    const double x = cols[k][i], y = cols[k][j];
    cols[k][i] = c * x + s * y;
    cols[k][j] = -s * x + c * y;
  }
  for (int k = 0; k < 3; ++k)
  {
    const double x = qt[i][k], y = qt[j][k];
    qt[i][k] = c * x + s * y;
    qt[j][k] = -s * x + c * y;
  }
}

} // namespace

void matvek(const double* const* a, const double* x, double* out, uint32_t m, uint32_t n)
{
  for (uint32_t i = 0; i < m; ++i)
    out[i] = dot(a[i], x, n);
}

void gram_oben(const double* const* x, double* const* g, uint32_t m, uint32_t n)
{
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t j = i; j < m; ++j)
      g[i][j] = dot(x[i], x[j], n);
}

void gram_unten(const double* const* x, double* const* g, uint32_t m, uint32_t n)
{
  for (uint32_t i = 0; i < m; ++i)
    for (uint32_t j = i; j < m; ++j)
      g[j][i] = dot(x[i], x[j], n);
}

int ausgleich(const double* const* a, double* x, uint32_t m, uint32_t u)
{
  if (u == 0)
    return -2;
  RowMatrix factor(u), lower(u);
  std::vector<double> s(u), r(u);
  gram_oben(a, factor.rows.data(), u, m);
  matvek(a, a[u], s.data(), u, m);
  dreieck_spiegeln(factor.rows.data(), lower.rows.data(), u);
  std::fill(x, x + u, 0.0);
  for (int round = 0; round < 5; ++round)
  {
    r = s;
    if (!ldlt_loes(factor.rows.data(), r.data(), u, round == 0))
      return 0;
    for (uint32_t i = 0; i < u; ++i)
      x[i] += r[i];
    if (sym_residuum(lower.rows.data(), r.data(), s.data(), u) < 1e-9)
      return 1;
  }
  return -1;
}

void jacobi_eigen(double* const* a, uint32_t n, double* d, double* const* v, uint32_t& rotationen)
{
  std::vector<double> b(n), z(n, 0.0);
  for (uint32_t i = 0; i < n; ++i)
  {
    for (uint32_t j = 0; j < n; ++j)
      v[i][j] = i == j ? 1.0 : 0.0;
    b[i] = d[i] = a[i][i];
  }
  rotationen = 0;
  const double n2 = double(n) * n;
  for (int sweep = 1; sweep <= 50; ++sweep)
  {
    double sm = 0.0;
    for (uint32_t p = 0; p < n; ++p)
      for (uint32_t q = p + 1; q < n; ++q)
        sm += std::fabs(a[p][q]);
    if (sm == 0.0)
      return;
    const double threshold = sweep < 4 ? 0.2 * sm / n2 : 0.0;
    for (uint32_t p = 0; p < n; ++p)
    {
      for (uint32_t q = p + 1; q < n; ++q)
      {
        const double g = 100.0 * std::fabs(a[p][q]);
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q]))
        {
          a[p][q] = 0.0;
          continue;
        }
        if (std::fabs(a[p][q]) <= threshold)
          continue;
        const double h = d[q] - d[p];
        double t;
        if (std::fabs(h) + g == std::fabs(h))
        {
          t = a[p][q] / h;
        }
        else
        {
          const double theta = 0.5 * h / a[p][q];
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0)
            t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c, tau = s / (1.0 + c);
        const double shift = t * a[p][q];
        z[p] -= shift;
        z[q] += shift;
        d[p] -= shift;
        d[q] += shift;
        a[p][q] = 0.0;
        for (uint32_t j = 0; j < p; ++j)
          jacobiRotate(a, j, p, j, q, s, tau);
        for (uint32_t j = p + 1; j < q; ++j)
          jacobiRotate(a, p, j, j, q, s, tau);
        for (uint32_t j = q + 1; j < n; ++j)
          jacobiRotate(a, p, j, q, j, s, tau);
        for (uint32_t j = 0; j < n; ++j)
          jacobiRotate(v, j, p, j, q, s, tau);
        ++rotationen;
      }
    }
    for (uint32_t p = 0; p < n; ++p)
    {
      b[p] += z[p];
      d[p] = b[p];
      z[p] = 0.0;
    }
  }
  // Not converged after 50 sweeps: the current approximation stands.
}

void eigen_sortieren(double* d, double* const* v, uint32_t n)
{
  for (uint32_t i = 0; i + 1 < n; ++i)
  {
    uint32_t c = i;
    for (uint32_t j = i + 1; j < n; ++j)
      if (d[j] >= d[c])
        c = j;
    if (c == i)
      continue;
    std::swap(d[i], d[c]);
    for (uint32_t k = 0; k < n; ++k)
    {
      const double old = v[k][i];
      v[k][i] = v[k][c];
      v[k][c] = -old;
    }
  }
}

void drehung_ableitbar(double* const rows[3], double faktoren[5], const double angles[3])
{
  mat_glob_lok(rows, angles);
  const double st = std::sin(angles[1]), ct = std::cos(angles[1]);
  const double sp = std::sin(angles[2]), cp = std::cos(angles[2]);
  const double values[5] = {st, ct * sp, cp * ct, cp, sp};
  std::copy(values, values + 5, faktoren);
}

void winkelableitung(double* const rows[3], const double f[5], const double F[3], uint32_t offset)
{
  const double x = F[0], y = F[1], z = F[2];
  const double phi[3] = {-y * f[0] - z * f[1], x * f[0] + z * f[2], x * f[1] - y * f[2]};
  const double theta[3] = {-z * f[3], -z * f[4], y * f[4] + x * f[3]};
  const double psi[3] = {y, -x, 0.0};
  std::copy(phi, phi + 3, rows[0] + offset);
  std::copy(theta, theta + 3, rows[1] + offset);
  std::copy(psi, psi + 3, rows[2] + offset);
}

void tangentenrahmen(const double su[3], const double sv[3], Tangentenrahmen& out, bool tauschen)
{
  double c1[3], c2[3];
  std::copy(tauschen ? sv : su, (tauschen ? sv : su) + 3, c1);
  std::copy(tauschen ? su : sv, (tauschen ? su : sv) + 3, c2);
  double qt[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double* cols[2] = {c1, c2};
  givens(0, 1, c1, cols, qt, true);
  givens(0, 2, c1, cols, qt, true);
  givens(1, 2, c2, cols, qt, false);
  out.r11 = c1[0];
  out.r12 = c2[0];
  out.r22 = c2[1];
  // Rows of Q^T are the columns of Q: a right-handed frame (t1, t2, q3), and
  // su x sv = +-r11 r22 q3 with r11 >= 0.
  const double orientation = (out.r22 < 0.0) != tauschen ? -1.0 : 1.0;
  for (int k = 0; k < 3; ++k)
  {
    out.t1[k] = qt[0][k];
    out.t2[k] = qt[1][k];
    out.n[k] = orientation * qt[2][k];
  }
}

int winkel_aus_matrix(const double* const rows[3], double angles[3])
{
  double third[3];
  cross(rows[0], rows[1], third);
  if (dot(third, rows[2], 3) < 0.0)
    return 0;
  const double* m0 = rows[0];
  const double* m1 = rows[1];
  const double* m2 = rows[2];
  angles[1] = asin_lim(-m0[2]);
  if (std::hypot(m0[0], m0[1]) > 1e-12)
  {
    angles[0] = std::atan2(m1[2], m2[2]);
    angles[2] = std::atan2(m0[1], m0[0]);
  }
  else
  {
    // Gimbal lock: only phi -/+ psi is determined; psi is set to 0.
    angles[2] = 0.0;
    angles[0] = m0[2] < 0.0 ? std::atan2(m1[0], m1[1]) : std::atan2(-m1[0], m1[1]);
  }
  return 1;
}

void lu_zerlegung(double* a, int* pivot, uint32_t n, uint32_t ld, bool& singulaer)
{
  singulaer = false;
  int sign = 1;
  for (uint32_t k = 0; k + 1 < n; ++k)
  {
    uint32_t best = k;
    for (uint32_t i = k + 1; i < n; ++i)
      if (std::fabs(a[i * ld + k]) > std::fabs(a[best * ld + k]))
        best = i;
    pivot[k] = static_cast<int>(best);
    if (a[best * ld + k] == 0.0)
    {
      singulaer = true;
      return;
    }
    if (best != k)
    {
      sign = -sign;
      std::swap_ranges(a + k * ld, a + k * ld + n, a + best * ld);
    }
    for (uint32_t i = k + 1; i < n; ++i)
    {
      const double factor = a[i * ld + k] / a[k * ld + k];
      a[i * ld + k] = factor;
      for (uint32_t j = k + 1; j < n; ++j)
        a[i * ld + j] -= factor * a[k * ld + j];
    }
  }
  if (n > 0)
  {
    pivot[n - 1] = sign;
    if (a[(n - 1) * ld + n - 1] == 0.0)
      singulaer = true;
  }
}

void lu_loesen(const double* a, double* b, const int* pivot, uint32_t n, uint32_t ld)
{
  // The factorisation swapped whole rows, multipliers included: permute first.
  for (uint32_t k = 0; k + 1 < n; ++k)
    std::swap(b[k], b[pivot[k]]);
  for (uint32_t k = 0; k + 1 < n; ++k)
    for (uint32_t i = k + 1; i < n; ++i)
      b[i] -= a[i * ld + k] * b[k];
  for (uint32_t i = n; i-- > 0;)
  {
    for (uint32_t j = i + 1; j < n; ++j)
      b[i] -= a[i * ld + j] * b[j];
    b[i] /= a[i * ld + i];
  }
}

void jacobi_numerisch(double* x, const double* f0, double* jac, const VektorFunktion& f, uint32_t ld, uint32_t n)
{
  std::vector<double> fx(n);
  for (uint32_t i = 0; i < n; ++i)
  {
    const double saved = x[i];
    const double h = std::max(1e-7 * saved, 1e-7);
    x[i] += h;
    f(x, fx.data());
    for (uint32_t r = 0; r < n; ++r)
      jac[r * ld + i] = (fx[r] - f0[r]) / h;
    x[i] = saved; // x + h - h need not give x back
  }
}

void newton_gedaempft(double* x, double* jac, const VektorFunktion& f, const JacobiFunktion& jacobiFkt, uint32_t n,
                      uint32_t maxIterationen, uint32_t ld, uint32_t& iterationen, double maxSchritt, double toleranz)
{
  std::vector<double> s(x, x + n), fs(n), delta(n), trial(n), ft(n);
  std::vector<int> pivot(n);
  f(s.data(), fs.data());
  double sumSq = squaredNorm(fs.data(), n);
  double lambda = 1.0;
  iterationen = 0;
  auto makeTrial = [&] {
    for (uint32_t k = 0; k < n; ++k)
      trial[k] = s[k] - lambda * delta[k];
  };
  while (iterationen < maxIterationen && std::sqrt(sumSq) / n > toleranz)
  {
    if (jacobiFkt)
      jacobiFkt(s.data(), jac);
    else
      jacobi_numerisch(s.data(), fs.data(), jac, f, ld, n);
    bool singular = false;
    lu_zerlegung(jac, pivot.data(), n, ld, singular);
    if (singular)
    {
      iterationen = maxIterationen;
      return;
    }
    ++iterationen;
    delta = fs;
    lu_loesen(jac, delta.data(), pivot.data(), n, ld);
    makeTrial();
    double largest = 0.0;
    for (uint32_t k = 0; k < n; ++k)
      largest = std::max(largest, std::fabs(trial[k] - s[k]));
    if (largest > maxSchritt)
    {
      lambda *= std::fabs(maxSchritt / largest);
      makeTrial();
    }
    f(trial.data(), ft.data());
    while (squaredNorm(ft.data(), n) > sumSq && std::fabs(lambda) > 1e-7)
    {
      lambda /= 2.0;
      makeTrial();
      f(trial.data(), ft.data());
    }
    sumSq = squaredNorm(ft.data(), n);
    s = trial;
    fs = ft;
    if (lambda < 1.0)
      lambda = std::min(2.0 * lambda, 1.0);
  }
  std::copy(s.begin(), s.end(), x);
}

void normale_aus_tangenten(const double su[3], const double sv[3], double n[3], bool rechts)
{
  if (rechts)
    cross(su, sv, n);
  else
    cross(sv, su, n);
  const double len = std::sqrt(squaredNorm(n, 3));
  if (len == 0.0)
    return;
  for (int k = 0; k < 3; ++k)
    n[k] /= len;
}

void quadrik_monome(const double p[3], double out[10])
{
  const double x = p[0], y = p[1], z = p[2];
  const double values[10] = {x * x, y * y, z * z, x * y, x * z, y * z, x, y, z, 1.0};
  std::copy(values, values + 10, out);
}

} // namespace D3D
