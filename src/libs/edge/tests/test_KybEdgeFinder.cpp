#include "../edge_step_fit.h"
#include "KybEdgeFinder.h"
#include "image_drawing.h"

#include "imagecolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Kyb::BaVec2d;
using Kyb::EdgeFinder;
using Kyb::Image16;
using Kyb::Image32;
using Kyb::Image8;
using Kyb::ImageTest::drawImage;
using Kyb::ImageTest::verticalStep;

namespace
{

using Vec = BaVec2d<double>;

constexpr double POSITION_TOLERANCE = 1e-9;

// ---------------------------------------------------------------- sampling

// A linear image is reproduced exactly by bilinear sampling: the value at a
// continuous point is the plane through the pixel centres.
double plane(double x, double y)
{
  return 3.0 * (x - 0.5) + 20.0 * (y - 0.5) + 5.0;
}

TEST(EdgeFinderSampling, BilinearSamplesOfAPlaneLieOnThePlane)
{
  const auto img = drawImage<Image8>(10, 10, [](unsigned x, unsigned y) { return 3 * x + 20 * y + 5; });
  const Vec points[] = {{4.5, 3.5}, {3.0, 4.0}, {2.75, 4.5}, {7.125, 1.625}, {0.5, 0.5}, {9.25, 9.0}};
  for (const Vec& p : points)
    EXPECT_DOUBLE_EQ(EdgeFinder::findSubgrayImg(img.get(), p), plane(p.x, p.y)) << p.x << ", " << p.y;
}

TEST(EdgeFinderSampling, PixelCentresAndCornersOfAnIrregularImage)
{
  const auto img = drawImage<Image8>(6, 6, [](unsigned x, unsigned y) { return (x * 37 + y * 91) % 251; });
  for (unsigned y = 0; y < 6; ++y)
    for (unsigned x = 0; x < 6; ++x)
      EXPECT_EQ(EdgeFinder::findSubgrayImg(img.get(), Vec(x + 0.5, y + 0.5)), img->getPixel(x, y));
  const double mean = (img->getPixel(2, 3) + img->getPixel(3, 3) + img->getPixel(2, 4) + img->getPixel(3, 4)) / 4.0;
  EXPECT_DOUBLE_EQ(EdgeFinder::findSubgrayImg(img.get(), Vec(3.0, 4.0)), mean);
}

TEST(EdgeFinderSampling, PointsBeyondTheOuterPixelCentresTakeTheBorderPixels)
{
  const auto img = drawImage<Image8>(5, 4, [](unsigned x, unsigned y) { return 10 * x + y + 1; });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    Vec point;
    double expected;
  } cases[] = {
      {{0.2, 0.1}, 1.0},    // pixel (0, 0)
      {{-50.0, 2.5}, 3.0},  // pixel (0, 2)
      {{4.5, 3.5}, 44.0},   // last pixel centre
      {{4.9, 3.9}, 44.0},   // inside the last pixel, beyond its centre
      {{1e300, 1.5}, 42.0}, // pixel (4, 1)
      {{2.5, nan}, 21.0},   // pixel (2, 0)
  };
  for (const auto& c : cases)
    EXPECT_EQ(EdgeFinder::findSubgrayImg(img.get(), c.point), c.expected) << c.point.x << ", " << c.point.y;
  const auto empty = std::make_unique<Image8>();
  EXPECT_EQ(EdgeFinder::findSubgrayImg(empty.get(), Vec(0.5, 0.5)), 0.0);
}

TEST(EdgeFinderSampling, DeepPixelsAreReadAsUnsignedNumbers)
{
  const auto img32 = drawImage<Image32>(3, 3, [](unsigned x, unsigned) { return x == 1 ? 4000000000u : 0u; });
  EXPECT_EQ(EdgeFinder::findSubgrayImg(img32.get(), Vec(1.5, 1.5)), 4000000000.0);
  EXPECT_EQ(EdgeFinder::findSubgrayImg(img32.get(), Vec(1.0, 1.5)), 2000000000.0);
  const auto img16 = drawImage<Image16>(3, 3, [](unsigned, unsigned y) { return y == 2 ? 65535u : 1u; });
  EXPECT_EQ(EdgeFinder::findSubgrayImg(img16.get(), Vec(1.5, 2.5)), 65535.0);
}

TEST(EdgeFinderDeathTest, EveryFinderRefusesImagesOtherThanGrey)
{
  Kyb::ImageColor colour(8, 8);
  std::vector<int> t, lo, hi;
  Vec edge;
  const Vec p(3.5, 3.5), d(1.0, 0.0);
  const BaVec2d<int> pixel(3, 3);
  for (const Kyb::Image* img : {static_cast<const Kyb::Image*>(&colour), static_cast<const Kyb::Image*>(nullptr)})
  {
    EXPECT_DEATH(EdgeFinder::findSubgrayImg(img, p),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findSubgrayImg"
                 "\nin file src/libs/edge/KybEdgeFinder line");
    EXPECT_DEATH(EdgeFinder::findEdgeThresholdImg(img, 100.0, p, d, edge, false, false, false),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findEdgeThresholdImg");
    EXPECT_DEATH(EdgeFinder::findEdgeGradientImg(img, 10, p, d, &edge, false),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findEdgeGradientImg");
    EXPECT_DEATH(EdgeFinder::findThresholdCrossImg(img, pixel, 3, &t, &lo, &hi, false),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findThresholdCrossImg");
    EXPECT_DEATH(EdgeFinder::findThresholdCrossPlateauImg(img, pixel, 3, &t, &lo, &hi, false),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findThresholdCrossPlateauImg");
    EXPECT_DEATH(EdgeFinder::findDeltaThresholdCrossImg(img, pixel, 3, &t, &lo, &hi, false),
                 "can use grayscale images only.*\nin function Kyb::EdgeFinder::findDeltaThresholdCrossImg");
  }
}

// ---------------------------------------------------------------- rising run

struct MonotonCase
{
  std::vector<double> profile;
  double tolerance;
  std::ptrdiff_t first;
  std::ptrdiff_t last;
};

TEST(EdgeFinderMonotonPart, FindsTheRisingRunAroundTheMiddle)
{
  const MonotonCase cases[] = {
      {{1, 2}, 10.0, 0, 2},
      // Small dips and flats are passed over, the fall to 0 ends the run.
      {{0, 0, 50, 100, 100, 95, 100, 0}, 10.0, 1, 7},
      // A dip of exactly the tolerance is passed over, a deeper one ends the run.
      {{0, 50, 100, 90, 120}, 10.0, 0, 5},
      {{0, 50, 100, 89, 120}, 10.0, 0, 3},
      {{0, 0, 50, 100, 100, 95, 100, 0}, 4.0, 1, 5},
      // Only strict rises move the ends: trailing flats stay outside.
      {{5, 5, 10, 20, 30, 30, 30}, 10.0, 1, 5},
      // A falling profile leaves just the middle sample.
      {{5, 4, 3, 2, 1}, 10.0, 2, 3},
      // A rise beyond a passed-over bump still counts.
      {{0, 10, 5, 20, 30, 25, 40, 50, 60}, 10.0, 0, 9},
      // Backwards, a bump of exactly the tolerance is passed over, a sample well
      // above the lowest one so far ends the run.
      {{80, 90, 80, 100, 120}, 10.0, 0, 5},
      {{90, 70, 60, 80, 100, 120, 140}, 10.0, 2, 7},
  };
  for (const MonotonCase& c : cases)
  {
    std::vector<double>::const_iterator first, last;
    ASSERT_TRUE(EdgeFinder::getMonotonPart(c.profile, &first, &last, c.tolerance));
    EXPECT_EQ(first - c.profile.cbegin(), c.first) << c.profile.size() << " samples, tolerance " << c.tolerance;
    EXPECT_EQ(last - c.profile.cbegin(), c.last) << c.profile.size() << " samples, tolerance " << c.tolerance;
  }
}

TEST(EdgeFinderMonotonPart, ProfilesShorterThanTwoSamplesHaveNoRun)
{
  for (const std::vector<double>& profile : {std::vector<double>{}, std::vector<double>{7.0}})
  {
    const std::vector<double> other{1.0};
    std::vector<double>::const_iterator first = other.cbegin(), last = other.cend();
    EXPECT_FALSE(EdgeFinder::getMonotonPart(profile, &first, &last, 10.0));
    EXPECT_EQ(first, other.cbegin());
    EXPECT_EQ(last, other.cend());
  }
}

// ---------------------------------------------------------------- step fit

TEST(EdgeFinderStepFit, CleanStepsPlaceTheEdgeBetweenTheLastDarkAndTheFirstBrightSample)
{
  const struct
  {
    int dark, count;
    double low, high;
  } cases[] = {{3, 7, 10, 200}, {1, 2, 0, 1}, {1, 5, 40, 41}, {4, 5, 0, 255}, {6, 13, 100, 60000}, {2, 9, 3e9, 4e9}};
  for (const auto& c : cases)
  {
    std::vector<double> samples(c.count, c.high);
    std::fill(samples.begin(), samples.begin() + c.dark, c.low);
    double position = -1.0;
    ASSERT_TRUE(Kyb::EdgeNS::fitStep(samples.cbegin(), samples.cend(), &position)) << c.dark << "/" << c.count;
    EXPECT_NEAR(position, c.dark - 0.5, POSITION_TOLERANCE) << c.dark << "/" << c.count;
  }
}

TEST(EdgeFinderStepFit, SymmetricRunsPlaceTheEdgeInTheirMiddle)
{
  const std::vector<std::vector<double>> runs = {
      {10, 30, 50, 70, 90}, {0, 1, 2, 3, 4, 5, 6, 7}, {10, 57.5, 152.5, 200}, {10, 105, 200}};
  for (const auto& run : runs)
  {
    double position = -1.0;
    ASSERT_TRUE(Kyb::EdgeNS::fitStep(run.cbegin(), run.cend(), &position));
    EXPECT_NEAR(position, (double(run.size()) - 1.0) / 2.0, POSITION_TOLERANCE);
  }
}

TEST(EdgeFinderStepFit, FlatOrEmptyRunsHaveNoStep)
{
  const std::vector<std::vector<double>> runs = {{}, {42.0}, {7, 7, 7, 7}};
  for (const auto& run : runs)
  {
    double position = -1.0;
    EXPECT_FALSE(Kyb::EdgeNS::fitStep(run.cbegin(), run.cend(), &position));
    EXPECT_EQ(position, -1.0);
  }
}

// ---------------------------------------------------------------- threshold finder

template <class I>
class EdgeFinderThresholdTyped : public ::testing::Test
{};
using GreyImages = ::testing::Types<Image8, Image16, Image32>;
TYPED_TEST_SUITE(EdgeFinderThresholdTyped, GreyImages);

TYPED_TEST(EdgeFinderThresholdTyped, FindsAnIdealStepAtItsPositionFromAnyLine)
{
  const auto img = verticalStep<TypeParam>(24, 16, 11, 10, 200);
  const struct
  {
    Vec start, step;
  } lines[] = {
      {{2.5, 5.5}, {1.0, 0.0}},   // pixel centres
      {{2.0, 7.0}, {1.0, 0.0}},   // pixel corners
      {{3.25, 8.5}, {0.5, 0.0}},  // half steps between centres
      {{2.5, 3.5}, {1.0, 0.25}},  // oblique
      {{1.8, 12.2}, {0.8, -0.3}}, // oblique, upwards
  };
  for (const auto& line : lines)
  {
    Vec edge(-1.0, -1.0);
    ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, line.start, line.step, edge, false, true, true))
        << line.start.x << ", " << line.start.y;
    EXPECT_NEAR(edge.x, 11.0, POSITION_TOLERANCE) << line.start.x << ", " << line.start.y;
    // The edge lies on the scan line.
    const double along = (edge.x - line.start.x) / line.step.x;
    EXPECT_NEAR(edge.y, line.start.y + along * line.step.y, POSITION_TOLERANCE);
  }
}

TEST(EdgeFinderThreshold, InvertedScanFindsAFallingStep)
{
  const auto img = verticalStep<Image8>(20, 10, 9, 230, 30);
  Vec edge;
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), 100.0, Vec(2.5, 4.5), Vec(1, 0), edge, false, true, true));
  ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 100.0, Vec(2.5, 4.5), Vec(1, 0), edge, true, true, true));
  EXPECT_NEAR(edge.x, 9.0, POSITION_TOLERANCE);
  EXPECT_EQ(edge.y, 4.5);
}

TEST(EdgeFinderThreshold, InversionUsesTheImagesBitDepthAndClampsAtZero)
{
  // 12-bit image: M = 4095. A dark side of 5000 lies above M, so its
  // inverted value is clamped to 0, which is above a negative threshold at
  // once.
  auto img = verticalStep<Image16>(20, 10, 9, 5000, 1000);
  img->setBpp(12);
  Vec edge(-1, -1);
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), -100.0, Vec(2.5, 4.5), Vec(1, 0), edge, true, true, true));
  // From 4000, inverted 95, to 1000, inverted 3095: a rise found at the step.
  img = verticalStep<Image16>(20, 10, 9, 4000, 1000);
  img->setBpp(12);
  ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 2000.0, Vec(2.5, 4.5), Vec(1, 0), edge, true, true, true));
  EXPECT_NEAR(edge.x, 9.0, POSITION_TOLERANCE);
}

TEST(EdgeFinderThreshold, AStartAboveTheThresholdIsRefusedOnlyWhenItMustStartBelow)
{
  const auto img = verticalStep<Image8>(20, 10, 8, 10, 200);
  Vec edge(-1, -1);
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(8.5, 4.5), Vec(1, 0), edge, false, true, true));
  EXPECT_EQ(edge, Vec(-1, -1));
  // Refined around the point half a step before the start: the step itself.
  ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(8.5, 4.5), Vec(1, 0), edge, false, false, true));
  EXPECT_NEAR(edge.x, 8.0, POSITION_TOLERANCE);
}

TEST(EdgeFinderThreshold, ScansAtMost499Samples)
{
  // Sample k lies at x = 1.5 + k, in column 1 + k: the 499th sample
  // (k = 498) is the last one looked at.
  for (const auto& [column, found] : {std::pair{499u, true}, std::pair{500u, false}})
  {
    const auto img = verticalStep<Image8>(520, 5, column, 10, 200);
    Vec edge;
    EXPECT_EQ(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(1.5, 2.5), Vec(1, 0), edge, false, true, true),
              found)
        << column;
    if (found)
    {
      EXPECT_NEAR(edge.x, column, POSITION_TOLERANCE);
    }
  }
}

TEST(EdgeFinderThreshold, FailsWhereTheScanOrItsProfileLeavesTheInnerRegion)
{
  const auto img = verticalStep<Image8>(20, 10, 4, 10, 200);
  const auto flat = verticalStep<Image8>(20, 10, 0, 10, 10);
  Vec edge(-1, -1);
  // No crossing before the border.
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(flat.get(), 105.0, Vec(2.5, 4.5), Vec(1, 0), edge, false, true, true));
  // Start outside the inner region.
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(0.5, 4.5), Vec(1, 0), edge, false, false, true));
  // The crossing half a step before a start on the region's border lies outside.
  const auto bright = verticalStep<Image8>(20, 10, 0, 200, 200);
  EXPECT_FALSE(
      EdgeFinder::findEdgeThresholdImg(bright.get(), 105.0, Vec(1.0, 4.5), Vec(1, 0), edge, false, false, true));
  // The edge at x = 4 is found, but a profile of 6 samples each side would
  // reach x = -2.
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(1.5, 4.5), Vec(1, 0), edge, false, true, true));
  EXPECT_EQ(edge, Vec(-1, -1));
  ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(1.5, 4.5), Vec(1, 0), edge, 2, false, true, true));
  EXPECT_NEAR(edge.x, 4.0, POSITION_TOLERANCE);
}

TEST(EdgeFinderThreshold, AProfileOfOneSampleHasNoRisingRun)
{
  const auto img = verticalStep<Image8>(20, 10, 9, 10, 200);
  Vec edge(-1, -1);
  EXPECT_FALSE(
      EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, Vec(2.5, 4.5), Vec(1, 0), edge, 0, false, true, true));
  EXPECT_EQ(edge, Vec(-1, -1));
}

TEST(EdgeFinderThreshold, SaturatedPixelsInTheProfileFailUnlessInvalidPixelsAreAccepted)
{
  auto img = verticalStep<Image8>(24, 10, 10, 10, 200);
  img->setPixel(14, 4, 255); // within reach of the profile, not on the scan row's crossing
  const Vec start(2.5, 4.5), step(1, 0);
  Vec edge(-1, -1);
  EXPECT_FALSE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, start, step, edge, false, true, false));
  EXPECT_EQ(edge, Vec(-1, -1));
  EXPECT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, start, step, edge, false, true, true));
  // Saturation is the image's own limit.
  img->setMaxValidGray(255);
  EXPECT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, start, step, edge, false, true, false));
  // Out of the profile's reach the pixel does not matter.
  img->setMaxValidGray(254);
  img->setPixel(14, 4, 200);
  img->setPixel(20, 4, 255);
  EXPECT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 105.0, start, step, edge, false, true, false));
}

TEST(EdgeFinderThreshold, ALinearRampIsCutInItsMiddle)
{
  // 0 up to column 6, then rising by 20 per column to 200 from column 16 on:
  // the rising run is symmetric about x = 11.5.
  const auto img = drawImage<Image8>(30, 8, [](unsigned x, unsigned) {
    return x <= 6 ? 0u : x >= 16 ? 200u : 20u * (x - 6);
  });
  Vec edge;
  ASSERT_TRUE(EdgeFinder::findEdgeThresholdImg(img.get(), 90.0, Vec(2.5, 3.5), Vec(1, 0), edge, 8, false, true, true));
  EXPECT_NEAR(edge.x, 11.5, POSITION_TOLERANCE);
}

// ---------------------------------------------------------------- gradient finder

TEST(EdgeFinderGradient, FindsTheSteepestRise)
{
  // A weak rise at column 5, the strong one at column 12.
  const auto img = drawImage<Image16>(30, 10, [](unsigned x, unsigned) {
    return x < 5 ? 100u : x < 12 ? 150u : 2000u;
  });
  Vec edge(-1, -1);
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(img.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_NEAR(edge.x, 12.0, POSITION_TOLERANCE);
  EXPECT_EQ(edge.y, 4.5);
}

TEST(EdgeFinderGradient, FailsWhenTheStrongestChangeIsAFall)
{
  // Rise of 50 at column 5, fall of 60 at column 12.
  const auto img = drawImage<Image8>(30, 10, [](unsigned x, unsigned) { return x < 5 ? 10u : x < 12 ? 60u : 0u; });
  Vec edge(-1, -1);
  EXPECT_FALSE(EdgeFinder::findEdgeGradientImg(img.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_EQ(edge, Vec(-1, -1));
  // Inverted, the fall is the strongest rise.
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(img.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, true));
  EXPECT_NEAR(edge.x, 12.0, POSITION_TOLERANCE);
}

TEST(EdgeFinderGradient, TheFirstOfEqualChangesWins)
{
  const auto twoRises = drawImage<Image8>(30, 10, [](unsigned x, unsigned) {
    return x < 9 ? 10u : x < 16 ? 60u : 110u;
  });
  const auto riseThenFall = drawImage<Image8>(30, 10, [](unsigned x, unsigned) {
    return x < 9 ? 10u : x < 16 ? 60u : 10u;
  });
  const auto fallThenRise = drawImage<Image8>(30, 10, [](unsigned x, unsigned) {
    return x < 9 ? 60u : x < 16 ? 10u : 60u;
  });
  Vec edge(-1, -1);
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(twoRises.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_NEAR(edge.x, 9.0, POSITION_TOLERANCE);
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(riseThenFall.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_NEAR(edge.x, 9.0, POSITION_TOLERANCE);
  EXPECT_FALSE(EdgeFinder::findEdgeGradientImg(fallThenRise.get(), 20, Vec(1.5, 4.5), Vec(1, 0), &edge, false));
}

TEST(EdgeFinderGradient, FailsWhenTheLineLeavesTheInnerRegionBeforeItsLength)
{
  const auto img = verticalStep<Image8>(20, 10, 10, 10, 200);
  Vec edge(-1, -1);
  EXPECT_FALSE(EdgeFinder::findEdgeGradientImg(img.get(), 30, Vec(2.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_FALSE(EdgeFinder::findEdgeGradientImg(img.get(), 5, Vec(0.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_EQ(edge, Vec(-1, -1));
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(img.get(), 12, Vec(2.5, 4.5), Vec(1, 0), &edge, false));
  EXPECT_NEAR(edge.x, 10.0, POSITION_TOLERANCE);
}

TEST(EdgeFinderGradient, LengthsOfZeroAndOneTakeOneDifference)
{
  const auto img = verticalStep<Image8>(40, 10, 25, 10, 200);
  for (unsigned length : {0u, 1u})
  {
    Vec edge(-1, -1);
    ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(img.get(), length, Vec(24.5, 4.5), Vec(1, 0), &edge, false));
    EXPECT_NEAR(edge.x, 25.0, POSITION_TOLERANCE);
    // Far from the step the only difference is flat, and so is the profile
    // around it: nothing to refine.
    EXPECT_FALSE(EdgeFinder::findEdgeGradientImg(img.get(), length, Vec(9.5, 4.5), Vec(1, 0), &edge, false));
  }
}

TEST(EdgeFinderGradient, LengthIsLimitedTo499Steps)
{
  // 1000 steps would leave the image and fail; 499 stay inside and find the step.
  const auto img = verticalStep<Image8>(560, 5, 300, 10, 200);
  Vec edge(-1, -1);
  ASSERT_TRUE(EdgeFinder::findEdgeGradientImg(img.get(), 1000, Vec(1.5, 2.5), Vec(1, 0), &edge, false));
  EXPECT_NEAR(edge.x, 300.0, POSITION_TOLERANCE);
}

} // namespace
