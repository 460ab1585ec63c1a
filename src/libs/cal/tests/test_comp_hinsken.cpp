#include "KybCalibration.h"
#include "cal_orientation_tools.h"
#include "orientation_fixture.h"

#include "kyb_progress.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OrientationTest;
using Kyb::Cal::Orientation;
namespace OrientationNS = Kyb::Cal::OrientationNS;

namespace
{
void expectRotation(const Transformation& t, const double (&expected)[3][3], double tolerance = 1e-12)
{
  for (unsigned int row = 0; row < 3; ++row)
    for (unsigned int column = 0; column < 3; ++column)
      EXPECT_NEAR(t.getMatrix(column, row), expected[row][column], tolerance) << row << "," << column;
}

BaVec3d<double> rotate(const Transformation& t, const BaVec3d<double>& v)
{
  return t.rotateVector(v);
}

struct Pair
{
  Camera camera1{nullptr};
  Camera camera2{nullptr};
  Pose pose1;
  Pose pose2;
  std::vector<BaPoint3d<double>> points = blockPoints(12);

  Pair(const BaVec3d<double>& centre1, const BaVec3d<double>& centre2)
      : pose1(lookAt(centre1, BaVec3d<double>(0.0, 0.0, 0.0))),
        pose2(lookAt(centre2, BaVec3d<double>(0.0, 0.0, 0.0)))
  {
    setUpCamera(camera1);
    setUpCamera(camera2, 2800.0);
  }

  double orient(BaVec3d<double>& c1, BaVec3d<double>& a1, BaVec3d<double>& c2, BaVec3d<double>& a2,
                std::vector<BaPoint3d<double>>& model) const
  {
    return Orientation::relativeOrientationPoints(pixelsOf(camera1, pose1, points), camera1,
                                                  pixelsOf(camera2, pose2, points), camera2,
                                                  Orientation::HINSKEN_CAMERAS_HORIZTONTAL, c1, a1, c2, a2, model);
  }
};
} // namespace

TEST(CompHinsken, RotationMatrixIsTheNormalisedTransposedQuaternionRotation)
{
  const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Transformation t;
  Orientation::createRotationMatrix(0.0, 0.0, 0.0, 1.0, t);
  expectRotation(t, identity);
  Orientation::createRotationMatrix(0.0, 0.0, 0.0, 2.0, t);
  expectRotation(t, identity);
  // A quarter turn about z; the matrix maps x onto -y.
  const double s = std::sqrt(0.5);
  Orientation::createRotationMatrix(0.0, 0.0, 3.0 * s, 3.0 * s, t);
  const double quarter[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  expectRotation(t, quarter);
}

TEST(CompHinsken, CreatedTransformationTransposesAndShiftsAlongTheBase)
{
  Transformation rotation;
  const double s = std::sqrt(0.5);
  Orientation::createRotationMatrix(0.0, 0.0, s, s, rotation);
  const Transformation t = Orientation::createTransformation(rotation, 1.0);
  const double quarter[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  expectRotation(t, quarter);
  EXPECT_EQ(t.getTranslation(), BaVec3d<double>(1.0, 0.0, 0.0));
  EXPECT_EQ(Orientation::mirrorTransformation(t).getTranslation(), BaVec3d<double>(-1.0, 0.0, 0.0));
}

TEST(CompHinsken, EpipolarPlaneCheckReportsTheLargestRejectedAngle)
{
  // All epipolar planes within 0.0045 rad of each other.
  std::vector<BaVec3d<double>> rays1;
  std::vector<BaVec3d<double>> rays2;
  for (int i = 0; i < 10; ++i)
  {
    rays1.emplace_back(0.0, 1.0, 0.0005 * i);
    rays2.emplace_back(1.0, 0.0, 0.0);
  }
  const Transformation identity;
  double largest = -1.0;
  EXPECT_FALSE(
      Orientation::checkHinsken(rays1, rays2, identity, identity, Orientation::MIN_EPIPOLAR_PLANE_ANGLE, &largest));
  EXPECT_NEAR(largest, std::atan(0.0045), 1e-9);

  // Spread planes pass.
  for (int i = 0; i < 10; ++i)
    rays1[i] = BaVec3d<double>(0.0, 1.0, 0.2 * i);
  EXPECT_TRUE(
      Orientation::checkHinsken(rays1, rays2, identity, identity, Orientation::MIN_EPIPOLAR_PLANE_ANGLE, &largest));
}

TEST(CompHinsken, RecoversTheRelativeGeometryOfTwoImages)
{
  const Pair pair(BaVec3d<double>(-900.0, -1500.0, 1500.0), BaVec3d<double>(1000.0, -1300.0, 1600.0));
  BaVec3d<double> c1, a1, c2, a2;
  std::vector<BaPoint3d<double>> model;
  const double result = pair.orient(c1, a1, c2, a2, model);
  ASSERT_GE(result, 0.0);
  EXPECT_LT(result, 1e-6);
  EXPECT_NEAR((c2 - c1).length(), 1.0, 1e-12);

  // The rotation between the cameras and the base seen from camera 1 agree
  // with the truth; the model frame itself is arbitrary.
  const Transformation r1 = rotationOf(pair.pose1);
  const Transformation r2 = rotationOf(pair.pose2);
  const Transformation e1(c1, a1, 1.0);
  const Transformation e2(c2, a2, 1.0);
  for (const BaVec3d<double>& axis : {BaVec3d<double>(1, 0, 0), BaVec3d<double>(0, 1, 0), BaVec3d<double>(0, 0, 1)})
  {
    const BaVec3d<double> truth = rotate(r2, rotate(r1.inverse(), axis));
    const BaVec3d<double> found = rotate(e2, rotate(e1.inverse(), axis));
    EXPECT_LT((truth - found).length(), 1e-8);
  }
  BaVec3d<double> trueBase = rotate(r1, pair.pose2.centre - pair.pose1.centre);
  trueBase.normalize();
  EXPECT_LT((rotate(e1, c2 - c1) - trueBase).length(), 1e-8);

  // Model points carry the ids and keep the shape of the block: centred box.
  ASSERT_EQ(model.size(), pair.points.size());
  const double scale = (pair.pose2.centre - pair.pose1.centre).length();
  for (std::size_t i = 0; i < model.size(); ++i)
  {
    EXPECT_EQ(model[i].index, pair.points[i].index);
    const double trueDistance = (pair.points[i] - pair.pose1.centre).length() / scale;
    EXPECT_NEAR((model[i] - c1).length(), trueDistance, 1e-8);
  }
}

TEST(CompHinsken, ParallelViewingAxesAreRefused)
{
  Camera camera(nullptr);
  setUpCamera(camera);
  const Pose left =
      lookAt(BaVec3d<double>(-300.0, 0.0, 2500.0), BaVec3d<double>(-300.0, 0.0, 0.0), BaVec3d<double>(0.0, 1.0, 0.0));
  const Pose right =
      lookAt(BaVec3d<double>(300.0, 0.0, 2500.0), BaVec3d<double>(300.0, 0.0, 0.0), BaVec3d<double>(0.0, 1.0, 0.0));
  const std::vector<BaPoint3d<double>> points = blockPoints(12);
  BaVec3d<double> c1, a1, c2, a2;
  std::vector<BaPoint3d<double>> model;
  EXPECT_EQ(Orientation::relativeOrientationPoints(pixelsOf(camera, left, points), camera,
                                                   pixelsOf(camera, right, points), camera,
                                                   Orientation::HINSKEN_CAMERAS_HORIZTONTAL, c1, a1, c2, a2, model),
            -2.0);
}

TEST(CompHinsken, FourPairsHoldNoFiveEpipolarPlanes)
{
  Pair pair(BaVec3d<double>(-900.0, -1500.0, 1500.0), BaVec3d<double>(1000.0, -1300.0, 1600.0));
  pair.points.resize(4);
  BaVec3d<double> c1, a1, c2, a2;
  std::vector<BaPoint3d<double>> model;
  EXPECT_LE(pair.orient(c1, a1, c2, a2, model), Orientation::REL_HINSKEN_ANGLES_ERROR);
}

TEST(CompOrientationTools, SubsetGeneratorRepeatsTheSameSequenceFromZero)
{
  OrientationNS::SubsetRandom random;
  const unsigned int expected[] = {38, 7719, 21238, 2437, 8855, 11797, 8365, 32285};
  for (unsigned int value : expected)
    EXPECT_EQ(random.next(), value);
}

TEST(CompOrientationTools, WindowedSearchTriesTheKnownNumberOfTuples)
{
  struct Case
  {
    unsigned int n;
    unsigned int size;
    unsigned int trials;
  };
  for (const Case& c :
       {Case{7, 6, 7}, Case{8, 6, 79}, Case{9, 6, 478}, Case{5, 5, 1}, Case{6, 5, 6}, Case{7, 5, 46}, Case{8, 5, 212}})
  {
    unsigned int trials = 0;
    const auto end = OrientationNS::searchSubsets(c.n, c.size, true, [&](const std::vector<unsigned int>& tuple) {
      ++trials;
      EXPECT_EQ(tuple.size(), c.size);
      return false;
    });
    EXPECT_EQ(end, OrientationNS::SearchEnd::EXHAUSTED);
    EXPECT_EQ(trials, c.trials) << c.n << " " << c.size;
  }
}

TEST(CompOrientationTools, UnwindowedSearchLeavesOneOutThenDrawsDistinctIndices)
{
  std::vector<std::vector<unsigned int>> subsets;
  OrientationNS::searchSubsets(10, 6, false, [&](const std::vector<unsigned int>& subset) {
    subsets.push_back(subset);
    return false;
  });
  ASSERT_EQ(subsets.size(), 10u + 1000u);
  EXPECT_EQ(subsets[0], (std::vector<unsigned int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(subsets[9], (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // 38 % 10, 7719 % 10, 21238 % 10 (a repeat of 8, drawn again), 2437 % 10, 8855 % 10.
  EXPECT_EQ(std::vector<unsigned int>(subsets[10].begin(), subsets[10].begin() + 4),
            (std::vector<unsigned int>{8, 9, 7, 5}));
  for (std::size_t i = 10; i < subsets.size(); ++i)
    EXPECT_EQ(std::set<unsigned int>(subsets[i].begin(), subsets[i].end()).size(), 6u);
}

TEST(CompOrientationTools, SearchStopsAtTheFirstAcceptedSubsetOrAtAnAbort)
{
  unsigned int trials = 0;
  EXPECT_EQ(OrientationNS::searchSubsets(12, 5, false, [&](const std::vector<unsigned int>&) { return ++trials == 3; }),
            OrientationNS::SearchEnd::FOUND);
  EXPECT_EQ(trials, 3u);

  // An abort requested before the search is discarded; one during it ends it.
  Kyb::Progress::setAbortFlag(true);
  trials = 0;
  EXPECT_EQ(OrientationNS::searchSubsets(12, 5, false,
                                         [&](const std::vector<unsigned int>&) {
                                           if (++trials == 4)
                                             Kyb::Progress::setAbortFlag(true);
                                           return false;
                                         }),
            OrientationNS::SearchEnd::ABORTED);
  EXPECT_EQ(trials, 4u);
  Kyb::Progress::setAbortFlag(false);
}
