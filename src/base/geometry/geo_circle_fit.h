#pragma once

#include "BaPoint3d.h"
#include "geometry_global.h"

#include <vector>

namespace Kyb
{
class Circle3d;
class Plane3d;

// Least-squares plane and circle fits. The fits return the mean absolute
// deviation (>= 0) and -1 on failure; on failure the output is unchanged
// (fitBestPlane zeroes the plane).
namespace Geometry
{
// The best of the three regressions x(y, z), y(x, z) and z(x, y), by mean
// absolute distance; the plane comes out normalised.
KYBGEOMETRY_EXPORT double fitBestPlane(const std::vector<BaVec3d<double>>& points, Plane3d* plane);

// The circle in the plane, with free radius or the radius held fixed.
KYBGEOMETRY_EXPORT double fitCircleInPlane(const Plane3d& plane, const std::vector<BaVec3d<double>>& points,
                                           bool fixedRadius, double radius, Circle3d* circle);

// Best plane, then the circle in it.
KYBGEOMETRY_EXPORT double adjustCircle(const std::vector<BaVec3d<double>>& points, Circle3d* circle);
KYBGEOMETRY_EXPORT double adjustCircle(const std::vector<BaVec3d<double>>& points, double radius, Circle3d* circle);
KYBGEOMETRY_EXPORT double adjustCircle(const std::vector<BaPoint3d<double>>& points, Circle3d* circle);
KYBGEOMETRY_EXPORT double adjustCircle(const std::vector<BaPoint3d<double>>& points, double radius, Circle3d* circle);

// The circle through exactly three points (fewer or more are a program
// error); false for an opening angle outside [0.01, 179.99] degrees.
KYBGEOMETRY_EXPORT bool createFrom3Points(const std::vector<BaVec3d<double>>& points, Circle3d* circle);
} // namespace Geometry

} // namespace Kyb
