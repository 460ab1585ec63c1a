#pragma once

#include "BaPoint3d.h"
#include "math_global.h"

#include <vector>

namespace Kyb
{
// An infinite line: a point and a direction, which need not be of unit length.
class KYBMATH_EXPORT Line3d
{
public:
  Line3d() = default;
  Line3d(const BaVec3d<double>& point, const BaVec3d<double>& direction);

  // The line through both points, directed from the first to the second with
  // the direction second - first (zero when they coincide).
  void createFromPoints(const BaVec3d<double>& first, const BaVec3d<double>& second);

  const BaVec3d<double>& getPoint() const { return m_point; }
  const BaVec3d<double>& getDirection() const { return m_direction; }
  void setPoint(const BaVec3d<double>& point) { m_point = point; }
  void setDirection(const BaVec3d<double>& direction) { m_direction = direction; }

  // The foot of the perpendicular from p; `within` tells whether the foot lies
  // between the point and point + direction. A line without direction has its
  // point as the foot of every point.
  BaVec3d<double> perpend(const BaVec3d<double>& p, bool* within = nullptr) const;
  double distance(const BaVec3d<double>& p, BaVec3d<double>* foot = nullptr) const;
  double distanceSquared(const BaVec3d<double>& p) const;

  // The midpoint of the common perpendicular of two lines, so skew lines meet
  // there too. False for (nearly) parallel lines or a line without direction.
  bool intersect(const Line3d& other, BaVec3d<double>* point) const;

  // The total-least-squares line through the points (through their centroid,
  // along the main axis of their scatter). Returns the RMS distance, or a
  // negative value for fewer than 2 points or points without a main axis.
  double adjust(const std::vector<BaVec3d<double>>& points);
  double adjust(const std::vector<BaPoint3d<double>>& points);

private:
  template <class Point>
  double adjustPoints(const std::vector<Point>& points);

  BaVec3d<double> m_point;
  BaVec3d<double> m_direction{1.0, 0.0, 0.0};
};

} // namespace Kyb
