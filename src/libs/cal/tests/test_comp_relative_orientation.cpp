#include "KybCalibration.h"
#include "orientation_fixture.h"

#include <gtest/gtest.h>

using namespace OrientationTest;
using Kyb::Cal::Orientation;

namespace
{
struct Pair
{
  Camera camera1{nullptr};
  Camera camera2{nullptr};
  // Close enough for the marks to spread over the images, as subsets need.
  Pose pose1 = lookAt(BaVec3d<double>(-500.0, -800.0, 900.0), BaVec3d<double>(0.0, 0.0, 0.0));
  Pose pose2 = lookAt(BaVec3d<double>(600.0, -700.0, 950.0), BaVec3d<double>(0.0, 0.0, 0.0));
  std::vector<BaPoint2d<double>> pixels1;
  std::vector<BaPoint2d<double>> pixels2;

  explicit Pair(unsigned int points)
  {
    setUpCamera(camera1, 2000.0);
    setUpCamera(camera2, 2000.0);
    // A 4 x 3 grid at varying heights: the marks lie far enough apart in both
    // images for every subset to pass the spread test.
    std::vector<BaPoint3d<double>> block;
    for (unsigned int i = 0; i < points; ++i)
      block.emplace_back(-450.0 + 300.0 * (i % 4), -400.0 + 400.0 * double(i / 4 % 3), 120.0 * ((i * 7) % 5) - 240.0,
                         int(i) + 1);
    pixels1 = pixelsOf(camera1, pose1, block);
    pixels2 = pixelsOf(camera2, pose2, block);
  }

  double orient(std::vector<int>& erroneous, unsigned int* trials = nullptr)
  {
    BaVec3d<double> c1, a1, c2, a2;
    std::vector<BaPoint3d<double>> model;
    return Orientation::relativeOrientationPoints(pixels1, camera1, pixels2, camera2, 0.5, c1, a1, c2, a2, model,
                                                  erroneous, trials);
  }
};
} // namespace

TEST(CompRelativeOrientation, PairsAreMatchedByIdInAnyOrder)
{
  Pair pair(12);
  std::reverse(pair.pixels2.begin(), pair.pixels2.end());
  pair.pixels2.emplace_back(10.0, 10.0, 999); // no partner
  std::vector<int> erroneous{42};
  unsigned int trials = 0;
  const double result = pair.orient(erroneous, &trials);
  EXPECT_GE(result, 0.0);
  EXPECT_LT(result, 1e-6);
  EXPECT_TRUE(erroneous.empty());
  EXPECT_EQ(trials, 1u);
}

TEST(CompRelativeOrientation, AWrongMarkIsFoundBySubsetsAndReported)
{
  Pair pair(12);
  pair.pixels2[4].x += 200.0;
  std::vector<int> erroneous;
  unsigned int trials = 0;
  const double result = pair.orient(erroneous, &trials);
  EXPECT_GE(result, 0.0);
  EXPECT_LT(result, 1e-6);
  EXPECT_EQ(erroneous, std::vector<int>{5});
  EXPECT_GT(trials, 2u);
}

TEST(CompRelativeOrientation, TwoWrongMarksOfTenLeaveTooFewPairs)
{
  // Nine of ten pairs would pass the 90 % rule; eight do not.
  Pair pair(10);
  pair.pixels2[2].y += 50.0;
  pair.pixels2[7].x -= 70.0;
  std::vector<int> erroneous;
  EXPECT_EQ(pair.orient(erroneous), -1.0);
}

TEST(CompRelativeOrientation, SmallSetsAreNotSearched)
{
  std::vector<int> erroneous;
  Pair four(4);
  unsigned int trials = 0;
  EXPECT_EQ(four.orient(erroneous, &trials), -1.0);
  EXPECT_EQ(trials, 0u);

  // Six pairs with one wrong mark: one trial only, never a subset solution.
  Pair six(6);
  six.pixels1[0].x += 80.0;
  trials = 0;
  const double result = six.orient(erroneous, &trials);
  EXPECT_TRUE(result == -1.0 || result <= Orientation::REL_HINSKEN_ANGLES_ERROR) << result;
  EXPECT_EQ(trials, 1u);
}
