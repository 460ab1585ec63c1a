#pragma once

#include "BaVec3d.h"
#include "geometry_global.h"

#include <vector>

namespace Kyb
{
class Circle3d;

// Circle operations on top of the numeric library's Circle3d value type,
// which holds a unit normal.
namespace Geometry
{
// The point's distance from the circle's axis minus the radius (positive
// outside the circle's cylinder); the height above the plane is ignored.
KYBGEOMETRY_EXPORT double signedRadialDistance(const Circle3d& circle, const BaVec3d<double>& p);
KYBGEOMETRY_EXPORT double radialDistance(const Circle3d& circle, const BaVec3d<double>& p);
// Distance to the circle curve, negative when the point projects inside the
// circle, with the nearest curve point.
KYBGEOMETRY_EXPORT double signedDistance(const Circle3d& circle, const BaVec3d<double>& p, BaVec3d<double>* foot);

// The circle through three points. Coinciding points give the circle on the
// distinct pair as diameter (radius 0 when all coincide); three distinct
// collinear points fail and leave `circle` unchanged.
KYBGEOMETRY_EXPORT bool createCircumCircle(const BaVec3d<double>& p1, const BaVec3d<double>& p2,
                                           const BaVec3d<double>& p3, Circle3d* circle);

// Appends the circle's crossings with the segment a-b; both ends must lie in
// the circle's plane.
KYBGEOMETRY_EXPORT void intersectSegment(const Circle3d& circle, const BaVec3d<double>& a, const BaVec3d<double>& b,
                                         std::vector<BaVec3d<double>>* out);
} // namespace Geometry

} // namespace Kyb
