#include "KybCalibration.h"
#include "orientation_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OrientationTest;

namespace
{
const BaVec3d<double> CENTRE(300.0, -1800.0, 1400.0);

struct Scene
{
  Camera camera{nullptr};
  Pose pose = lookAt(CENTRE, BaVec3d<double>(0.0, 0.0, 0.0));
  std::vector<BaPoint3d<double>> points;
  std::vector<BaPoint2d<double>> pixels;

  explicit Scene(unsigned int count) : points(blockPoints(count))
  {
    setUpCamera(camera);
    pixels = pixelsOf(camera, pose, points);
  }

  void expectPose(const BaVec3d<double>& centre, const BaVec3d<double>& angles, double tolerance) const
  {
    EXPECT_LT((centre - pose.centre).length(), tolerance);
    const Transformation found(centre, angles, 1.0);
    const Transformation truth(pose.centre, pose.angles, 1.0);
    for (const BaVec3d<double>& axis : {BaVec3d<double>(1, 0, 0), BaVec3d<double>(0, 1, 0), BaVec3d<double>(0, 0, 1)})
      EXPECT_LT((found.rotateVector(axis) - truth.rotateVector(axis)).length(), tolerance * 1e-3);
  }
};
} // namespace

TEST(CompResection, FindsThePoseWithoutStartValues)
{
  const Scene scene(12);
  BaVec3d<double> centre, angles;
  const double error = scene.camera.resection(scene.pixels, scene.points, centre, angles);
  ASSERT_GE(error, 0.0);
  EXPECT_LT(error, 1e-6);
  scene.expectPose(centre, angles, 1e-5);
}

TEST(CompResection, FarFromTheOriginTheBoxStillCentresTheStarts)
{
  // Coordinates beyond a million units, as geodetic frames have them.
  Scene scene(12);
  const BaVec3d<double> offset(4.0e6, 5.5e6, 3.0e5);
  for (BaPoint3d<double>& p : scene.points)
    static_cast<BaVec3d<double>&>(p) = p + offset;
  scene.pose.centre = scene.pose.centre + offset;
  BaVec3d<double> centre, angles;
  const double error = scene.camera.resection(scene.pixels, scene.points, centre, angles);
  ASSERT_GE(error, 0.0);
  EXPECT_LT(error, 1e-3);
  scene.expectPose(centre, angles, 1e-2);
}

TEST(CompResection, RobustFormReportsWrongAssignmentsAndOrientsTheRest)
{
  Scene scene(10);
  for (unsigned int i : {1u, 4u, 8u})
    scene.pixels[i].x += 80.0;
  BaVec3d<double> centre, angles;
  std::vector<int> outliers{99};
  unsigned int trials = 0;
  const double error =
      scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre, angles, outliers, &trials);
  ASSERT_GE(error, 0.0);
  EXPECT_LT(error, 1e-6);
  EXPECT_EQ(outliers, (std::vector<int>{2, 5, 9}));
  EXPECT_GT(trials, 2u);
  scene.expectPose(centre, angles, 1e-5);
}

TEST(CompResection, RobustFormFailsWhenMostPointsAreWrong)
{
  Scene scene(10);
  for (unsigned int i : {0u, 2u, 3u, 5u, 7u, 9u})
    scene.pixels[i].y -= 60.0 + 7.0 * i;
  BaVec3d<double> centre, angles;
  std::vector<int> outliers;
  EXPECT_EQ(scene.camera.resection(scene.pixels, scene.points, 0.5, true, centre, angles, outliers, nullptr), -1.0);
}

TEST(CompResection, DistortedPixelsAreCheckedInTheIdealFrame)
{
  // The distortion moves the border pixels by several pixels; a residual
  // check against distorted projections would call them outliers.
  Scene scene(10);
  Kyb::Cal::InternalOrientation io = scene.camera.getOrientation();
  io.a1 = 1e-8;
  scene.camera.setOrientation(io);
  for (BaPoint2d<double>& pixel : scene.pixels)
  {
    const BaVec2d<double> ideal = scene.camera.toImage(pixel);
    static_cast<BaVec2d<double>&>(pixel) = scene.camera.toPixel(scene.camera.correctedPixel(ideal));
  }
  BaVec3d<double> centre, angles;
  std::vector<int> outliers;
  const double error =
      scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre, angles, outliers, nullptr);
  ASSERT_GE(error, 0.0);
  EXPECT_LT(error, 0.01);
  EXPECT_TRUE(outliers.empty());
  scene.expectPose(centre, angles, 0.5);
}

TEST(CompResection, FewerThanFivePairsAreRefusedUntouched)
{
  Scene scene(8);
  // Ids 1..4 of the image points only; an unknown id makes no pair.
  scene.pixels.resize(4);
  scene.pixels.emplace_back(100.0, 100.0, 77);
  const BaVec3d<double> unchanged(1.0, 2.0, 3.0);
  BaVec3d<double> centre = unchanged;
  BaVec3d<double> angles = unchanged;
  std::vector<int> outliers{5};
  unsigned int trials = 0;
  EXPECT_EQ(scene.camera.resection(scene.pixels, scene.points, centre, angles), -1.0);
  EXPECT_EQ(scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre, angles, outliers, &trials), -1.0);
  EXPECT_EQ(centre, unchanged);
  EXPECT_EQ(angles, unchanged);
  EXPECT_TRUE(outliers.empty());
  EXPECT_EQ(trials, 0u);

  // An id that two object points carry makes two pairs.
  scene.points.push_back(scene.points[0]);
  scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre, angles, outliers, &trials);
  EXPECT_GT(trials, 0u);
}

TEST(CompResection, SameInputSameResult)
{
  Scene scene(11);
  scene.pixels[3].x += 40.0;
  BaVec3d<double> centre1, angles1, centre2, angles2;
  std::vector<int> outliers1, outliers2;
  unsigned int trials1 = 0;
  unsigned int trials2 = 0;
  const double first =
      scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre1, angles1, outliers1, &trials1);
  const double second =
      scene.camera.resection(scene.pixels, scene.points, 0.5, false, centre2, angles2, outliers2, &trials2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(centre1, centre2);
  EXPECT_EQ(angles1, angles2);
  EXPECT_EQ(outliers1, outliers2);
  EXPECT_EQ(trials1, trials2);
}

TEST(CompResection, SpreadOfSubsetsIsChecked)
{
  Camera camera(nullptr);
  setUpCamera(camera); // diagonal 5120
  using P = BaVec2d<double>;
  struct Case
  {
    const char* what;
    std::vector<P> pixels;
    bool accepted;
  };
  const Case cases[] = {
      {"well spread", {P(100, 100), P(2000, 200), P(1000, 1500), P(300, 2800), P(3900, 2900)}, true},
      {"two points closer than 5 %", {P(100, 100), P(2000, 200), P(2200, 300), P(300, 2800)}, false},
      {"spread below 20 %", {P(100, 100), P(500, 100), P(100, 500), P(700, 700)}, false},
      {"on one line", {P(0, 0), P(1000, 1001), P(2000, 1999), P(3000, 3000)}, false},
      {"a single point", {P(0, 0)}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(camera.checkDistances(c.pixels), c.accepted) << c.what;
  std::vector<BaPoint2d<double>> points;
  for (const P& p : cases[0].pixels)
    points.emplace_back(p, 1);
  EXPECT_TRUE(camera.checkDistances(points));
}
