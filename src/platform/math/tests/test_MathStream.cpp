#include "Line3d.h"
#include "MathStream.h"
#include "Plane3d.h"
#include "Polygon2d.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb;
using namespace Kyb::IO;

namespace
{
// Writes one block of exactly `size` bytes (endBlock checks the size) and
// returns the whole stream.
template <class Write>
std::string writeBlock(std::uint32_t size, Write write)
{
  std::ostringstream bytes;
  OutStream out(&bytes, "MATH-TEST", 1);
  out.beginBlock(size, 1);
  write(out);
  out.endBlock();
  out.close();
  return bytes.str();
}
} // namespace

TEST(MathStreamTest, ValuesRoundTripWithTheirStatedSizes)
{
  const BaVec2d<double> v2(1.5, -2.25);
  const BaVec3d<double> v3(3, -4e100, 5e-300);
  const BaVec3d<float> f3(1.5f, 2.5f, -3.5f);
  const BaPoint2d<double> p2(7, 8, 42);
  const BaPoint3d<double> p3(9, 10, 11, -1);
  const Line3d line(BaVec3d<double>(1, 2, 3), BaVec3d<double>(0, 0.5, 0));
  Plane3d plane(BaVec3d<double>(0, 1, 0), BaVec3d<double>(0, 4, 0));
  const std::uint32_t size = SIZE_OF_VEC2D + SIZE_OF_VEC3D + SIZE_OF_FLOAT_VEC3D + SIZE_OF_POINT2D + SIZE_OF_POINT3D +
                             SIZE_OF_LINE3D + SIZE_OF_PLANE3D;
  EXPECT_EQ(size, 16u + 24 + 12 + 20 + 28 + 48 + 32);
  std::istringstream bytes(writeBlock(size, [&](OutStream& out) {
    writeVec2d(out, v2);
    writeVec3d(out, v3);
    writeFloatVec3d(out, f3);
    writePoint2d(out, p2);
    writePoint3d(out, p3);
    writeLine3d(out, line);
    writePlane3d(out, plane);
  }));
  InStream in(&bytes);
  in.openBlock();
  BaVec2d<double> v2Read;
  BaVec3d<double> v3Read;
  BaVec3d<float> f3Read;
  BaPoint2d<double> p2Read;
  BaPoint3d<double> p3Read;
  Line3d lineRead;
  Plane3d planeRead;
  readVec2d(in, &v2Read);
  readVec3d(in, &v3Read);
  readFloatVec3d(in, &f3Read);
  readPoint2d(in, &p2Read);
  readPoint3d(in, &p3Read);
  readLine3d(in, &lineRead);
  readPlane3d(in, &planeRead);
  in.closeBlock();
  EXPECT_EQ(v2Read, v2);
  EXPECT_EQ(v3Read, v3);
  EXPECT_EQ(f3Read, f3);
  EXPECT_EQ(p2Read, p2);
  EXPECT_EQ(p3Read, p3);
  EXPECT_EQ(lineRead.getPoint(), line.getPoint());
  EXPECT_EQ(lineRead.getDirection(), line.getDirection());
  EXPECT_EQ(planeRead.b, 1.0);
  EXPECT_EQ(planeRead.d, -4.0);
}

TEST(MathStreamTest, ComponentsAreStoredInOrder)
{
  std::istringstream bytes(writeBlock(24, [](OutStream& out) { writeVec3d(out, {1, 2, 3}); }));
  InStream in(&bytes);
  in.openBlock();
  double x = 0, y = 0, z = 0;
  in.readDouble(&x);
  in.readDouble(&y);
  in.readDouble(&z);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 2.0);
  EXPECT_EQ(z, 3.0);
}

TEST(MathStreamTest, PolygonRoundTripAndSize)
{
  Polygon2d open(false);
  open.addPoint({1, 2});
  open.addPoint({3, 4});
  open.addPoint({5, -6});
  EXPECT_EQ(sizeOfPolygon2d(open), 5u + 3 * 16);
  EXPECT_EQ(sizeOfPolygon2d(Polygon2d(true)), 5u);
  std::istringstream bytes(writeBlock(sizeOfPolygon2d(open) + sizeOfPolygon2d(Polygon2d()), [&](OutStream& out) {
    writePolygon2d(out, open);
    writePolygon2d(out, Polygon2d());
  }));
  InStream in(&bytes);
  in.openBlock();
  Polygon2d read;
  readPolygon2d(in, &read);
  EXPECT_FALSE(read.isClosed());
  EXPECT_EQ(read.getPoints(), open.getPoints());
  readPolygon2d(in, &read);
  EXPECT_TRUE(read.isClosed());
  EXPECT_EQ(read.getNumberOfPoints(), 0u);
}

TEST(MathStreamTest, DamagedPolygonCountIsRefused)
{
  std::istringstream bytes(writeBlock(5 + 16, [](OutStream& out) {
    out.writeUInt(0x10000000);
    out.writeBool(true);
    writeVec2d(out, {1, 1});
  }));
  InStream in(&bytes);
  in.openBlock();
  Polygon2d read;
  EXPECT_THROW(readPolygon2d(in, &read), StreamException);
}
