#pragma once

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "math_global.h"

#include <cstdint>

namespace Kyb
{
class Line3d;
class Plane3d;
class Polygon2d;

namespace IO
{
class InStream;
class OutStream;

// Stored sizes in bytes; every value is little-endian IEEE, in field order.
inline constexpr std::uint32_t SIZE_OF_VEC2D = 16;       // x, y
inline constexpr std::uint32_t SIZE_OF_VEC3D = 24;       // x, y, z
inline constexpr std::uint32_t SIZE_OF_FLOAT_VEC3D = 12; // x, y, z as floats
inline constexpr std::uint32_t SIZE_OF_POINT2D = 20;     // x, y, Int32 index
inline constexpr std::uint32_t SIZE_OF_POINT3D = 28;     // x, y, z, Int32 index
inline constexpr std::uint32_t SIZE_OF_LINE3D = 48;      // point, direction
inline constexpr std::uint32_t SIZE_OF_PLANE3D = 32;     // a, b, c, d

KYBMATH_EXPORT void writeVec2d(OutStream& stream, const BaVec2d<double>& v);
KYBMATH_EXPORT void readVec2d(InStream& stream, BaVec2d<double>* v);
KYBMATH_EXPORT void writeVec3d(OutStream& stream, const BaVec3d<double>& v);
KYBMATH_EXPORT void readVec3d(InStream& stream, BaVec3d<double>* v);
KYBMATH_EXPORT void writeFloatVec3d(OutStream& stream, const BaVec3d<float>& v);
KYBMATH_EXPORT void readFloatVec3d(InStream& stream, BaVec3d<float>* v);
KYBMATH_EXPORT void writePoint2d(OutStream& stream, const BaPoint2d<double>& p);
KYBMATH_EXPORT void readPoint2d(InStream& stream, BaPoint2d<double>* p);
KYBMATH_EXPORT void writePoint3d(OutStream& stream, const BaPoint3d<double>& p);
KYBMATH_EXPORT void readPoint3d(InStream& stream, BaPoint3d<double>* p);
KYBMATH_EXPORT void writeLine3d(OutStream& stream, const Line3d& line);
KYBMATH_EXPORT void readLine3d(InStream& stream, Line3d* line);
KYBMATH_EXPORT void writePlane3d(OutStream& stream, const Plane3d& plane);
KYBMATH_EXPORT void readPlane3d(InStream& stream, Plane3d* plane);

// UInt32 count, Bool closed, count x Vec2d: 5 + 16 * count bytes.
KYBMATH_EXPORT std::uint32_t sizeOfPolygon2d(const Polygon2d& polygon);
KYBMATH_EXPORT void writePolygon2d(OutStream& stream, const Polygon2d& polygon);
// A count that the open block cannot hold throws StreamException.
KYBMATH_EXPORT void readPolygon2d(InStream& stream, Polygon2d* polygon);

} // namespace IO
} // namespace Kyb
