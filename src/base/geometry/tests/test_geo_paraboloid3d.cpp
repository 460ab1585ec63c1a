#include "Line3d.h"
#include "geo_paraboloid3d.h"
#include "io_istream.h"
#include "io_ostream.h"

#include "geo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace Kyb;
using GeoTest::expectNear;
using V = BaVec3d<double>;

namespace
{
// Global to local: (x, y, z) -> (x, z, -y), so the local height is -y.
Transformation turnedFrame()
{
  const double matrix[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
  return Transformation(matrix);
}

// local z = x^2
Paraboloid3d turnedParabola()
{
  Paraboloid3d paraboloid(1, 0, 0, 0, 0, 0);
  paraboloid.setTransformation(turnedFrame());
  return paraboloid;
}
} // namespace

TEST(GeoParaboloid3dTest, HeightDistanceAndFootInTheLocalFrame)
{
  const Paraboloid3d paraboloid(1, 2, 0.5, 1, -1, 3);
  EXPECT_DOUBLE_EQ(paraboloid.compute(2, -1), 4 + 2 - 1 + 2 + 1 + 3);
  EXPECT_DOUBLE_EQ(paraboloid.compute(BaVec2d<double>(2, -1)), 11.0);
  EXPECT_DOUBLE_EQ(paraboloid.distance(2, -1, 20), 9.0);

  const Paraboloid3d turned = turnedParabola();
  V foot;
  EXPECT_NEAR(turned.distance(V(1, 0, 3), &foot), -1.0, 1e-12);
  expectNear(foot, V(1, -1, 3));
  EXPECT_NEAR(turned.distance(V(2, -5, 0)), 1.0, 1e-12);
}

TEST(GeoParaboloid3dTest, InvertingSurfaceOrSignNegatesDistances)
{
  Paraboloid3d paraboloid(1, 2, 0.5, 1, -1, 3);
  const V points[] = {V(0, 0, 0), V(1, 2, 3), V(-2, 0.5, 40), V(3, -3, -7)};
  double before[4];
  for (int i = 0; i < 4; ++i)
    before[i] = paraboloid.distance(points[i]);
  paraboloid.invertSurface();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(paraboloid.distance(points[i]), -before[i], 1e-9);
  paraboloid.invertDistanceComputation();
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(paraboloid.distance(points[i]), before[i], 1e-9);
}

TEST(GeoParaboloid3dTest, LineCrossings)
{
  V first, second;
  // Plane z = x + 2: one crossing in both outputs.
  const Paraboloid3d plane(0, 0, 0, 1, 0, 2);
  ASSERT_TRUE(plane.intersect(Line3d(V(0, 0, 0), V(0, 0, 1)), &first, &second));
  expectNear(first, V(0, 0, 2));
  expectNear(second, V(0, 0, 2));
  EXPECT_FALSE(plane.intersect(Line3d(V(0, 0, 0), V(1, 0, 1)), &first, &second));

  // z = x^2 against z = x + 2: x = 2 and x = -1.
  const Paraboloid3d bowl(1, 0, 0, 0, 0, 0);
  const Line3d line(V(0, 0, 2), V(1, 0, 1));
  ASSERT_TRUE(bowl.intersect(line, &first, &second));
  expectNear(first, V(2, 0, 4));
  expectNear(second, V(-1, 0, 1));
  ASSERT_TRUE(bowl.intersect(line, &first, &second, 1.5));
  expectNear(first, V(-1, 0, 1));
  expectNear(second, V(-1, 0, 1));
  ASSERT_TRUE(bowl.intersect(Line3d(V(0, 0, 2), V(-1, 0, -1)), &first, &second, 1.5));
  expectNear(second, V(-1, 0, 1));
  EXPECT_FALSE(bowl.intersect(line, &first, &second, 0.5));
  EXPECT_FALSE(bowl.intersect(Line3d(V(0, 0, -1), V(1, 0, 0)), &first, &second));

  // In the turned frame the line direction is turned as well.
  ASSERT_TRUE(turnedParabola().intersect(Line3d(V(0, -4, 0), V(0, 1, 0)), &first, &second));
  expectNear(first, V(0, 0, 0));
}

TEST(GeoParaboloid3dTest, FitInAGivenFrameRecoversTheCoefficients)
{
  const Paraboloid3d truth(0.5, -0.25, 0.125, 1, 2, -3);
  std::vector<V> local;
  for (double x = -2; x <= 2; x += 1)
    for (double y = -1; y <= 2; y += 1)
      local.push_back(V(x, y, truth.compute(x, y)));
  // Global points of those local ones under the turned frame: (x, y, z) -> (x, -z, y).
  std::vector<V> global;
  for (const V& p : local)
    global.push_back(V(p.x, -p.z, p.y));
  Paraboloid3d fitted;
  EXPECT_NEAR(fitted.adjust(global, turnedFrame()), 0.0, 1e-9);
  const double expected[6] = {0.5, -0.25, 0.125, 1, 2, -3};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(fitted.getCoefficients()[i], expected[i], 1e-9) << i;
  EXPECT_NEAR(fitted.distance(V(0, 3, 0)), 0.0, 1e-9);
}

TEST(GeoParaboloid3dTest, FailedFitsChangeNothing)
{
  Paraboloid3d paraboloid = turnedParabola();
  EXPECT_EQ(paraboloid.adjust(std::vector<V>{}, Transformation()), -1.0);
  EXPECT_EQ(paraboloid.adjust(std::vector<V>(6, V(1, 1, 1)), V(0, 0, 1)), -1.0);
  EXPECT_NEAR(paraboloid.distance(V(1, 0, 3)), -1.0, 1e-12);
}

TEST(GeoParaboloid3dTest, FitWithDirectionFindsTheFrame)
{
  // z = x^2 + y^2 on a symmetric grid: the best plane is horizontal through
  // the centroid height 4/3, so the local surface is x^2 + y^2 - 4/3. The
  // local z-axis faces a viewer looking along the direction.
  std::vector<BaPoint3d<double>> points;
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      points.push_back(BaPoint3d<double>(x + 5.0, y - 2.0, double(x * x + y * y), x));
  Paraboloid3d paraboloid;
  EXPECT_NEAR(paraboloid.adjust(points, V(0, 0, -1)), 0.0, 1e-9);
  EXPECT_NEAR(paraboloid.getCoefficients()[0], 1.0, 1e-9);
  EXPECT_NEAR(paraboloid.getCoefficients()[1], 1.0, 1e-9);
  EXPECT_NEAR(paraboloid.getCoefficients()[5], -4.0 / 3, 1e-9);
  EXPECT_NEAR(paraboloid.distance(V(5, -2, 1)), 1.0, 1e-9);
}

TEST(GeoParaboloid3dTest, StreamAndOldRecordRestoreFrameAndCoefficients)
{
  Paraboloid3d paraboloid = turnedParabola();
  const double coefficients[6] = {1, 2, 3, 4, 5, 6};
  paraboloid.setCoefficients(coefficients);
  std::ostringstream bytes;
  IO::OutStream out(&bytes, "GEO-TEST", 1);
  out.beginBlock(176, 1);
  IO::writeParaboloid3d(out, paraboloid);
  out.endBlock();
  out.beginBlock(176, 1);
  IO::writeParaboloid3d(out, paraboloid);
  out.endBlock();
  out.close();
  std::istringstream input(bytes.str());
  IO::InStream in(&input);
  const V probe(0.5, -7, 2);
  in.openBlock();
  Paraboloid3d read;
  read.invertDistanceComputation();
  IO::readParaboloid3d(in, &read);
  EXPECT_EQ(read.getDistanceSign(), -1.0);
  EXPECT_DOUBLE_EQ(read.distance(probe), -paraboloid.distance(probe));
  in.closeBlock();
  in.openBlock();
  Paraboloid3d old;
  old.invertDistanceComputation();
  old.loadOldStructure(&in);
  EXPECT_EQ(old.getDistanceSign(), 1.0);
  EXPECT_DOUBLE_EQ(old.distance(probe), paraboloid.distance(probe));
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(old.getCoefficients()[i], coefficients[i]);
}
