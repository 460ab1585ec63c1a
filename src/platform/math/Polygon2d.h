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

private:
  // Edges of the ring: (i, i + 1), and the closing edge for more than two points.
  unsigned int getNumberOfEdges() const;
  LineSegment2d getEdge(unsigned int index) const;

  std::vector<BaVec2d<double>> m_points;
  bool m_closed;
};

} // namespace Kyb
