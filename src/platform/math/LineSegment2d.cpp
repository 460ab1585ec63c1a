#include "LineSegment2d.h"

#include "Orientation2d.h"

#include <algorithm>

namespace Kyb
{
namespace
{
// For a point collinear with the segment: within its bounding box.
bool withinBounds(const BaVec2d<double>& a, const BaVec2d<double>& b, const BaVec2d<double>& p)
{
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}
} // namespace

LineSegment2d::LineSegment2d(const BaVec2d<double>& start, const BaVec2d<double>& end) : m_start(start), m_end(end) {}

bool LineSegment2d::contains(const BaVec2d<double>& p) const
{
  return orientation2d(m_start, m_end, p) == 0 && withinBounds(m_start, m_end, p);
}

bool LineSegment2d::overlap(const LineSegment2d& other) const
{
  const int o1 = orientation2d(m_start, m_end, other.m_start);
  const int o2 = orientation2d(m_start, m_end, other.m_end);
  const int o3 = orientation2d(other.m_start, other.m_end, m_start);
  const int o4 = orientation2d(other.m_start, other.m_end, m_end);
  if (o1 * o2 < 0 && o3 * o4 < 0)
    return true;
  return contains(other.m_start) || contains(other.m_end) || other.contains(m_start) || other.contains(m_end);
}

} // namespace Kyb
