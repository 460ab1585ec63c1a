#include "KybNurbs.h"

#include "kyb_translator.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace NurbsNS
{
unsigned int findSpan(double u, const std::vector<double>& knots, unsigned int p)
{
  const unsigned int n = static_cast<unsigned int>(knots.size()) - p - 2;
  if (knots[n] <= u)
    return n;
  // Below the domain there is no span; the search would not end there.
  if (!(knots[p] <= u))
    return p;
  // Invariant U[low] <= u < U[high]: halving ends on unsorted knots too.
  unsigned int low = p;
  unsigned int high = n;
  while (high - low > 1)
  {
    const unsigned int mid = (low + high) / 2;
    if (u < knots[mid])
      high = mid;
    else
      low = mid;
  }
  return low;
}

void basicFncs(double u, unsigned int span, const std::vector<double>& knots, unsigned int p, std::vector<double>& N)
{
  // The inner operation of every evaluation: usual degrees need no heap.
  constexpr unsigned int STACK_DEGREE = 15;
  double stackWork[2 * (STACK_DEGREE + 1)];
  std::vector<double> heapWork(p > STACK_DEGREE ? 2 * (p + 1) : 0);
  double* const left = p > STACK_DEGREE ? heapWork.data() : stackWork;
  double* const right = left + p + 1;
  N.assign(p + 1, 0.0);
  N[0] = 1.0;
  for (unsigned int j = 1; j <= p; ++j)
  {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0.0;
    for (unsigned int r = 0; r < j; ++r)
    {
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
}

void dersBasicFncs(double u, unsigned int span, const std::vector<double>& knots, unsigned int p, unsigned int d,
                   StorageMatrix<double>& ders)
{
  const int degree = static_cast<int>(p);
  const int order = static_cast<int>(d);
  StorageMatrix<double> ndu(p + 1, p + 1);
  StorageMatrix<double> a(p + 1, 2);
  std::vector<double> left(p + 1, 0.0);
  std::vector<double> right(p + 1, 0.0);
  ders.resize(p + 1, d + 1);

  // Upper triangle: basis functions; lower triangle: knot differences.
  ndu[0][0] = 1.0;
  for (int j = 1; j <= degree; ++j)
  {
    left[j] = u - knots[span + 1 - j];
    right[j] = knots[span + j] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r)
    {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  for (int j = 0; j <= degree; ++j)
    ders[0][j] = ndu[j][degree];

  for (int r = 0; r <= degree; ++r)
  {
    int s1 = 0;
    int s2 = 1;
    a[0][0] = 1.0;
    for (int k = 1; k <= order; ++k)
    {
      double dk = 0.0;
      const int rk = r - k;
      const int pk = degree - k;
      if (r >= k)
      {
        a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
        dk = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = r - 1 <= pk ? k - 1 : degree - r;
      for (int j = j1; j <= j2; ++j)
      {
        a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
        dk += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk)
      {
        a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
        dk += a[s2][k] * ndu[r][pk];
      }
      ders[k][r] = dk;
      std::swap(s1, s2);
    }
  }

  int factor = degree;
  for (int k = 1; k <= order; ++k)
  {
    for (int j = 0; j <= degree; ++j)
      ders[k][j] *= factor;
    factor *= degree - k;
  }
}

double basicFnc(double u, const std::vector<double>& knots, unsigned int p, unsigned int i)
{
  const unsigned int n = static_cast<unsigned int>(knots.size()) - p - 2;
  if (i == 0 && std::fabs(u - knots.front()) < 1e-14)
    return 1.0;
  if (i == n && std::fabs(u - knots.back()) < 1e-14)
    return 1.0;
  if (u < knots[i] || u >= knots[i + p + 1])
    return 0.0;

  std::vector<double> N(p + 1);
  for (unsigned int j = 0; j <= p; ++j)
    N[j] = knots[i + j] <= u && u < knots[i + j + 1] ? 1.0 : 0.0;
  for (unsigned int k = 1; k <= p; ++k)
  {
    double saved = std::fabs(N[0]) <= 1e-50 ? 0.0 : (u - knots[i]) * N[0] / (knots[i + k] - knots[i]);
    for (unsigned int j = 0; j <= p - k; ++j)
    {
      const double uLeft = knots[i + j + 1];
      const double uRight = knots[i + j + k + 1];
      if (std::fabs(N[j + 1]) <= 1e-50)
      {
        N[j] = saved;
        saved = 0.0;
      }
      else
      {
        const double temp = N[j + 1] / (uRight - uLeft);
        N[j] = saved + (uRight - u) * temp;
        saved = (u - uLeft) * temp;
      }
    }
  }
  return N[0];
}

void insertValueIntoIndex(std::vector<unsigned int>& index, const std::vector<double>& values, unsigned int i)
{
  const double v = values[i];
  const auto position =
      std::find_if(index.begin(), index.end(), [&](unsigned int entry) { return v <= values[entry]; });
  index.insert(position, i);
}

} // namespace NurbsNS

namespace Nurbs
{
void InitLibrary()
{
  installTranslator("KybNurbs");
}
} // namespace Nurbs

} // namespace Kyb
