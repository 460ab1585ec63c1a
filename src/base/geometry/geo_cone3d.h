#pragma once

#include "BaVec3d.h"
#include "geometry_global.h"

#include <vector>

namespace Kyb
{
class Line3d;

// A circular cone (frustum) between two axis points with a radius at each.
// The constructor orders the ends so that the first radius is the smaller.
class KYBGEOMETRY_EXPORT Cone3d
{
public:
  Cone3d() = default;
  Cone3d(const BaVec3d<double>& point1, const BaVec3d<double>& point2, double radius1, double radius2);

  const BaVec3d<double>& getPoint1() const { return m_point1; }
  const BaVec3d<double>& getPoint2() const { return m_point2; }
  double getRadius1() const { return m_radius1; }
  double getRadius2() const { return m_radius2; }
  // Stores the values as given, without reordering (as a reader must).
  void set(const BaVec3d<double>& point1, const BaVec3d<double>& point2, double radius1, double radius2);

  // Radius at the axial position of p, extrapolated linearly beyond both ends.
  double getRadius(const BaVec3d<double>& p) const;
  // Signed distance (positive outside) and the nearest surface point; a
  // point behind the apex is nearest to the apex.
  double distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const;
  double distance(const BaVec3d<double>& p) const;

  // Appends the crossings of the line with the nappe opening toward the
  // larger radius.
  void intersect(const Line3d& line, std::vector<BaVec3d<double>>* out) const;
  // Appends the crossings that lie on the segment a-b.
  void intersectSegment(const BaVec3d<double>& a, const BaVec3d<double>& b, std::vector<BaVec3d<double>>* out) const;

private:
  BaVec3d<double> m_point1{0.0, 0.0, 0.0};
  BaVec3d<double> m_point2{0.0, 0.0, 1.0};
  double m_radius1 = 0.0;
  double m_radius2 = 0.5;
};

} // namespace Kyb
