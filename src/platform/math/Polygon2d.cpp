#include "Polygon2d.h"

#include "Line2d.h"
#include "LineSegment2d.h"
#include "Orientation2d.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
Polygon2d::Polygon2d(bool closed) : m_closed(closed) {}

Polygon2d::Polygon2d(const std::vector<BaVec2d<double>>& points, bool closed) : m_points(points), m_closed(closed) {}

Polygon2d::Polygon2d(const BaVec2d<double>* points, unsigned int count, bool closed)
    : m_points(points, points + count),
      m_closed(closed)
{}

unsigned int Polygon2d::getNumberOfEdges() const
{
  const auto count = getNumberOfPoints();
  if (count < 2)
    return count;
  return count == 2 ? 1 : count;
}

LineSegment2d Polygon2d::getEdge(unsigned int index) const
{
  return LineSegment2d(m_points[index], m_points[(index + 1) % m_points.size()]);
}

// Winding number (Sunday's crossing rule) with exact orientation signs; a
// point on an edge is decided before any crossing is counted.
bool Polygon2d::isInPolygon(const BaVec2d<double>& point) const
{
  const unsigned int edges = getNumberOfEdges();
  for (unsigned int i = 0; i < edges; ++i)
    if (getEdge(i).contains(point))
      return true;
  if (m_points.size() < 3)
    return false;
  int winding = 0;
  for (unsigned int i = 0; i < edges; ++i)
  {
    const BaVec2d<double>& a = m_points[i];
    const BaVec2d<double>& b = m_points[(i + 1) % m_points.size()];
    if (a.y <= point.y)
    {
      if (b.y > point.y && orientation2d(a, b, point) > 0)
        ++winding;
    }
    else if (b.y <= point.y && orientation2d(a, b, point) < 0)
      --winding;
  }
  return winding != 0;
}

// Andrew's monotone chain.
Polygon2d Polygon2d::getConvexHull() const
{
  std::vector<BaVec2d<double>> sorted = m_points;
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& p, const auto& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  if (sorted.size() < 3)
    return Polygon2d(sorted, m_closed);

  std::vector<BaVec2d<double>> hull(2 * sorted.size());
  std::size_t k = 0;
  auto addTurningLeft = [&](const BaVec2d<double>& p, std::size_t floor) {
    while (k >= floor && orientation2d(hull[k - 2], hull[k - 1], p) <= 0)
      --k;
    hull[k++] = p;
  };
  for (const auto& p : sorted)
    addTurningLeft(p, 2);
  const std::size_t lowerSize = k + 1;
  for (auto it = sorted.rbegin() + 1; it != sorted.rend(); ++it)
    addTurningLeft(*it, lowerSize);
  hull.resize(k - 1); // the last point repeats the first
  return Polygon2d(hull, m_closed);
}

bool Polygon2d::overlap(const LineSegment2d& segment) const
{
  const unsigned int edges = getNumberOfEdges();
  for (unsigned int i = 0; i < edges; ++i)
    if (getEdge(i).overlap(segment))
      return true;
  return isInPolygon(segment.getStart());
}

bool Polygon2d::overlap(const Polygon2d& other) const
{
  if (m_points.empty() || other.m_points.empty())
    return false;
  const unsigned int edges = other.getNumberOfEdges();
  for (unsigned int i = 0; i < edges; ++i)
    if (overlap(other.getEdge(i)))
      return true;
  return isInPolygon(other.m_points.front()) || other.isInPolygon(m_points.front());
}

bool Polygon2d::intersect(const LineSegment2d& segment, std::vector<BaVec2d<double>>* points) const
{
  std::vector<BaVec2d<double>> found;
  const unsigned int edges = getNumberOfEdges();
  for (unsigned int i = 0; i < edges; ++i)
  {
    const LineSegment2d edge = getEdge(i);
    if (!edge.overlap(segment))
      continue;
    Line2d edgeLine;
    edgeLine.createFromPoints(edge.getStart(), edge.getEnd());
    Line2d segmentLine;
    segmentLine.createFromPoints(segment.getStart(), segment.getEnd());
    BaVec2d<double> crossing;
    if (edgeLine.intersect(segmentLine, &crossing))
      found.push_back(crossing);
    else // collinear overlap: where the segment enters the edge
      found.push_back(edge.contains(segment.getStart()) ? segment.getStart() : edge.getStart());
  }
  if (points)
    *points = found;
  return !found.empty();
}

void Polygon2d::rotate(double angle, const BaVec2d<double>& centre)
{
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (auto& p : m_points)
  {
    const BaVec2d<double> r = p - centre;
    p = centre + BaVec2d<double>(c * r.x - s * r.y, s * r.x + c * r.y);
  }
}

void Polygon2d::removeRedundantPoints()
{
  std::vector<BaVec2d<double>> kept;
  for (const auto& p : m_points)
  {
    if (!kept.empty() && kept.back() == p)
      continue;
    while (kept.size() >= 2 && LineSegment2d(kept[kept.size() - 2], p).contains(kept.back()))
      kept.pop_back();
    kept.push_back(p);
  }
  // Around the closing edge, the first point and the joint at the last point.
  while (m_closed && kept.size() >= 3)
  {
    if (kept.back() == kept.front() || LineSegment2d(kept[kept.size() - 2], kept.front()).contains(kept.back()))
      kept.pop_back();
    else if (LineSegment2d(kept.back(), kept[1]).contains(kept.front()))
      kept.erase(kept.begin());
    else
      break;
  }
  m_points = std::move(kept);
}

} // namespace Kyb
