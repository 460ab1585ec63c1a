#include "PointScatter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Kyb
{
namespace
{
using Matrix3 = std::array<std::array<double, 3>, 3>;

// Cyclic Jacobi rotations: slow for big matrices, but for 3x3 it converges in a
// handful of sweeps to full accuracy, also for repeated eigenvalues.
void jacobiEigen(Matrix3 a, std::array<double, 3>& values, Matrix3& vectors)
{
  vectors = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep)
  {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off == 0.0)
      break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q)
      {
        if (a[p][q] == 0.0)
          continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (int k = 0; k < 3; ++k)
        {
          const double akp = a[k][p];
          const double akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k)
        {
          const double apk = a[p][k];
          const double aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k)
        {
          const double vkp = vectors[k][p];
          const double vkq = vectors[k][q];
          vectors[k][p] = c * vkp - s * vkq;
          vectors[k][q] = s * vkp + c * vkq;
        }
      }
  }
  values = {a[0][0], a[1][1], a[2][2]};
}
} // namespace

bool PointScatter::computePlain(const std::vector<BaVec3d<double>>& points)
{
  m_count = points.size();
  if (points.empty())
    return false;
  BaVec3d<double> sum;
  for (const auto& p : points)
    sum += p;
  m_centroid = sum / double(points.size());
  Matrix3 scatter{};
  for (const auto& p : points)
  {
    const double d[3] = {p.x - m_centroid.x, p.y - m_centroid.y, p.z - m_centroid.z};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        scatter[r][c] += d[r] * d[c];
  }
  for (const auto& row : scatter)
    for (double value : row)
      if (!std::isfinite(value))
        return false;
  std::array<double, 3> values;
  Matrix3 vectors;
  jacobiEigen(scatter, values, vectors);
  std::array<int, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int i, int j) { return values[i] < values[j]; });
  for (int i = 0; i < 3; ++i)
  {
    const int k = order[i];
    m_values[i] = values[k];
    m_axes[i] = {vectors[0][k], vectors[1][k], vectors[2][k]};
  }
  return true;
}

} // namespace Kyb
