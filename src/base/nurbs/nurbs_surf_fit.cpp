#include "KybNurbsSurf.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kyb
{
namespace
{
// Projection settings of the grid sampling.
constexpr unsigned int SAMPLE_STEPS = 7;
constexpr double SAMPLE_EPS = 0.0001;

constexpr int INDEX_SAMPLED = -1;
constexpr int INDEX_OUTSIDE = -2;
} // namespace

bool NURBSSurf::adjust(const std::vector<BaVec3d<double>>& points, AdjResult& result, Polygon2d& polygon)
{
  return adjust(points.begin(), points.end(), result, polygon);
}

void NURBSSurf::generatePoints(double spacing, const std::vector<BaVec3d<double>>& points,
                               StorageMatrix<BaPoint3d<double>>& grid) const
{
  Polygon2d trim(true);
  double uMin = 1.0, vMin = 1.0, uMax = 0.0, vMax = 0.0;
  double extent = 0.0;
  if (points.empty())
  {
    uMin = vMin = 0.0;
    uMax = vMax = 1.0;
    extent = (getPoint(0.0, 0.0) - getPoint(1.0, 1.0)).length();
  }
  else
  {
    std::vector<BaVec3d<double>> onSurface;
    for (const BaVec3d<double>& p : points)
    {
      double u = 0.0, v = 0.0, dist = 0.0;
      onSurface.push_back(projectPoint(p, 0.0, 1.0, 0.0, 1.0, SAMPLE_STEPS, SAMPLE_EPS, u, v, dist));
      trim.addPoint(BaVec2d<double>(u, v));
      uMin = std::min(uMin, u);
      vMin = std::min(vMin, v);
      uMax = std::max(uMax, u);
      vMax = std::max(vMax, v);
    }
    for (std::size_t i = 0; i < onSurface.size(); ++i)
      for (std::size_t j = i + 1; j < onSurface.size(); ++j)
        extent = std::max(extent, (onSurface[i] - onSurface[j]).length());
  }

  const double cells = std::floor(extent / spacing) + 1.0;
  // A spacing that is not positive, or so fine that the count has no size,
  // gives no grid.
  if (!(spacing > 0.0) || !(cells <= std::numeric_limits<std::uint32_t>::max()))
  {
    grid.resize(0, 0);
    return;
  }
  const unsigned int N = static_cast<unsigned int>(cells);
  const double du = (uMax - uMin) / N;
  const double dv = (vMax - vMin) / N;
  grid.resize(N, N);
  for (unsigned int r = 0; r < N; ++r)
    for (unsigned int c = 0; c < N; ++c)
    {
      const double u = r * du + uMin;
      const double v = c * dv + vMin;
      BaPoint3d<double>& cell = grid[r][c];
      cell.index = INDEX_OUTSIDE;
      if (points.empty() || trim.isInPolygon(BaVec2d<double>(u, v)))
        cell = BaPoint3d<double>(getPoint(u, v), INDEX_SAMPLED);
    }
}

} // namespace Kyb
