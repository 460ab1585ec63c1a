#pragma once

#include "BaVec2d.h"
#include "math_global.h"

#include <vector>

namespace Kyb
{
class LineSegment2d;

// A list of points, closed (the last point connects to the first) or open.
// Inside tests treat the list as a closed ring either way; points on the
// boundary count as inside. All decisions use exact orientation signs.
class KYBMATH_EXPORT Polygon2d
{
public:
  explicit Polygon2d(bool closed = true);
  Polygon2d(const std::vector<BaVec2d<double>>& points, bool closed);
  Polygon2d(const BaVec2d<double>* points, unsigned int count, bool closed);

  void addPoint(const BaVec2d<double>& point) { m_points.push_back(point); }
  void clear() { m_points.clear(); }
  unsigned int getNumberOfPoints() const { return static_cast<unsigned int>(m_points.size()); }
  const BaVec2d<double>& getPoint(unsigned int index) const { return m_points.at(index); }
  const std::vector<BaVec2d<double>>& getPoints() const { return m_points; }
  bool isClosed() const { return m_closed; }
  void setClosed(bool closed) { m_closed = closed; }

  bool isInPolygon(const BaVec2d<double>& point) const;
  // Counter-clockwise, without collinear points; the closed flag is copied.
  Polygon2d getConvexHull() const;
  // True when the segment meets the boundary or lies inside.
  bool overlap(const LineSegment2d& segment) const;
  // True when the boundaries meet or one polygon lies inside the other.
  bool overlap(const Polygon2d& other) const;
  // The points where the segment crosses or touches the boundary, in the
  // order of the edges; false when there is none.
  bool intersect(const LineSegment2d& segment, std::vector<BaVec2d<double>>* points) const;
  // Turns every point counter-clockwise by `angle` (radians) about `centre`.
  void rotate(double angle, const BaVec2d<double>& centre = {});
  // Drops repeated points and points in the middle of a straight run.
  void removeRedundantPoints();

  // Sets every cell of a boolean matrix (StorageMatrix<bool>: getWidth,
  // getHeight, (row, column)) to whether the point (column, row) lies in the
  // polygon, by the same rule as isInPolygon. Only cells within the polygon's
  // bounds are tested.
  template <class Matrix>
  void rasterize(Matrix& matrix) const
  {
    double minX = 0, minY = 0, maxX = -1, maxY = -1;
    for (std::size_t i = 0; i < m_points.size(); ++i)
    {
      const auto& p = m_points[i];
      minX = i == 0 || p.x < minX ? p.x : minX;
      minY = i == 0 || p.y < minY ? p.y : minY;
      maxX = i == 0 || p.x > maxX ? p.x : maxX;
      maxY = i == 0 || p.y > maxY ? p.y : maxY;
    }
    for (unsigned int row = 0; row < matrix.getHeight(); ++row)
      for (unsigned int column = 0; column < matrix.getWidth(); ++column)
      {
        const bool candidate = column >= minX && column <= maxX && row >= minY && row <= maxY;
        matrix(row, column) = candidate && isInPolygon(BaVec2d<double>(column, row));
      }
  }

private:
  // Edges of the ring: (i, i + 1), and the closing edge for more than two points.
  unsigned int getNumberOfEdges() const;
  LineSegment2d getEdge(unsigned int index) const;

  std::vector<BaVec2d<double>> m_points;
  bool m_closed;
};

} // namespace Kyb
