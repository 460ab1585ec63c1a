#include "Box3d.h"

#include "Line3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Kyb
{
namespace
{
// Distance of a coordinate beyond [low, high]: negative below, positive above.
double outside(double value, double low, double high)
{
  if (value < low)
    return value - low;
  if (value > high)
    return value - high;
  return 0.0;
}
} // namespace

Box3d::Box3d()
{
  reset();
}

Box3d::Box3d(const BaVec3d<double>& minimum, const BaVec3d<double>& maximum) : min(minimum), max(maximum) {}

void Box3d::reset()
{
  constexpr double big = std::numeric_limits<double>::max();
  min = {big, big, big};
  max = {-big, -big, -big};
}

void Box3d::addPoint(const BaVec3d<double>& point)
{
  min = {std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
  max = {std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
}

void Box3d::addBox(const Box3d& box)
{
  if (!box.isValid())
    return;
  addPoint(box.min);
  addPoint(box.max);
}

bool Box3d::isValid() const
{
  return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

BaVec3d<double> Box3d::getSize() const
{
  return isValid() ? max - min : BaVec3d<double>();
}

BaVec3d<double> Box3d::getCenter() const
{
  return isValid() ? (min + max) * 0.5 : BaVec3d<double>();
}

bool Box3d::isInside(const BaVec3d<double>& point) const
{
  return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
         point.z <= max.z;
}

bool Box3d::intersect(const Box3d& box) const
{
  return isValid() && box.isValid() && min.x <= box.max.x && box.min.x <= max.x && min.y <= box.max.y &&
         box.min.y <= max.y && min.z <= box.max.z && box.min.z <= max.z;
}

double Box3d::distance(const BaVec3d<double>& point) const
{
  return std::sqrt(distance2(point));
}

double Box3d::distance2(const BaVec3d<double>& point) const
{
  if (!isValid())
    return std::numeric_limits<double>::infinity();
  const BaVec3d<double> beyond(outside(point.x, min.x, max.x), outside(point.y, min.y, max.y),
                               outside(point.z, min.z, max.z));
  return beyond.lengthSquared();
}

// The squared distance along the line, f(t), is convex and piecewise quadratic:
// its pieces change where a coordinate crosses a face plane. On each piece the
// minimum is found in closed form, so the result is exact up to rounding.
double Box3d::distance2(const Line3d& line) const
{
  if (!isValid())
    return std::numeric_limits<double>::infinity();
  const BaVec3d<double>& p = line.getPoint();
  const BaVec3d<double>& d = line.getDirection();
  const std::array<double, 3> point{p.x, p.y, p.z};
  const std::array<double, 3> direction{d.x, d.y, d.z};
  const std::array<double, 3> low{min.x, min.y, min.z};
  const std::array<double, 3> high{max.x, max.y, max.z};

  // Unused places stay +inf, so that sorting the whole array leaves the
  // `count` breaks in front.
  std::array<double, 6> breaks;
  breaks.fill(std::numeric_limits<double>::infinity());
  int count = 0;
  for (int i = 0; i < 3; ++i)
    if (direction[i] != 0.0)
    {
      breaks[count++] = (low[i] - point[i]) / direction[i];
      breaks[count++] = (high[i] - point[i]) / direction[i];
    }
  if (count == 0)
    return distance2(p);
  std::sort(breaks.begin(), breaks.end());

  auto valueAt = [&](double t) { return distance2(p + d * t); };
  // Minimiser of the quadratic that holds around parameter `probe`, clamped
  // into [from, to].
  auto pieceMinimum = [&](double probe, double from, double to) {
    double quadratic = 0.0;
    double linear = 0.0;
    for (int i = 0; i < 3; ++i)
    {
      const double value = point[i] + direction[i] * probe;
      const double face = value < low[i] ? low[i] : (value > high[i] ? high[i] : value);
      if (value < low[i] || value > high[i])
      {
        quadratic += direction[i] * direction[i];
        linear += direction[i] * (point[i] - face);
      }
    }
    const double t = quadratic > 0.0 ? -linear / quadratic : from;
    return std::clamp(t, from, to);
  };

  double best = std::min(valueAt(breaks[0]), valueAt(breaks[count - 1]));
  for (int k = 0; k + 1 < count; ++k)
  {
    const double middle = 0.5 * (breaks[k] + breaks[k + 1]);
    best = std::min(best, valueAt(pieceMinimum(middle, breaks[k], breaks[k + 1])));
  }
  // Beyond the outermost breaks the line leaves the box along every axis.
  best = std::min(best, valueAt(pieceMinimum(breaks[0] - 1.0, -std::numeric_limits<double>::max(), breaks[0])));
  best = std::min(
      best, valueAt(pieceMinimum(breaks[count - 1] + 1.0, breaks[count - 1], std::numeric_limits<double>::max())));
  return best;
}

} // namespace Kyb
