#pragma once

#include "BaVec3d.h"

#include <array>
#include <vector>

namespace Kyb
{
// Centroid and principal axes of a point cloud, the common ground of the
// total-least-squares line and plane fits.
class PointScatter
{
public:
  // False for an empty list or non-finite coordinates.
  template <class Point>
  bool compute(const std::vector<Point>& points)
  {
    std::vector<BaVec3d<double>> plain(points.begin(), points.end());
    return computePlain(plain);
  }

  const BaVec3d<double>& getCentroid() const { return m_centroid; }
  // Eigenvalues of the scatter matrix in ascending order, with unit axes.
  double getEigenvalue(int i) const { return m_values[i]; }
  const BaVec3d<double>& getAxis(int i) const { return m_axes[i]; }
  std::size_t getCount() const { return m_count; }

private:
  bool computePlain(const std::vector<BaVec3d<double>>& points);

  BaVec3d<double> m_centroid;
  std::array<double, 3> m_values{};
  std::array<BaVec3d<double>, 3> m_axes;
  std::size_t m_count = 0;
};

} // namespace Kyb
