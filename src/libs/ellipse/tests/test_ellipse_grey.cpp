#include "../ellipse_grey.h"
#include "../ellipse_measure.h"
#include "target_generator.h"

#include "image16.h"
#include "image8.h"

#include <gtest/gtest.h>

#include <functional>

namespace Kyb::EllipseFinderNS
{
namespace
{
std::unique_ptr<Image8> makeImage8(std::uint32_t width, std::uint32_t height,
                                   const std::function<unsigned char(std::uint32_t, std::uint32_t)>& value)
{
  auto image = std::make_unique<Image8>(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image->setPixel(x, y, value(x, y));
  return image;
}

GreyImage<unsigned char> view(const Image8& image)
{
  return GreyImage<unsigned char>(*image.getMatrix(), image.getBpp());
}

TEST(EllipseGrey, InterpolatesBetweenPixelCentres)
{
  const auto image = makeImage8(10, 10, [](std::uint32_t x, std::uint32_t y) { return (unsigned char)(10 * x + y); });
  EXPECT_EQ(interpolateGrey(view(*image), {3.5, 7.5}), 37.0);
  EXPECT_EQ(interpolateGrey(view(*image), {3.0, 7.5}), (27.0 + 37.0) / 2.0);
  EXPECT_DOUBLE_EQ(interpolateGrey(view(*image), {3.25, 7.0}), 0.125 * 26 + 0.375 * 36 + 0.125 * 27 + 0.375 * 37);
}

TEST(EllipseGrey, MaximumGreyFollowsTheBitDepth)
{
  EXPECT_EQ(maxGreyOfDepth(8), 255u);
  EXPECT_EQ(maxGreyOfDepth(12), 4095u);
  EXPECT_EQ(maxGreyOfDepth(32), 4294967295u);
}

TEST(EllipseGrey, InvertedSamplesAboveTheMaximumBecomeZero)
{
  Image16 image(20, 20);
  image.setBpp(12);
  for (std::uint32_t y = 0; y < 20; ++y)
    for (std::uint32_t x = 0; x < 20; ++x)
      image.setPixel(x, y, 5000);
  const GreyImage<unsigned short> grey(*image.getMatrix(), image.getBpp());
  std::vector<double> profile;
  ASSERT_TRUE(sampleGreyProfile(grey, {10.5, 10.5}, {1.0, 0.0}, true, 2, &profile));
  EXPECT_EQ(profile, std::vector<double>(5, 0.0));
  ASSERT_TRUE(sampleGreyProfile(grey, {10.5, 10.5}, {1.0, 0.0}, false, 0, &profile));
  EXPECT_EQ(profile, std::vector<double>{5000.0});
}

TEST(EllipseGrey, ProfileSamplesStayInsideTheInnerBox)
{
  const auto image = makeImage8(30, 30, [](std::uint32_t, std::uint32_t) { return 100; });
  std::vector<double> profile;
  // The outermost sample at x = width - 2 is allowed, at width - 1.5 not.
  EXPECT_TRUE(sampleGreyProfile(view(*image), {22.0, 10.0}, {1.0, 0.0}, false, 6, &profile));
  EXPECT_EQ(profile.size(), 13u);
  EXPECT_FALSE(sampleGreyProfile(view(*image), {22.5, 10.0}, {1.0, 0.0}, false, 6, &profile));
  EXPECT_FALSE(sampleGreyProfile(view(*image), {6.5, 10.0}, {1.0, 0.0}, false, 6, &profile));
}

TEST(EllipseGrey, MomentEdgeOfAStepAndOfFlatRanges)
{
  const std::vector<double> step{10, 10, 110, 110, 110, 110};
  double position = 0.0, low = 0.0, high = 0.0;
  ASSERT_TRUE(momentEdgeWithLevels(step.begin(), step.end(), &position, &low, &high));
  EXPECT_NEAR(position, 1.5, 1e-12);
  EXPECT_NEAR(low, 10.0, 1e-9);
  EXPECT_NEAR(high, 110.0, 1e-9);
  MomentEdge edge;
  ASSERT_TRUE(momentEdge(step.begin(), step.end(), &edge));
  EXPECT_NEAR(edge.lowerFraction, 1.0 / 3.0, 1e-12);

  const std::vector<double> two{0, 100};
  ASSERT_TRUE(momentEdge(two.begin(), two.end(), &edge));
  EXPECT_DOUBLE_EQ(edge.lowerFraction, 0.5);
  EXPECT_DOUBLE_EQ(edge.position, 0.5);

  const std::vector<double> flat{50, 50, 50, 50};
  EXPECT_FALSE(momentEdge(flat.begin(), flat.end(), &edge));
  EXPECT_FALSE(momentEdgePosition(flat.begin(), flat.begin(), &position));
}

// Dark on the left (20), bright from column 20 on (220).
std::unique_ptr<Image8> stepImage(std::uint32_t width = 40)
{
  return makeImage8(width, 20, [](std::uint32_t x, std::uint32_t) { return x < 20 ? 20 : 220; });
}

TEST(EllipseGrey, ThresholdEdgeOfAPixelSharpStep)
{
  const auto image = stepImage();
  Vec2d edge;
  double low = 0.0, high = 0.0;
  ASSERT_TRUE(findEdgeByThreshold(view(*image), 120.0, {10.5, 10.5}, {1.0, 0.0}, &edge, false, &low, &high));
  EXPECT_NEAR(edge.x, 20.0, 1e-9);
  EXPECT_NEAR(edge.y, 10.5, 1e-12);
  EXPECT_NEAR(low, 38.3503, 1e-4);
  EXPECT_NEAR(high, 201.6497, 1e-4);
  // Bright marks: the same edge is found walking from the bright side.
  ASSERT_TRUE(findEdgeByThreshold(view(*image), 120.0, {30.5, 10.5}, {-1.0, 0.0}, &edge, true, nullptr, nullptr));
  EXPECT_NEAR(edge.x, 20.0, 1e-9);
}

TEST(EllipseGrey, ThresholdEdgeFailures)
{
  const auto image = stepImage();
  Vec2d edge;
  // The start already lies beyond the threshold.
  EXPECT_FALSE(findEdgeByThreshold(view(*image), 120.0, {25.5, 10.5}, {1.0, 0.0}, &edge, false, nullptr, nullptr));
  // The walk reaches the border first.
  EXPECT_FALSE(findEdgeByThreshold(view(*image), 120.0, {10.5, 10.5}, {-1.0, 0.0}, &edge, false, nullptr, nullptr));
  // No crossing within 499 samples on a uniform area.
  const auto wide = makeImage8(600, 10, [](std::uint32_t, std::uint32_t) { return 20; });
  EXPECT_FALSE(findEdgeByThreshold(view(*wide), 120.0, {2.5, 5.5}, {1.0, 0.0}, &edge, false, nullptr, nullptr));
}

TEST(EllipseGrey, StrongestRiseEdge)
{
  const auto image = stepImage(60);
  Vec2d edge;
  ASSERT_TRUE(findEdgeByStrongestRise(view(*image), 20, {10.5, 10.5}, {1.0, 0.0}, &edge, false));
  EXPECT_NEAR(edge.x, 20.0, 1e-9);
  // The border is reached before the steps are used up: the whole search fails.
  EXPECT_FALSE(findEdgeByStrongestRise(view(*image), 60, {10.5, 10.5}, {1.0, 0.0}, &edge, false));
  // Seen from the bright side the step is a fall.
  EXPECT_FALSE(findEdgeByStrongestRise(view(*image), 20, {30.5, 10.5}, {-1.0, 0.0}, &edge, false));
  // maxSteps 0 still examines one step: the step right at the start.
  EXPECT_TRUE(findEdgeByStrongestRise(view(*image), 0, {19.5, 10.5}, {1.0, 0.0}, &edge, false));
  EXPECT_FALSE(findEdgeByStrongestRise(view(*image), 0, {10.5, 10.5}, {1.0, 0.0}, &edge, false));
}

TEST(EllipseGrey, StrongestRiseFailsWhereTheLargestChangeIsAFall)
{
  // Rise of 50 at column 10, fall of 80 at column 20.
  const auto image = makeImage8(
      40, 10, [](std::uint32_t x, std::uint32_t) { return (unsigned char)(x < 10 ? 100 : (x < 20 ? 150 : 70)); });
  Vec2d edge;
  EXPECT_FALSE(findEdgeByStrongestRise(view(*image), 30, {3.5, 5.5}, {1.0, 0.0}, &edge, false));
  EXPECT_TRUE(findEdgeByStrongestRise(view(*image), 12, {3.5, 5.5}, {1.0, 0.0}, &edge, false));
}

TEST(EllipseGrey, DiscOutlineOnEveryRay)
{
  ImageTest::Scene scene;
  scene.width = scene.height = 60;
  scene.background = 220.0;
  scene.mark = 20.0;
  scene.marks.push_back({30.3, 29.6, 10.0, 10.0, 0.0, -1});
  const auto image = ImageTest::renderImage8(scene);
  for (unsigned int k = 0; k < RAY_COUNT; ++k)
  {
    const Vec2d d = rayDirection(k, RAY_COUNT);
    Vec2d edge;
    ASSERT_TRUE(findEdgeByThreshold(view(*image), 120.0, {30.3, 29.6}, d, &edge, false, nullptr, nullptr)) << k;
    EXPECT_NEAR((edge - Vec2d(30.3, 29.6)).length(), 10.0, 0.1) << k;
    ASSERT_TRUE(findEdgeByStrongestRise(view(*image), 20, {30.3, 29.6}, d, &edge, false)) << k;
    EXPECT_NEAR((edge - Vec2d(30.3, 29.6)).length(), 10.0, 0.1) << k;
  }
}

} // namespace
} // namespace Kyb::EllipseFinderNS
