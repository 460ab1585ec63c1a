#include "../ellipse_measure.h"
#include "target_generator.h"

#include "image8.h"

#include <gtest/gtest.h>

namespace Kyb::EllipseFinderNS
{
namespace
{
GreyImage<unsigned char> view(const Image8& image)
{
  return GreyImage<unsigned char>(*image.getMatrix(), image.getBpp());
}

std::unique_ptr<Image8> uniformImage(unsigned char value)
{
  auto image = std::make_unique<Image8>(40, 40);
  for (std::uint32_t y = 0; y < 40; ++y)
    for (std::uint32_t x = 0; x < 40; ++x)
      image->setPixel(x, y, value);
  return image;
}

// One dark mark (20) on a bright background (220).
std::unique_ptr<Image8> markImage(const ImageTest::TargetMark& mark, std::uint32_t size = 80, double noise = 0.0)
{
  ImageTest::Scene scene;
  scene.width = scene.height = size;
  scene.background = 220.0;
  scene.mark = 20.0;
  scene.blurSigma = 0.5;
  scene.noiseSigma = noise;
  scene.marks = {mark};
  return ImageTest::renderImage8(scene);
}

Ellipse startAt(double x, double y)
{
  return Ellipse(BaPoint2d<double>(x, y, -2), -1.0, 0.0, 0.0);
}

TEST(EllipseMeasure, LocalThresholdOfAUniformAreaStartsItsSumAtMinusOne)
{
  const auto image = uniformImage(100);
  EXPECT_EQ(estimateLocalThreshold(view(*image), 20, 20, 10, false), 99);
  EXPECT_EQ(estimateLocalThreshold(view(*image), 20, 20, 10, true), 154);
  EXPECT_EQ(estimateLocalThreshold(view(*image), 20, 20, 0, false), -1);
  Ellipse e = startAt(20.5, 20.5);
  EXPECT_FALSE(fitSingleMark(view(*image), 10, &e, nullptr, false));
}

TEST(EllipseMeasure, SingleMarkFitMeasuresAnEllipseAndItsContrast)
{
  const ImageTest::TargetMark truth{40.3, 39.8, 9.0, 6.0, 0.6, -1};
  const auto image = markImage(truth);
  Ellipse e = startAt(41.0, 39.0);
  double contrast = 0.0;
  ASSERT_TRUE(fitSingleMark(view(*image), 30, &e, &contrast, false));
  EXPECT_NEAR(e.getCenter().x, truth.x, 0.01);
  EXPECT_NEAR(e.getCenter().y, truth.y, 0.01);
  EXPECT_NEAR(e.getBigRadius(), 9.0, 0.05);
  EXPECT_NEAR(e.getSmallRadius(), 6.0, 0.05);
  EXPECT_NEAR(e.getAngle(false), 0.6, 0.01);
  EXPECT_EQ(e.getEllipseId(), -2);
  EXPECT_GT(contrast, 150.0);
  EXPECT_LT(contrast, 210.0);
}

TEST(EllipseMeasure, SingleMarkFitRejections)
{
  const auto image = markImage({40.0, 40.0, 9.0, 9.0, 0.0, -1});
  Ellipse e = startAt(0.9, 40.0);
  EXPECT_FALSE(fitSingleMark(view(*image), 30, &e, nullptr, false)) << "start within one pixel of the border";
  e = startAt(40.0, 40.0);
  EXPECT_FALSE(fitSingleMark(view(*image), 8, &e, nullptr, false)) << "big radius above the box size";
  e = startAt(40.0, 40.0);
  EXPECT_TRUE(fitSingleMark(view(*image), 10, &e, nullptr, false));
  // The outline comes within 6 pixels of the border.
  const auto nearBorder = markImage({14.0, 40.0, 9.0, 9.0, 0.0, -1});
  e = startAt(14.0, 40.0);
  EXPECT_FALSE(fitSingleMark(view(*nearBorder), 30, &e, nullptr, false));
  const auto clear = markImage({16.5, 40.0, 9.0, 9.0, 0.0, -1});
  e = startAt(16.5, 40.0);
  EXPECT_TRUE(fitSingleMark(view(*clear), 30, &e, nullptr, false));
}

TEST(EllipseMeasure, RayFitConvergesFromAnOffCentreStart)
{
  const ImageTest::TargetMark truth{40.3, 39.8, 10.0, 7.0, 2.0, -1};
  const auto image = markImage(truth, 80, 2.0);
  Ellipse e(BaPoint2d<double>(43.0, 38.0, 17), -1.0, 0.0, 0.0);
  ASSERT_NE(fitEllipseByRays(view(*image), 20, &e, false), 0.0);
  EXPECT_TRUE(e.getRobust());
  EXPECT_EQ(e.getEllipseId(), 17);
  EXPECT_NEAR(e.getCenter().x, truth.x, 0.05);
  EXPECT_NEAR(e.getCenter().y, truth.y, 0.05);
  EXPECT_NEAR(e.getBigRadius(), 10.0, 0.1);

  const auto uniform = uniformImage(100);
  Ellipse none = startAt(20.0, 20.0);
  EXPECT_EQ(fitEllipseByRays(view(*uniform), 10, &none, false), 0.0);
}

TEST(EllipseMeasure, BothWaysKeepTheEllipseWhenNeitherFitWorks)
{
  const auto uniform = uniformImage(100);
  Ellipse e = startAt(20.0, 20.0);
  EXPECT_FALSE(measureMarkBothWays(view(*uniform), 10, &e, false));
  EXPECT_EQ(e.getBigRadius(), -1.0);
  const auto image = markImage({40.0, 40.0, 8.0, 8.0, 0.0, -1});
  e = startAt(41.0, 40.0);
  ASSERT_TRUE(measureMarkBothWays(view(*image), 30, &e, false));
  EXPECT_NEAR(e.getCenter().x, 40.0, 0.02);
}

// 32 points on a circle of radius 10 around (50, 50).
RayPoints circlePoints()
{
  RayPoints points;
  for (unsigned int k = 0; k < RAY_COUNT; ++k)
    points[k] = Vec2d(50.0, 50.0) + rayDirection(k, RAY_COUNT) * 10.0;
  return points;
}

RayFlags flagsOf(std::initializer_list<std::pair<unsigned int, unsigned int>> runs)
{
  RayFlags flags{};
  for (const auto& [first, last] : runs)
    for (unsigned int k = first; k <= last; ++k)
      flags[k] = true;
  return flags;
}

TEST(EllipseMeasure, MedianFilterDropsOnlyFarPoints)
{
  RayPoints points = circlePoints();
  points[3] = Vec2d(50.0, 50.0) + rayDirection(3, RAY_COUNT) * 25.0; // on a neighbouring mark
  points[7] = Vec2d(50.0, 50.0) + rayDirection(7, RAY_COUNT) * 2.0;  // near the centre
  points[9] = {DBL_MAX, DBL_MAX};
  RayFlags flags{};
  EXPECT_EQ(selectByMedianDistance(points, &flags, {50.0, 50.0}), 30u);
  EXPECT_FALSE(flags[3]);
  EXPECT_TRUE(flags[7]);
  EXPECT_FALSE(flags[9]);

  RayPoints missing;
  missing.fill({DBL_MAX, DBL_MAX});
  flags.fill(true);
  EXPECT_EQ(selectByMedianDistance(missing, &flags, {50.0, 50.0}), 0u);
  EXPECT_TRUE(flags[0]) << "flags stay as they were";
}

TEST(EllipseMeasure, ContinuousArcsKeepRunsOfFortyPercentOfTheLongest)
{
  const RayPoints points = circlePoints();
  struct Case
  {
    RayFlags flags;
    unsigned int expected;
  };
  const Case cases[] = {
      {flagsOf({{0, 19}, {23, 30}}), 28},         // 8 / 20 = 0.4 survives
      {flagsOf({{0, 19}, {23, 29}}), 20},         // 7 / 20 does not
      {flagsOf({{0, 2}, {5, 20}, {26, 31}}), 25}, // 26..31 joins 0..2 across the wrap: 9 / 16
      {flagsOf({{0, 31}}), 32},
      {flagsOf({{0, 0}, {2, 2}, {4, 4}}), 0}, // no two neighbouring points
  };
  for (const Case& c : cases)
  {
    RayFlags arcFlags{};
    EXPECT_EQ(selectContinuousArcs(points, &arcFlags, c.flags), c.expected);
  }
}

TEST(EllipseMeasure, AnUnevenSpacingEndsAnArc)
{
  RayPoints points = circlePoints();
  // Ray 10 jumps far out: the spacings before and after it differ by more than 2.5.
  points[10] = Vec2d(50.0, 50.0) + rayDirection(10, RAY_COUNT) * 20.0;
  RayFlags arcFlags{};
  const unsigned int kept = selectContinuousArcs(points, &arcFlags, flagsOf({{0, 31}}));
  EXPECT_FALSE(arcFlags[10]);
  EXPECT_LT(kept, 32u);
  EXPECT_GE(kept, 20u);
}

TEST(EllipseMeasure, CodeRingToleratesTwoMarkSamplesOutsideTheRing)
{
  ImageTest::Scene scene;
  scene.width = scene.height = 80;
  scene.marks = {{40.0, 40.0, 5.0, 5.0, 0.0, -1}};
  const Ellipse mark(BaPoint2d<double>(40.0, 40.0, -1), 5.0, 5.0, 0.0);
  const RingGeometry ring(mark, 1.0);
  for (unsigned int painted : {0u, 2u, 3u})
  {
    auto image = ImageTest::renderImage8(scene);
    for (unsigned int k = 0; k < painted; ++k)
    {
      const Vec2d p = ring.point(RING_OUTER, 2.0 * std::numbers::pi * k / 60.0);
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
          image->setPixel(std::uint32_t(p.x - 0.5) + dx, std::uint32_t(p.y - 0.5) + dy, 30);
    }
    std::vector<double> profile;
    double threshold = 0.0;
    EXPECT_EQ(sampleCodeRing(view(*image), mark, 1.0, 60, &profile, &threshold, false), painted <= 2) << painted;
    EXPECT_EQ(profile.size(), 60u);
  }
}

TEST(EllipseMeasure, CodeRingOutsideTheImage)
{
  ImageTest::Scene scene;
  scene.width = scene.height = 80;
  scene.marks = {{23.0, 40.0, 5.0, 5.0, 0.0, -1}};
  const auto image = ImageTest::renderImage8(scene);
  std::vector<double> profile;
  double threshold = 0.0;
  // Outer-check samples left of the image count as background.
  const Ellipse mark(BaPoint2d<double>(23.0, 40.0, -1), 5.0, 5.0, 0.0);
  EXPECT_TRUE(sampleCodeRing(view(*image), mark, 1.0, 60, &profile, &threshold, false));
  EXPECT_NEAR(threshold, (30.0 + 210.0) / 2.0, 5.0);
  // The code ring itself must lie inside.
  const Ellipse tooFar(BaPoint2d<double>(10.0, 40.0, -1), 5.0, 5.0, 0.0);
  EXPECT_FALSE(sampleCodeRing(view(*image), tooFar, 1.0, 60, &profile, &threshold, false));
}

} // namespace
} // namespace Kyb::EllipseFinderNS
