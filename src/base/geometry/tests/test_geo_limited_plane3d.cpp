#include "geo_limited_plane3d.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"
#include "math_transformation.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Kyb;
using GeoTest::expectNear;
using Kyb::Geometry::LimitedPlane3d;
using V = BaVec3d<double>;

namespace
{
void expectCorners(const LimitedPlane3d& plane, const std::vector<V>& expected, double tolerance = 1e-12)
{
  ASSERT_EQ(plane.getCorners().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    expectNear(plane.getCorners()[i], expected[i], tolerance);
}

// 4 wide along x, 2 high along y, around the origin; directions unnormalised.
LimitedPlane3d rectangle()
{
  return LimitedPlane3d(V(0, 0, 3), V(0, 0, 0), V(5, 0, 0), 4, V(0, 0.5, 0), 2);
}

std::string saved(const LimitedPlane3d& plane, std::uint32_t blockVersionOverride = 0)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "GEO-TEST", 1);
  ErrorLog log;
  if (blockVersionOverride)
  {
    out.beginBlock(4, blockVersionOverride);
    out.writeUInt(0);
    out.endBlock();
  }
  else
    EXPECT_TRUE(plane.saveStream(&out, &log, 0, 0));
  out.close();
  return bytes.str();
}
} // namespace

TEST(GeoLimitedPlane3dTest, CornersInOrderAndInsideTest)
{
  const LimitedPlane3d plane = rectangle();
  expectCorners(plane, {V(-2, 1, 0), V(2, 1, 0), V(2, -1, 0), V(-2, -1, 0)});
  expectNear(plane.getDirectionVec1(), V(1, 0, 0));
  expectNear(plane.getDirectionVec2(), V(0, 1, 0));
  EXPECT_TRUE(plane.inside(V(1.9, 0.9, 5)));
  EXPECT_TRUE(plane.inside(V(2, 1, 0)));
  EXPECT_FALSE(plane.inside(V(2.1, 0, 0)));
  EXPECT_FALSE(plane.inside(V(0, -1.1, 0)));
  EXPECT_TRUE(LimitedPlane3d().inside(V(1e9, 0, 0)));
}

TEST(GeoLimitedPlane3dTest, ResizeKeepsCentreAndDirections)
{
  LimitedPlane3d plane = rectangle();
  plane.resize(6, 2);
  expectCorners(plane, {V(-3, 1, 0), V(3, 1, 0), V(3, -1, 0), V(-3, -1, 0)});
  EXPECT_TRUE(plane.inside(V(2.9, 0, 0)));
}

TEST(GeoLimitedPlane3dTest, ThreePointsSpanTheRectangle)
{
  // p1-p2 is the bottom edge, p3 lies on the line of the top edge.
  const LimitedPlane3d plane(V(1, 1, 2), V(5, 1, 2), V(0, 4, 2));
  EXPECT_NEAR(plane.getWidth(), 4.0, 1e-12);
  EXPECT_NEAR(plane.getHeight(), 3.0, 1e-12);
  expectNear(plane.getCenter(), V(3, 2.5, 2));
  expectCorners(plane, {V(1, 4, 2), V(5, 4, 2), V(5, 1, 2), V(1, 1, 2)});
  EXPECT_NEAR(std::fabs(plane.getNormal().z) / plane.getNormal().length(), 1.0, 1e-12);
}

TEST(GeoLimitedPlane3dTest, TransformMovesTheRectangleRigidly)
{
  // Rotation by 90 degrees about z, a shift by (5, 0, 0), then scale 2 (w = 1/2).
  const double matrix[4][4] = {{0, -1, 0, 5}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0.5}};
  LimitedPlane3d plane = rectangle();
  plane.transform(Transformation(matrix));
  expectNear(plane.getCenter(), V(10, 0, 0));
  expectNear(plane.getDirectionVec1(), V(0, 1, 0));
  expectNear(plane.getDirectionVec2(), V(-1, 0, 0));
  EXPECT_NEAR(plane.getWidth(), 8.0, 1e-12);
  EXPECT_NEAR(plane.getHeight(), 4.0, 1e-12);
  expectCorners(plane, {V(8, -4, 0), V(8, 4, 0), V(12, 4, 0), V(12, -4, 0)});
  EXPECT_NEAR(plane.distance(V(3, 3, 0)), 0.0, 1e-12);
  EXPECT_TRUE(plane.inside(V(11.9, 3.9, 0)));
  EXPECT_FALSE(plane.inside(V(12.1, 0, 0)));
}

TEST(GeoLimitedPlane3dTest, StreamRoundTripRestoresEveryField)
{
  const LimitedPlane3d plane = rectangle();
  const std::string bytes = saved(plane);
  // Block data: 128 fixed + 4 borders * 32 + 4 corners * 24.
  std::istringstream probe(bytes);
  IO::InStream sizes(&probe);
  sizes.openBlock();
  EXPECT_EQ(sizes.getBlockSize(), 352u);

  std::istringstream input(bytes);
  IO::InStream in(&input);
  LimitedPlane3d loaded;
  ErrorLog log;
  ASSERT_TRUE(loaded.loadStream(&in, &log, 0, 0));
  expectCorners(loaded, {V(-2, 1, 0), V(2, 1, 0), V(2, -1, 0), V(-2, -1, 0)});
  ASSERT_EQ(loaded.getBorders().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i)
  {
    expectNear(loaded.getBorders()[i].getNormal(), plane.getBorders()[i].getNormal());
    EXPECT_EQ(loaded.getBorders()[i].d, plane.getBorders()[i].d);
  }
  expectNear(loaded.getNormal(), plane.getNormal());
  EXPECT_EQ(loaded.d, plane.d);
  expectNear(loaded.getDirectionVec1(), V(1, 0, 0));
  expectNear(loaded.getDirectionVec2(), V(0, 1, 0));
  EXPECT_EQ(loaded.getWidth(), 4.0);
  EXPECT_EQ(loaded.getHeight(), 2.0);
}

TEST(GeoLimitedPlane3dTest, LoadRefusesAnotherVersionAndHugeCounts)
{
  {
    std::istringstream input(saved(LimitedPlane3d(), 2));
    IO::InStream in(&input);
    LimitedPlane3d loaded = rectangle();
    ErrorLog log;
    EXPECT_FALSE(loaded.loadStream(&in, &log, 0, 0));
    EXPECT_EQ(loaded.getCorners().size(), 4u);
  }
  {
    // A border count far beyond what the block holds.
    std::ostringstream bytes;
    IO::OutStream out(&bytes, "GEO-TEST", 1);
    out.beginBlock(36, 1);
    for (int i = 0; i < 4; ++i)
      out.writeDouble(0.0);
    out.writeUInt(0x40000000u);
    out.endBlock();
    out.close();
    std::istringstream input(bytes.str());
    IO::InStream in(&input);
    LimitedPlane3d loaded = rectangle();
    ErrorLog log;
    EXPECT_FALSE(loaded.loadStream(&in, &log, 0, 0));
    EXPECT_EQ(loaded.getWidth(), 4.0);
  }
}
