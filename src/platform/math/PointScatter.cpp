#include "PointScatter.h"

#include "SymmetricEigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Kyb
{
namespace
{
using Matrix3 = std::array<std::array<double, 3>, 3>;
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
  jacobiEigen<3>(scatter, values, vectors);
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
