#pragma once

#include "BaVec3d.h"
#include "math_global.h"

namespace Kyb
{
class Line3d;

// An axis-parallel box. A new box is empty (invalid) until a point is added.
class KYBMATH_EXPORT Box3d
{
public:
  Box3d();
  Box3d(const BaVec3d<double>& minimum, const BaVec3d<double>& maximum);

  void reset();
  void addPoint(const BaVec3d<double>& point);
  void addBox(const Box3d& box);
  bool isValid() const;

  BaVec3d<double> getSize() const;
  BaVec3d<double> getCenter() const;
  bool isInside(const BaVec3d<double>& point) const;
  // Whether the boxes share at least a point.
  bool intersect(const Box3d& box) const;

  // 0 inside the box; an empty box is infinitely far from everything.
  double distance(const BaVec3d<double>& point) const;
  double distance2(const BaVec3d<double>& point) const;
  // The squared distance of a line from the box, 0 when the line meets it.
  double distance2(const Line3d& line) const;

  BaVec3d<double> min;
  BaVec3d<double> max;
};

} // namespace Kyb
