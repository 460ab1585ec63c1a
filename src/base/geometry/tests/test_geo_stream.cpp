#include "Circle3d.h"
#include "Sphere3d.h"
#include "geo_cone3d.h"
#include "geo_cylinder3d.h"
#include "geo_stream.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace Kyb;
using namespace Kyb::IO;
using V = BaVec3d<double>;

namespace
{
template <class Write>
std::string writeBlock(std::uint32_t size, Write write)
{
  std::ostringstream bytes;
  OutStream out(&bytes, "GEO-TEST", 1);
  out.beginBlock(size, 1);
  write(out);
  out.endBlock();
  out.close();
  return bytes.str();
}

double doubleAt(const std::string& bytes, std::size_t offset)
{
  double value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}
} // namespace

TEST(GeoStreamTest, SphereWritesTheRadiusBeforeTheCentre)
{
  const std::string bytes = writeBlock(32, [](OutStream& out) { writeSphere3d(out, Sphere3d(V(1, 2, 3), 4.5)); });
  const double radius = 4.5;
  const std::size_t data = bytes.find(std::string(reinterpret_cast<const char*>(&radius), sizeof radius));
  ASSERT_NE(data, std::string::npos);
  EXPECT_EQ(doubleAt(bytes, data), 4.5);
  EXPECT_EQ(doubleAt(bytes, data + 8), 1.0);
  EXPECT_EQ(doubleAt(bytes, data + 24), 3.0);
}

TEST(GeoStreamTest, RoundTripInFieldOrderWithoutConeReordering)
{
  const Circle3d circle(V(1, 2, 3), V(0, 0, 2), 2.5);
  const Cylinder3d cylinder(V(4, 5, 6), V(0, 2, 0), 7.5);
  Cone3d cone;
  cone.set(V(1, 1, 1), V(2, 2, 2), 5.0, 1.0);
  const Sphere3d sphere(V(-1, -2, -3), 0.25);
  std::istringstream bytes(writeBlock(56 + 56 + 64 + 32, [&](OutStream& out) {
    writeCircle3d(out, circle);
    writeCylinder3d(out, cylinder);
    writeCone3d(out, cone);
    writeSphere3d(out, sphere);
  }));
  InStream in(&bytes);
  in.openBlock();
  Circle3d circleRead;
  Cylinder3d cylinderRead;
  Cone3d coneRead;
  Sphere3d sphereRead;
  readCircle3d(in, &circleRead);
  readCylinder3d(in, &cylinderRead);
  readCone3d(in, &coneRead);
  readSphere3d(in, &sphereRead);
  EXPECT_EQ(circleRead.getCenter().y, 2.0);
  EXPECT_EQ(circleRead.getNormal(), V(0, 0, 2)); // as stored, not normalised
  EXPECT_EQ(circleRead.getRadius(), 2.5);
  EXPECT_EQ(cylinderRead.getPoint().z, 6.0);
  EXPECT_EQ(cylinderRead.getDirection().y, 2.0);
  EXPECT_EQ(cylinderRead.getRadius(), 7.5);
  EXPECT_EQ(coneRead.getPoint1().x, 1.0);
  EXPECT_EQ(coneRead.getRadius1(), 5.0);
  EXPECT_EQ(coneRead.getRadius2(), 1.0);
  EXPECT_EQ(sphereRead.getCenter().z, -3.0);
  EXPECT_EQ(sphereRead.getRadius(), 0.25);
}
