#include "Rect.h"

#include <algorithm>
#include <limits>

namespace Kyb
{
Rect::Rect()
{
  reset();
}

Rect::Rect(const BaVec2d<double>& minimum, const BaVec2d<double>& maximum) : min(minimum), max(maximum) {}

void Rect::reset()
{
  constexpr double big = std::numeric_limits<double>::max();
  min = {big, big};
  max = {-big, -big};
}

void Rect::addPoint(const BaVec2d<double>& point)
{
  min = {std::min(min.x, point.x), std::min(min.y, point.y)};
  max = {std::max(max.x, point.x), std::max(max.y, point.y)};
}

void Rect::addRect(const Rect& rect)
{
  if (!rect.isValid())
    return;
  addPoint(rect.min);
  addPoint(rect.max);
}

bool Rect::isValid() const
{
  return min.x <= max.x && min.y <= max.y;
}

BaVec2d<double> Rect::getSize() const
{
  return isValid() ? max - min : BaVec2d<double>();
}

BaVec2d<double> Rect::getCenter() const
{
  return isValid() ? (min + max) * 0.5 : BaVec2d<double>();
}

bool Rect::isInside(const BaVec2d<double>& point) const
{
  return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

bool Rect::intersect(const Rect& rect) const
{
  return isValid() && rect.isValid() && min.x <= rect.max.x && rect.min.x <= max.x && min.y <= rect.max.y &&
         rect.min.y <= max.y;
}

} // namespace Kyb
