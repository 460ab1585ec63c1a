#include "KybCALImage.h"
#include "KybCalibration.h"
#include "cal_synthetic_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::InternalOrientation;
using Kyb::Cal::Intersection;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::ImageTruth;
using Kyb::Cal::TestSupport::lookAtAngles;
using Kyb::Cal::TestSupport::SyntheticBlock;
using V2 = BaVec2d<double>;
using V3 = BaVec3d<double>;

namespace
{
const V2 UNIT_WEIGHT{1.0, 1.0};
const V3 ORIGIN{0.0, 0.0, 0.0};

// An undistorted 1000 x 1000 camera with c = 1000 and three views of the
// origin from 1500 mm, 60 degrees apart.
class PinholeRays : public ::testing::Test
{
protected:
  PinholeRays()
  {
    camera.setImageSize(1000, 1000);
    InternalOrientation io;
    io.c = 1000.0;
    camera.setOrientation(io);
    for (const V3& centre :
         {V3(-800.0, 0.0, 1300.0), V3(800.0, 0.0, 1300.0), V3(0.0, 900.0, 1200.0), V3(0.0, -900.0, 1200.0)})
      views.push_back({centre, lookAtAngles(centre, ORIGIN, 0.3)});
  }

  Intersection ray(unsigned int view, const V3& point, const V2& offset = {0.0, 0.0}) const
  {
    V2 pixel;
    EXPECT_TRUE(camera.computeImagePoint(views[view].first, views[view].second, point, pixel));
    return Intersection(pixel + offset, UNIT_WEIGHT, views[view].first, views[view].second, &camera);
  }

  Camera camera{nullptr};
  std::vector<std::pair<V3, V3>> views;
};

void expectNear(const V3& actual, const V3& expected, double tolerance)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Rays of one true point of the block, one per image that sees it.
std::vector<Intersection> blockRays(SyntheticBlock& block, int id)
{
  std::vector<Intersection> rays;
  for (const ImageTruth& truth : block.truth().images)
  {
    const Image& image = block.image(truth.key);
    if (const auto* point = image.getPointP(id))
      rays.emplace_back(point->position, UNIT_WEIGHT, image.getPrjCenter(), image.getAngles(), image.getCamera());
  }
  return rays;
}
} // namespace

TEST_F(PinholeRays, LinearIntersectionMeetsTheRays)
{
  const V3 truth{40.0, -25.0, 60.0};
  const std::vector<Intersection> rays{ray(0, truth), ray(1, truth), ray(2, truth)};
  V3 point;
  ASSERT_TRUE(Intersection::computeLinear(rays, point));
  expectNear(point, truth, 1e-9);
  double error = -1.0;
  ASSERT_TRUE(Intersection::computeLinear(rays, point, error));
  EXPECT_NEAR(error, 0.0, 1e-9);
}

TEST_F(PinholeRays, WeightDividesTheStandardAccuracy)
{
  const V3 truth{10.0, 20.0, 30.0};
  // The third ray is off by 3 px; a large weight value makes it count less.
  std::vector<Intersection> rays{ray(0, truth), ray(1, truth), ray(2, truth, {3.0, 0.0}), ray(3, truth)};
  V3 even;
  ASSERT_TRUE(Intersection::computeLinear(rays, even));
  rays[2].weight = {100.0, 100.0};
  V3 weighted;
  ASSERT_TRUE(Intersection::computeLinear(rays, weighted));
  EXPECT_LT((weighted - truth).length(), 0.1 * (even - truth).length());
}

TEST_F(PinholeRays, TooFewRaysOrAPointOutsideAnImageFail)
{
  const V3 truth{10.0, 20.0, 30.0};
  V3 point{1.0, 2.0, 3.0};
  double error = 7.0;
  EXPECT_FALSE(Intersection::compute({}, point, error));
  EXPECT_FALSE(Intersection::compute({ray(0, truth)}, point, error));
  EXPECT_FALSE(Intersection::computeLinear({ray(0, truth)}, point));
  EXPECT_EQ(error, 7.0);
  EXPECT_EQ(point, V3(1.0, 2.0, 3.0));

  // This point lies above the image of the first view, inside the second and third.
  const V3 aside{600.0, 100.0, 500.0};
  V2 pixel;
  ASSERT_FALSE(camera.computeImagePoint(views[0].first, views[0].second, aside, pixel));
  const std::vector<Intersection> rays{Intersection(pixel, UNIT_WEIGHT, views[0].first, views[0].second, &camera),
                                       ray(1, aside), ray(2, aside)};
  EXPECT_TRUE(Intersection::computeLinear(rays, point));
  EXPECT_FALSE(Intersection::computeLinear(rays, point, error));
  EXPECT_FALSE(Intersection::compute(rays, point, error));
}

TEST_F(PinholeRays, RobustIntersectionDropsTheFarOffRay)
{
  const V3 truth{10.0, 20.0, 30.0};
  const std::vector<Intersection> rays{ray(0, truth), ray(1, truth), ray(2, truth), ray(3, truth, {25.0, -10.0})};
  V3 point;
  std::vector<int> outliers{42};
  double error = 0.0;
  ASSERT_TRUE(Intersection::computeLinear(rays, point, error));
  ASSERT_GT(error, 1.0);
  ASSERT_TRUE(Intersection::computeLinear(rays, point, 1.0, outliers));
  EXPECT_EQ(outliers, std::vector<int>{3});
  V3 good;
  ASSERT_TRUE(Intersection::computeLinear({rays[0], rays[1], rays[2]}, good));
  expectNear(point, good, 1e-12);

  // The first ray is the bad one: the first good triple is (1, 2, 3).
  const std::vector<Intersection> firstBad{ray(0, truth, {0.0, 30.0}), ray(1, truth), ray(2, truth), ray(3, truth)};
  ASSERT_TRUE(Intersection::computeLinear(firstBad, point, 1.0, outliers));
  EXPECT_EQ(outliers, std::vector<int>{0});
  expectNear(point, truth, 1e-6);

  // Three rays that miss together have no triple to fall back to.
  outliers = {42};
  EXPECT_FALSE(Intersection::computeLinear({rays[0], rays[1], rays[3]}, point, 1.0, outliers));
  EXPECT_TRUE(outliers.empty());

  // All consistent: accepted at once.
  EXPECT_TRUE(Intersection::computeLinear({rays[0], rays[1], rays[2]}, point, 1.0, outliers));
  EXPECT_TRUE(outliers.empty());
}

TEST_F(PinholeRays, AngleChecksNeedSpreadAndDepth)
{
  // Two rays of one view: straight ahead and 300 px aside, atan(0.3) apart.
  const V3 centre{0.0, 0.0, 0.0};
  const double angle = std::atan(0.3);
  const Intersection ahead(V2(500.0, 500.0), UNIT_WEIGHT, centre, ORIGIN, &camera);
  const Intersection aside(V2(800.0, 500.0), UNIT_WEIGHT, centre, ORIGIN, &camera);
  const Intersection above(V2(500.0, 200.0), UNIT_WEIGHT, centre, ORIGIN, &camera);
  const Intersection between(V2(650.0, 500.0), UNIT_WEIGHT, centre, ORIGIN, &camera);
  EXPECT_TRUE(Intersection::checkAngles({ahead, aside}, angle - 1e-9));
  EXPECT_FALSE(Intersection::checkAngles({ahead, aside}, angle + 1e-9));
  EXPECT_FALSE(Intersection::checkAngles({ahead}, 0.0));

  // Three rays in the plane y = 0 of the camera span no space; a ray 300 px
  // above leaves it by atan(0.3) at the apex.
  EXPECT_FALSE(Intersection::checkAnglesPlane({ahead, aside, between}, 0.1));
  EXPECT_TRUE(Intersection::checkAnglesPlane({ahead, aside, above}, 0.1));
  EXPECT_FALSE(Intersection::checkAnglesPlane({ahead, aside, above}, angle + 0.01));
  EXPECT_FALSE(Intersection::checkAnglesPlane({ahead, aside}, 0.0));
}

TEST(CompIntersection, BinnedCameraRayAnglesUseTheSensorPositions)
{
  // Stored pixel (512, 384) of a 2x2-binned 2048 x 1536 sensor sits at the
  // sensor centre; stored (0, 0) at the corner, atan(hypot(1023.5, 767.5) / c) away.
  Camera camera(nullptr);
  camera.setImageSize(2048, 1536);
  camera.setCompressionMode(Camera::BINNING_2X2);
  InternalOrientation io;
  io.c = 2000.0;
  camera.setOrientation(io);
  const double angle = std::atan(std::hypot(1023.5, 767.5) / 2000.0);
  const std::vector<Intersection> rays{Intersection(V2(511.75, 383.75), UNIT_WEIGHT, ORIGIN, ORIGIN, &camera),
                                       Intersection(V2(0.0, 0.0), UNIT_WEIGHT, ORIGIN, ORIGIN, &camera)};
  EXPECT_TRUE(Intersection::checkAngles(rays, angle - 1e-6));
  EXPECT_FALSE(Intersection::checkAngles(rays, angle + 1e-6));
}

TEST(CompIntersection, IteratedIntersectionRecoversDistortedBlockPoints)
{
  BlockOptions options;
  options.points = 40;
  options.images = 10;
  options.cameras = 2;
  options.noise = 0.0;
  SyntheticBlock block(options);
  unsigned int tested = 0;
  for (const auto& [id, truth] : block.truth().points)
  {
    const std::vector<Intersection> rays = blockRays(block, id);
    if (rays.size() < 3)
      continue;
    V3 point;
    double error = -1.0;
    ASSERT_TRUE(Intersection::compute(rays, point, error)) << id;
    expectNear(point, truth, 1e-4);
    EXPECT_LT(error, 1e-3);
    // The linear solution ignores distortion and is off by a visible amount.
    V3 linear;
    ASSERT_TRUE(Intersection::computeLinear(rays, linear));
    EXPECT_GT((linear - truth).length(), 10.0 * (point - truth).length());
    ++tested;
  }
  EXPECT_GT(tested, 20u);
}

TEST(CompIntersection, StandardDeviationsFollowTheNoise)
{
  auto meanDeviation = [](double noise, double* meanError) {
    BlockOptions options;
    options.points = 60;
    options.images = 12;
    options.noise = noise;
    SyntheticBlock block(options);
    double sum = 0.0, errorSum = 0.0;
    unsigned int count = 0;
    for (const auto& [id, truth] : block.truth().points)
    {
      const std::vector<Intersection> rays = blockRays(block, id);
      if (rays.size() < 4)
        continue;
      V3 point, deviation;
      double error = 0.0;
      EXPECT_TRUE(Intersection::compute(rays, point, deviation, error));
      EXPECT_GT(deviation.x, 0.0);
      EXPECT_GT(deviation.z, 0.0);
      sum += deviation.length();
      errorSum += (point - truth).length();
      ++count;
    }
    *meanError = errorSum / count;
    return sum / count;
  };
  double errorSmall = 0.0, errorLarge = 0.0;
  const double small = meanDeviation(0.03, &errorSmall);
  const double large = meanDeviation(0.3, &errorLarge);
  EXPECT_NEAR(large / small, 10.0, 2.0);
  // The deviations describe the actual errors (same order of magnitude).
  EXPECT_GT(errorLarge / large, 0.3);
  EXPECT_LT(errorLarge / large, 3.0);
}
