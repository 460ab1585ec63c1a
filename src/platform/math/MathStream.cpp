#include "MathStream.h"

#include "Line3d.h"
#include "Plane3d.h"
#include "Polygon2d.h"
#include "io_istream.h"
#include "io_ostream.h"

#include "kyb_translator.h"

namespace Kyb::IO
{
void writeVec2d(OutStream& stream, const BaVec2d<double>& v)
{
  stream.writeDouble(v.x);
  stream.writeDouble(v.y);
}

void readVec2d(InStream& stream, BaVec2d<double>* v)
{
  stream.readDouble(&v->x);
  stream.readDouble(&v->y);
}

void writeVec3d(OutStream& stream, const BaVec3d<double>& v)
{
  stream.writeDouble(v.x);
  stream.writeDouble(v.y);
  stream.writeDouble(v.z);
}

void readVec3d(InStream& stream, BaVec3d<double>* v)
{
  stream.readDouble(&v->x);
  stream.readDouble(&v->y);
  stream.readDouble(&v->z);
}

void writeFloatVec3d(OutStream& stream, const BaVec3d<float>& v)
{
  stream.writeFloat(v.x);
  stream.writeFloat(v.y);
  stream.writeFloat(v.z);
}

void readFloatVec3d(InStream& stream, BaVec3d<float>* v)
{
  stream.readFloat(&v->x);
  stream.readFloat(&v->y);
  stream.readFloat(&v->z);
}

void writePoint2d(OutStream& stream, const BaPoint2d<double>& p)
{
  writeVec2d(stream, p);
  stream.writeInt(p.index);
}

void readPoint2d(InStream& stream, BaPoint2d<double>* p)
{
  readVec2d(stream, p);
  stream.readInt(&p->index);
}

void writePoint3d(OutStream& stream, const BaPoint3d<double>& p)
{
  writeVec3d(stream, p);
  stream.writeInt(p.index);
}

void readPoint3d(InStream& stream, BaPoint3d<double>* p)
{
  readVec3d(stream, p);
  stream.readInt(&p->index);
}

void writeLine3d(OutStream& stream, const Line3d& line)
{
  writeVec3d(stream, line.getPoint());
  writeVec3d(stream, line.getDirection());
}

void readLine3d(InStream& stream, Line3d* line)
{
  BaVec3d<double> point;
  BaVec3d<double> direction;
  readVec3d(stream, &point);
  readVec3d(stream, &direction);
  *line = Line3d(point, direction);
}

void writePlane3d(OutStream& stream, const Plane3d& plane)
{
  for (double coefficient : {plane.a, plane.b, plane.c, plane.d})
    stream.writeDouble(coefficient);
}

void readPlane3d(InStream& stream, Plane3d* plane)
{
  for (double* coefficient : {&plane->a, &plane->b, &plane->c, &plane->d})
    stream.readDouble(coefficient);
}

std::uint32_t sizeOfPolygon2d(const Polygon2d& polygon)
{
  return Stream::blockSize(5 + std::uint64_t(SIZE_OF_VEC2D) * polygon.getNumberOfPoints());
}

void writePolygon2d(OutStream& stream, const Polygon2d& polygon)
{
  stream.writeUInt(polygon.getNumberOfPoints());
  stream.writeBool(polygon.isClosed());
  for (const auto& point : polygon.getPoints())
    writeVec2d(stream, point);
}

void readPolygon2d(InStream& stream, Polygon2d* polygon)
{
  unsigned int count = 0;
  bool closed = true;
  stream.readUInt(&count);
  stream.readBool(&closed);
  // Bound the count by the block before allocating for it.
  if (std::uint64_t(count) * SIZE_OF_VEC2D > stream.getBlockSize())
    throw StreamException(Kyb::translate("IO_err", "the polygon has more points than its block holds"));
  std::vector<BaVec2d<double>> points(count);
  for (auto& point : points)
    readVec2d(stream, &point);
  *polygon = Polygon2d(points, closed);
}

} // namespace Kyb::IO
