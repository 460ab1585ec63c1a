#include "Plane3d.h"
#include "geo_regular_polygon3d.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "math_transformation.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
// Unit hexagon around (1, 2, 3) in z = 3, first corner toward +x.
RegularPolygon3d hexagon()
{
  return RegularPolygon3d(Circle3d(V(1, 2, 3), V(0, 0, 5), 1.0), V(4, 0, 7), 6);
}
} // namespace

TEST(GeoRegularPolygon3dTest, HexagonCornersEdgeAndIncircle)
{
  const RegularPolygon3d polygon = hexagon();
  ASSERT_EQ(polygon.getNumberOfPoints(), 6u);
  expectNear(polygon.getPoints()[0], V(2, 2, 3));
  expectNear(polygon.getPoints()[1], V(1.5, 2 + std::sqrt(3.0) / 2, 3));
  expectNear(polygon.getPoints()[3], V(0, 2, 3));
  EXPECT_NEAR(polygon.getEdgeLength(), 1.0, 1e-12);
  EXPECT_NEAR(polygon.getIncircle().getRadius(), std::sqrt(3.0) / 2, 1e-12);
  expectNear(polygon.getOrientation(), V(1, 0, 0));
  expectNear(polygon.getNormal(), V(0, 0, 1));
}

TEST(GeoRegularPolygon3dTest, OrientationAlongTheNormalFailsAndLeavesItEmpty)
{
  RegularPolygon3d polygon = hexagon();
  EXPECT_FALSE(polygon.setPolygon(Circle3d(V(0, 0, 0), V(0, 0, 1), 1.0), V(0, 0, 3), 4));
  EXPECT_FALSE(polygon.isValid());
  EXPECT_EQ(polygon.getEdgeLength(), -1.0);
  EXPECT_EQ(polygon.getIncircle().getRadius(), 0.0);
  EXPECT_FALSE(polygon.isInPolygon(V(0, 0, 0)));
}

TEST(GeoRegularPolygon3dTest, TooFewCornersIsAProgramError)
{
  RegularPolygon3d polygon;
  EXPECT_DEATH(polygon.setPolygon(Circle3d(V(0, 0, 0), V(0, 0, 1), 1.0), V(1, 0, 0), 2),
               "Internal program error: less than 3 corner points");
}

TEST(GeoRegularPolygon3dTest, FromEquilateralTriangleCorners)
{
  const double side = 3.0;
  const std::vector<V> corners = {V(0, 0, 1), V(side, 0, -1), V(side / 2, side * std::sqrt(3.0) / 2, 4)};
  RegularPolygon3d polygon;
  ASSERT_TRUE(polygon.createFromPoints(corners, Plane3d(V(0, 0, 1), V(0, 0, 0))));
  EXPECT_NEAR(polygon.getCircumCircle().getRadius(), side / std::sqrt(3.0), 1e-12);
  expectNear(polygon.getCenter(), V(side / 2, side * std::sqrt(3.0) / 6, 0));
  expectNear(polygon.getPoints()[0], V(0, 0, 0), 1e-12);
}

TEST(GeoRegularPolygon3dTest, InsideIgnoresTheHeight)
{
  const RegularPolygon3d polygon = hexagon();
  EXPECT_TRUE(polygon.isInPolygon(V(1.5, 2.5, 13)));
  EXPECT_TRUE(polygon.isInPolygon(V(1, 2 + 0.86, -4)));
  EXPECT_FALSE(polygon.isInPolygon(V(1, 2 + 0.87, 3)));
}

TEST(GeoRegularPolygon3dTest, TransformMirrorAndInvert)
{
  RegularPolygon3d polygon = hexagon();
  const double matrix[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0.5}};
  polygon.transform(Transformation(matrix));
  expectNear(polygon.getCenter(), V(-4, 2, 6));
  EXPECT_NEAR(polygon.getCircumCircle().getRadius(), 2.0, 1e-12);
  expectNear(polygon.getPoints()[0], V(-4, 4, 6));
  expectNear(polygon.getNormal(), V(0, 0, 1));

  RegularPolygon3d mirrored = hexagon();
  mirrored.mirror(Plane3d(V(0, 0, 1), V(0, 0, 0)));
  expectNear(mirrored.getCenter(), V(1, 2, -3));
  expectNear(mirrored.getNormal(), V(0, 0, -1));
  expectNear(mirrored.getPoints()[0], V(2, 2, -3));
  mirrored.invertNormal();
  expectNear(mirrored.getNormal(), V(0, 0, 1));
}

TEST(GeoRegularPolygon3dTest, StreamRoundTripAndVersionCheck)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "GEO-TEST", 1);
  hexagon().saveStream(&out, 0, 0);
  out.beginBlock(4, 2);
  out.writeUInt(0);
  out.endBlock();
  out.close();
  std::istringstream input(bytes.str());
  IO::InStream in(&input);
  RegularPolygon3d loaded;
  loaded.loadStream(&in, 0, 0);
  ASSERT_EQ(loaded.getNumberOfPoints(), 6u);
  expectNear(loaded.getPoints()[3], V(0, 2, 3));
  EXPECT_EQ(loaded.getCircumCircle().getRadius(), 1.0);
  try
  {
    loaded.loadStream(&in, 0, 0);
    FAIL() << "version 2 was read";
  }
  catch (const IO::StreamException& e)
  {
    EXPECT_EQ(e.getText(), QStringLiteral("invalid header block version"));
  }
  EXPECT_EQ(loaded.getNumberOfPoints(), 6u);
}
