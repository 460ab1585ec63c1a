#pragma once

#include "BaVec3d.h"
#include "geometry_global.h"

#include <vector>

namespace Kyb
{
class Box3d;
class Line3d;

// An infinite circular cylinder: a point on the axis, the axis direction (any
// length) and the radius.
class KYBGEOMETRY_EXPORT Cylinder3d
{
public:
  Cylinder3d() = default;
  Cylinder3d(const BaVec3d<double>& point, const BaVec3d<double>& direction, double radius)
      : m_point(point),
        m_direction(direction),
        m_radius(radius)
  {}

  const BaVec3d<double>& getPoint() const { return m_point; }
  const BaVec3d<double>& getDirection() const { return m_direction; }
  double getRadius() const { return m_radius; }
  void setPoint(const BaVec3d<double>& point) { m_point = point; }
  void setDirection(const BaVec3d<double>& direction) { m_direction = direction; }
  void setRadius(double radius) { m_radius = radius; }

  // Axis distance minus radius: positive outside.
  double distance(const BaVec3d<double>& p) const;
  // The same value and the nearest surface point.
  double distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const;

  // Whether the box comes within the radius of the axis line.
  bool intersect(const Box3d& box) const;
  // Replaces `out` by the crossings of the line with the surface.
  void intersect(const Line3d& line, std::vector<BaVec3d<double>>* out) const;
  // Appends the crossings that lie on the segment a-b.
  void intersectSegment(const BaVec3d<double>& a, const BaVec3d<double>& b, std::vector<BaVec3d<double>>* out) const;

private:
  BaVec3d<double> m_point{0.0, 0.0, 0.0};
  BaVec3d<double> m_direction{0.0, 0.0, 1.0};
  double m_radius = 1.0;
};

namespace Geometry
{
// Appends the crossings of the line with the infinite cylinder (axis point,
// axis direction, radius); nothing for a line parallel to the axis.
KYBGEOMETRY_EXPORT void appendCylinderCrossings(const BaVec3d<double>& axisPoint, const BaVec3d<double>& axisDirection,
                                                double radius, const Line3d& line, std::vector<BaVec3d<double>>* out);
// Appends those of `crossings` whose foot on the segment a-b lies within it.
KYBGEOMETRY_EXPORT void appendWithinSegment(const BaVec3d<double>& a, const BaVec3d<double>& b,
                                            const std::vector<BaVec3d<double>>& crossings,
                                            std::vector<BaVec3d<double>>* out);
} // namespace Geometry

} // namespace Kyb
