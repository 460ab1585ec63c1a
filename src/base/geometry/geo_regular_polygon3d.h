#pragma once

#include "Circle3d.h"
#include "geometry_global.h"

#include <vector>

namespace Kyb
{
class Plane3d;
class Transformation;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// A regular polygon in space: its circumcircle and its corners, counter-
// clockwise about the normal starting at the orientation direction.
class KYBGEOMETRY_EXPORT RegularPolygon3d
{
public:
  RegularPolygon3d() { clear(); }
  RegularPolygon3d(const Circle3d& circle, const BaVec3d<double>& orientation, unsigned int count);

  const std::vector<BaVec3d<double>>& getPoints() const { return m_corners; }
  unsigned int getNumberOfPoints() const { return unsigned(m_corners.size()); }
  BaVec3d<double> getNormal() const { return m_circle.getNormal(); }
  BaVec3d<double> getCenter() const { return m_circle.getCenter(); }
  const Circle3d& getCircumCircle() const { return m_circle; }
  Plane3d getPlane() const;
  // -1 without a valid polygon.
  double getEdgeLength() const;
  Circle3d getIncircle() const;
  // Unit vector from the centre to the first corner; zero without a valid polygon.
  BaVec3d<double> getOrientation() const;
  bool isValid() const { return m_corners.size() > 2; }

  // False, leaving the polygon empty, when the normal or the orientation
  // projected into the plane has no direction. count < 3 is a program error.
  bool setPolygon(const Circle3d& circle, const BaVec3d<double>& orientation, unsigned int count);
  // The regular polygon of the points' count, projected onto the plane, with
  // their mean edge length and centroid, oriented to the first point.
  bool createFromPoints(const std::vector<BaVec3d<double>>& points, const Plane3d& plane);
  // Whether the point's foot on the polygon's plane lies inside it.
  bool isInPolygon(const BaVec3d<double>& point) const;

  void transform(const Transformation& transformation);
  void mirror(const Plane3d& plane);
  void invertNormal();
  void clear();

  void saveStream(IO::OutStream* stream, int param1, int param2) const;
  // Throws IO::StreamException for an unknown block version or a corner
  // count the block cannot hold.
  void loadStream(IO::InStream* stream, int param1, int param2);

private:
  Circle3d m_circle;
  std::vector<BaVec3d<double>> m_corners;
};

} // namespace Kyb
