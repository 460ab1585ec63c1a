#include "geo_stream.h"

#include "Circle3d.h"
#include "MathStream.h"
#include "Sphere3d.h"
#include "geo_cone3d.h"
#include "geo_cylinder3d.h"
#include "io_istream.h"
#include "io_ostream.h"

namespace Kyb::IO
{
namespace
{
double readValue(InStream& stream)
{
  double value = 0.0;
  stream.readDouble(&value);
  return value;
}

BaVec3d<double> readVector(InStream& stream)
{
  BaVec3d<double> v;
  readVec3d(stream, &v);
  return v;
}
} // namespace

void writeCircle3d(OutStream& stream, const Circle3d& circle)
{
  writeVec3d(stream, circle.getCenter());
  writeVec3d(stream, circle.getNormal());
  stream.writeDouble(circle.getRadius());
}

void readCircle3d(InStream& stream, Circle3d* circle)
{
  const BaVec3d<double> centre = readVector(stream);
  const BaVec3d<double> normal = readVector(stream);
  *circle = Circle3d(centre, normal, readValue(stream));
}

void writeCylinder3d(OutStream& stream, const Cylinder3d& cylinder)
{
  writeVec3d(stream, cylinder.getPoint());
  writeVec3d(stream, cylinder.getDirection());
  stream.writeDouble(cylinder.getRadius());
}

void readCylinder3d(InStream& stream, Cylinder3d* cylinder)
{
  const BaVec3d<double> point = readVector(stream);
  const BaVec3d<double> direction = readVector(stream);
  *cylinder = Cylinder3d(point, direction, readValue(stream));
}

void writeCone3d(OutStream& stream, const Cone3d& cone)
{
  writeVec3d(stream, cone.getPoint1());
  writeVec3d(stream, cone.getPoint2());
  stream.writeDouble(cone.getRadius1());
  stream.writeDouble(cone.getRadius2());
}

void readCone3d(InStream& stream, Cone3d* cone)
{
  const BaVec3d<double> point1 = readVector(stream);
  const BaVec3d<double> point2 = readVector(stream);
  const double radius1 = readValue(stream);
  cone->set(point1, point2, radius1, readValue(stream));
}

void writeSphere3d(OutStream& stream, const Sphere3d& sphere)
{
  stream.writeDouble(sphere.getRadius());
  writeVec3d(stream, sphere.getCenter());
}

void readSphere3d(InStream& stream, Sphere3d* sphere)
{
  const double radius = readValue(stream);
  sphere->setRadius(radius);
  sphere->setCenter(readVector(stream));
}

} // namespace Kyb::IO
