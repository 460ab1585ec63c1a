#include "math_transformation.h"
#include "trafo_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using Kyb::Transformation;
using namespace TrafoTest;
using Point = Kyb::BaPoint3d<double>;

namespace
{
const std::vector<Point> cloud{{0, 0, 0, 1}, {10, 1, 2, 2}, {3, 8, -1, 3}, {-2, 4, 6, 4}, {5, -3, 4, 5}};

std::vector<Point> image(const Transformation& t, const std::vector<Point>& points)
{
  std::vector<Point> result;
  for (const Point& p : points)
    result.push_back(t.transformPoint(p));
  return result;
}

void expectSameMapping(const Transformation& expected, const Transformation& actual, double tolerance)
{
  for (const Vec& p : {Vec(0, 0, 0), Vec(100, 0, 0), Vec(0, -50, 20), Vec(3, 4, 5)})
    expectVecNear(expected.transformPoint(p), actual.transformPoint(p), tolerance);
}

TEST(PointSetFit, IdenticalSetsGiveTheIdentity)
{
  Transformation t(Vec(5, 5, 5), Vec(1, 1, 1), 3.0);
  EXPECT_NEAR(0.0, t.computeTransformation(cloud, cloud, true), 1e-12);
  expectSameMapping(Transformation::identity(), t, 1e-9);
  EXPECT_NEAR(1.0, t.getScale(), 1e-12);
}

TEST(PointSetFit, RecoversRotationTranslationAndScale)
{
  const Transformation motion(Vec(12, -4, 7), Vec(0.4, -1.2, 2.6), 2.0);
  const std::vector<Point> target = image(motion, cloud);
  Transformation t;
  EXPECT_NEAR(0.0, t.computeTransformation(cloud, target, true), 1e-9);
  EXPECT_NEAR(2.0, t.getScale(), 1e-12);
  expectSameMapping(motion, t, 1e-8);

  Transformation rigid;
  const double misfit = rigid.computeTransformationNoId(cloud, target, false);
  EXPECT_GT(misfit, 1.0);
  EXPECT_NEAR(1.0, rigid.getScale(), 0.0);
}

TEST(PointSetFit, FixedScaleIsKeptAndIgnoredWhenEstimating)
{
  const Transformation rigid(Vec(1, 2, 3), Vec(0.3, 0.2, -0.1), 1.0);
  std::vector<Point> scaled = image(Transformation(Vec(1, 2, 3), Vec(0.3, 0.2, -0.1), 1.5), cloud);
  Transformation t;
  EXPECT_NEAR(0.0, t.computeTransformation(cloud, scaled, false, 1.5), 1e-9);
  EXPECT_EQ(1.5, t.getScale());

  std::vector<Point> doubled = image(Transformation(Vec(1, 2, 3), Vec(0.3, 0.2, -0.1), 2.0), cloud);
  EXPECT_NEAR(0.0, t.computeTransformation(cloud, doubled, true, 1.5), 1e-9);
  EXPECT_NEAR(2.0, t.getScale(), 1e-12);
}

TEST(PointSetFit, TooFewPointsFailAndKeepTheTransformation)
{
  const Transformation before(Vec(1, 2, 3), Vec(0.1, 0.2, 0.3), 1.0);
  Transformation t = before;
  const std::vector<Point> two(cloud.begin(), cloud.begin() + 2);
  EXPECT_EQ(-1.0, t.computeTransformationNoId(two, two, false));
  EXPECT_EQ(-1.0, t.computeTransformation(two, two, true));
  expectSameMapping(before, t, 0.0);
}

TEST(PointSetFit, ByIndexIgnoresOrderUnindexedAndUnpairedPoints)
{
  const Transformation motion(Vec(-3, 9, 1), Vec(1.0, 0.5, -0.7), 1.0);
  std::vector<Point> target = image(motion, cloud);
  std::reverse(target.begin(), target.end());
  target.push_back(Point(1000, 1000, 1000, 99));        // no partner
  target.push_back(Point(-500, 0, 0, Point::NO_INDEX)); // no index
  std::vector<Point> source = cloud;
  source.push_back(Point(700, 0, 0, Point::NO_INDEX));
  Transformation t;
  EXPECT_NEAR(0.0, t.computeTransformation(source, target, false), 1e-9);
  expectSameMapping(motion, t, 1e-8);
}

TEST(PointSetFit, RepeatedIndexMakingTooManyPairsFails)
{
  const std::vector<Point> source(cloud.begin(), cloud.begin() + 3);
  std::vector<Point> target = source;
  target.push_back(source[2]);
  Transformation t;
  EXPECT_EQ(-1.0, t.computeTransformation(source, target, false));

  // A repetition within the counts pairs the point twice.
  std::vector<Point> four(cloud.begin(), cloud.begin() + 4);
  std::vector<Point> twice(four.begin(), four.begin() + 3);
  twice.push_back(four[2]);
  EXPECT_NEAR(0.0, t.computeTransformation(four, twice, false), 1e-9);
}

TEST(PointSetFit, ZeroWeightRemovesACoordinateFromFitAndQuality)
{
  const Transformation motion(Vec(4, 4, -4), Vec(-0.2, 0.9, 0.1), 1.0);
  std::vector<Point> target = image(motion, cloud);
  target[3].x += 25.0; // a gross error in one coordinate
  std::vector<Point> weights{{1, 1, 1, 1}, {0, 1, 1, 4}};
  weights[1].index = cloud[3].index;
  Transformation t;
  EXPECT_NEAR(0.0, t.computeWeightedTransformation(cloud, target, weights, false), 1e-9);
  expectSameMapping(motion, t, 1e-8);
}

TEST(PointSetFit, QualityIsTheMeanPointDistance)
{
  const Transformation motion(Vec(1, -1, 2), Vec(0.6, 0.1, -1.3), 1.0);
  std::vector<Point> target = image(motion, cloud);
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (Point& p : target)
    p.x += noise(random), p.y += noise(random), p.z += noise(random);
  Transformation t;
  const double quality = t.computeTransformationNoId(cloud, target, false);
  ASSERT_GT(quality, 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < cloud.size(); ++i)
    sum += distance(t.transformPoint(Vec(cloud[i])), Vec(target[i]));
  EXPECT_NEAR(sum / double(cloud.size()), quality, 1e-12);
  for (const Point& p : cloud)
    expectVecNear(motion.transformPoint(Vec(p)), t.transformPoint(Vec(p)), 0.2);
}

TEST(PointSetFit, UnequalListsAreAProgramError)
{
  Transformation t;
  const std::vector<Point> four(cloud.begin(), cloud.begin() + 4);
  EXPECT_DEATH(t.computeTransformationNoId(cloud, four, false), "Internal program error: Ungleiche Punktemengen");
}
} // namespace
