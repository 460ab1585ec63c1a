#pragma once

#include <array>
#include <cmath>

namespace Kyb
{
// Eigen decomposition of a small symmetric matrix by cyclic Jacobi rotations:
// slow for big matrices, but for N <= 4 it converges in a few sweeps to full
// accuracy, also for repeated eigenvalues. Column k of `vectors` belongs to
// values[k]; the order is not sorted.
template <int N>
void jacobiEigen(std::array<std::array<double, N>, N> a, std::array<double, N>& values,
                 std::array<std::array<double, N>, N>& vectors)
{
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c)
      vectors[r][c] = r == c ? 1.0 : 0.0;
  for (int sweep = 0; sweep < 50; ++sweep)
  {
    bool diagonal = true;
    for (int p = 0; p < N - 1; ++p)
      for (int q = p + 1; q < N; ++q)
        diagonal = diagonal && a[p][q] == 0.0;
    if (diagonal)
      break;
    for (int p = 0; p < N - 1; ++p)
      for (int q = p + 1; q < N; ++q)
      {
        if (a[p][q] == 0.0)
          continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 0; k < N; ++k)
        {
          const double akp = a[k][p];
          const double akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < N; ++k)
        {
          const double apk = a[p][k];
          const double aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < N; ++k)
        {
          const double vkp = vectors[k][p];
          const double vkq = vectors[k][q];
          vectors[k][p] = c * vkp - s * vkq;
          vectors[k][q] = s * vkp + c * vkq;
        }
      }
  }
  for (int k = 0; k < N; ++k)
    values[k] = a[k][k];
}

} // namespace Kyb
