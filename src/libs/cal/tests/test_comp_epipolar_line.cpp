#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <vector>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::InternalOrientation;

namespace
{
const BaVec2d<double> MARKER(-1.0, -1.0);
const BaVec3d<double> LEVEL(0.0, 0.0, 0.0); // both cameras look along -z

// Two ideal cameras of 1000 x 800 pixels with c = 1000.
class EpipolarLine : public ::testing::Test
{
protected:
  EpipolarLine()
  {
    InternalOrientation io;
    io.c = 1000.0;
    for (Camera* camera : {first, second})
    {
      camera->setImageSize(1000, 800);
      camera->setOrientation(io);
    }
  }

  std::vector<BaVec2d<double>> walk(const BaVec3d<double>& centreA, const BaVec3d<double>& centreB,
                                    const BaVec2d<double>& pixel, double base, double gap)
  {
    std::vector<BaVec2d<double>> out;
    first->computeEpipolarLinePoints(centreA, LEVEL, *second, centreB, LEVEL, pixel, base, gap, out);
    return out;
  }

  Calibration calibration{QStringLiteral("epipolar.cal")};
  Camera* first = new Camera(&calibration);
  Camera* second = new Camera(&calibration);
};
} // namespace

// The centre pixel of the first camera looks along -z; seen from a second
// camera 500 to the side it is the horizontal line through the image middle,
// entering at the left border and running towards the vanishing point.
TEST_F(EpipolarLine, SamplesTheVisibleLineWithinTheGap)
{
  const double gap = 2.0;
  const std::vector<BaVec2d<double>> out = walk({0, 0, 0}, {500, 0, 0}, {500, 400}, 500.0, gap);
  ASSERT_GT(out.size(), 10u);
  for (const BaVec2d<double>& pixel : out)
  {
    ASSERT_NE(pixel, MARKER);
    EXPECT_NEAR(pixel.y, 400.0, 1e-6);
  }
  EXPECT_LT(out.front().x, gap);
  // The point at twenty bases (t = 10000) lies at x = 500 - 500000 / 10000.
  const BaVec2d<double>& lastSample = out[out.size() - 2];
  EXPECT_NEAR(lastSample.x, 450.0, gap);
  // Still visible at the end: the line is carried on to the border it runs to.
  EXPECT_NEAR(out.back().x, 1000.0, 1e-9);
  for (std::size_t i = 1; i + 1 < out.size(); ++i)
  {
    EXPECT_GT(out[i].x, out[i - 1].x);
    EXPECT_LE(out[i].x - out[i - 1].x, gap) << "at " << i;
  }
}

TEST_F(EpipolarLine, AppendsToWhatTheVectorHolds)
{
  std::vector<BaVec2d<double>> out{{7, 7}};
  first->computeEpipolarLinePoints({0, 0, 0}, LEVEL, *second, {500, 0, 0}, LEVEL, {500, 400}, 500.0, 5.0, out);
  ASSERT_GT(out.size(), 2u);
  EXPECT_EQ(out.front(), BaVec2d<double>(7, 7));
}

// A first camera 2000 in front of the second one: its projection centre is
// seen in the middle of the second image.
TEST_F(EpipolarLine, StartsWithTheEpipoleOfAVisibleCentre)
{
  const std::vector<BaVec2d<double>> out = walk({0, 0, -2000}, {0, 0, 0}, {600, 400}, 100.0, 1.0);
  ASSERT_FALSE(out.empty());
  EXPECT_NEAR(out.front().x, 500.0, 1e-9);
  EXPECT_NEAR(out.front().y, 400.0, 1e-9);
  for (const BaVec2d<double>& pixel : out)
    EXPECT_NEAR(pixel.y, 400.0, 1e-6);
}

TEST_F(EpipolarLine, ABaseOfZeroGivesAtMostTheEpipole)
{
  const std::vector<BaVec2d<double>> inFront = walk({0, 0, -2000}, {0, 0, 0}, {600, 400}, 0.0, 1.0);
  ASSERT_EQ(inFront.size(), 1u);
  EXPECT_NEAR(inFront.front().x, 500.0, 1e-9);
  EXPECT_TRUE(walk({0, 0, 0}, {500, 0, 0}, {500, 400}, 0.0, 1.0).empty());
}

// With three times the principal distance the second camera sees the far end
// of the ray beyond its right border: the line leaves the image there and the
// piece ends with the gap marker.
TEST_F(EpipolarLine, LineLeavingTheImageEndsWithTheMarker)
{
  InternalOrientation narrow;
  narrow.c = 3000.0;
  second->setOrientation(narrow);
  const std::vector<BaVec2d<double>> out = walk({0, 0, 0}, {500, 0, 0}, {700, 400}, 1000.0, 3.0);
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.back(), MARKER);
  EXPECT_GT(out[out.size() - 2].x, 1000.0 - 3.0);
  for (std::size_t i = 0; i + 1 < out.size(); ++i)
  {
    EXPECT_NE(out[i], MARKER);
    EXPECT_NEAR(out[i].y, 400.0, 1e-6);
  }
}

TEST_F(EpipolarLine, GapBelowATenthOfAPixelIsAProgrammingError)
{
  EXPECT_NO_FATAL_FAILURE(walk({0, 0, 0}, {500, 0, 0}, {500, 400}, 500.0, 0.1));
  EXPECT_DEATH(walk({0, 0, 0}, {500, 0, 0}, {500, 400}, 500.0, 0.09),
               "Internal program error: The max_diff_pixel is too small");
}
