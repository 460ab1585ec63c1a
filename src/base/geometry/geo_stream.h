#pragma once

#include "geometry_global.h"

namespace Kyb
{
class Circle3d;
class Cone3d;
class Cylinder3d;
class Sphere3d;

// Raw field sequences inside the caller's open block, little-endian doubles.
namespace IO
{
class InStream;
class OutStream;

// centre, normal, radius: 56 bytes
KYBGEOMETRY_EXPORT void writeCircle3d(OutStream& stream, const Circle3d& circle);
KYBGEOMETRY_EXPORT void readCircle3d(InStream& stream, Circle3d* circle);
// axis point, axis direction, radius: 56 bytes
KYBGEOMETRY_EXPORT void writeCylinder3d(OutStream& stream, const Cylinder3d& cylinder);
KYBGEOMETRY_EXPORT void readCylinder3d(InStream& stream, Cylinder3d* cylinder);
// first point, second point, first radius, second radius: 64 bytes, read
// back without reordering
KYBGEOMETRY_EXPORT void writeCone3d(OutStream& stream, const Cone3d& cone);
KYBGEOMETRY_EXPORT void readCone3d(InStream& stream, Cone3d* cone);
// radius first, then centre: 32 bytes
KYBGEOMETRY_EXPORT void writeSphere3d(OutStream& stream, const Sphere3d& sphere);
KYBGEOMETRY_EXPORT void readSphere3d(InStream& stream, Sphere3d* sphere);
} // namespace IO

} // namespace Kyb
