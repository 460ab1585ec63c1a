#include "cal_synthetic_block.h"

#include "KybCALImage.h"
#include "math_transformation.h"

#include <gtest/gtest.h>

#include <cmath>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Transformation;
using Kyb::Cal::Calibration;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using namespace Kyb::Cal::TestSupport;

TEST(CalSyntheticBlock, ImagesLookAtTheBoxCentre)
{
  const BaVec3d<double> centre{500.0, 500.0, 150.0};
  for (const double roll : {0.0, 1.0, 3.0})
  {
    const BaVec3d<double> position{1200.0, -300.0, 1500.0};
    const Transformation exterior(position, lookAtAngles(position, centre, roll), 1.0);
    BaVec3d<double> axis = exterior.rotateVector(centre - position);
    axis.setLength(1.0);
    EXPECT_NEAR(axis.x, 0.0, 1e-12);
    EXPECT_NEAR(axis.y, 0.0, 1e-12);
    EXPECT_NEAR(axis.z, -1.0, 1e-12);
  }
}

TEST(CalSyntheticBlock, MeasurementsAreTheTrueProjectionsPlusNoise)
{
  BlockOptions options;
  options.images = 12;
  options.points = 200;
  options.cameras = 2;
  SyntheticBlock block(options);
  Calibration& calibration = block.calibration();
  EXPECT_EQ(calibration.numberOfCameras(), 2u);
  EXPECT_EQ(block.truth().images.size(), 12u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 200u);

  double sum = 0.0;
  unsigned int count = 0;
  for (const ImageTruth& truth : block.truth().images)
  {
    const Image& image = block.image(truth.key);
    EXPECT_TRUE(image.isOriented());
    EXPECT_GT(image.numberOfPoints(), 30u);
    for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    {
      BaVec2d<double> projected;
      ASSERT_TRUE(image.computeImagePoint(block.truth().points.at(it->first), projected));
      const BaVec2d<double> residual = it->second.position - projected;
      EXPECT_LT(residual.length(), 0.25);
      sum += residual.lengthSquared();
      ++count;
      EXPECT_GT(it->second.bigRadius, 5.0f);
      EXPECT_LE(it->second.smallRadius, it->second.bigRadius);
    }
  }
  // Two noisy coordinates of sigma 0.03 each.
  EXPECT_NEAR(std::sqrt(sum / count), 0.03 * std::sqrt(2.0), 0.005);
  // Every point is seen several times.
  for (const auto& [id, point] : calibration.getObjectPointContainer())
    EXPECT_GE(point.getImages().size(), 2u) << id;
}

TEST(CalSyntheticBlock, SameSeedSameBlockOtherSeedOtherBlock)
{
  BlockOptions options;
  options.points = 60;
  options.grossErrorFraction = 0.1;
  options.perturbStartValues = true;
  SyntheticBlock a(options), b(options);
  options.seed = 2;
  SyntheticBlock c(options);
  const Image& imageA = a.image({1, 3});
  const Image& imageB = b.image({1, 3});
  ASSERT_EQ(imageA.numberOfPoints(), imageB.numberOfPoints());
  for (auto it = imageA.getPointBegin(); it != imageA.getPointEnd(); ++it)
    EXPECT_EQ(it->second.position, imageB.getPoint(it->first).position);
  EXPECT_EQ(imageA.getPrjCenter(), imageB.getPrjCenter());
  EXPECT_EQ(a.truth().grossErrors, b.truth().grossErrors);
  EXPECT_NE(a.truth().points.at(1), c.truth().points.at(1));
}

TEST(CalSyntheticBlock, GrossErrorsAreDisplacedFiveToTwentyPixels)
{
  BlockOptions options;
  options.points = 150;
  options.grossErrorFraction = 0.1;
  SyntheticBlock block(options);
  const auto& errors = block.truth().grossErrors;
  ASSERT_FALSE(errors.empty());
  std::size_t observations = block.truth().pixels.size();
  EXPECT_NEAR(double(errors.size()) / observations, 0.1, 0.04);
  for (const auto& [key, id] : errors)
  {
    const double offset = (block.image(key).getPoint(id).position - block.truth().pixels.at({key, id})).length();
    EXPECT_GT(offset, 4.8);
    EXPECT_LT(offset, 20.2);
  }
}

TEST(CalSyntheticBlock, PerturbedStartValuesStayNearTheTruth)
{
  BlockOptions options;
  options.points = 80;
  options.perturbStartValues = true;
  options.perturbInteriorOrientation = true;
  SyntheticBlock block(options);
  EXPECT_GT(block.maxPointError(), 0.5);
  EXPECT_LT(block.maxPointError(), 12.0);
  for (const ImageTruth& truth : block.truth().images)
  {
    const Image& image = block.image(truth.key);
    EXPECT_LT((image.getPrjCenter() - truth.prjCenter).length(), 60.0);
    EXPECT_GT((image.getPrjCenter() - truth.prjCenter).length(), 0.0);
  }
  const auto& io = block.calibration().getCameraById(1)->getOrientation();
  EXPECT_EQ(io.c, 3500.0);
  EXPECT_EQ(io.a1, 0.0);

  SyntheticBlock exact{BlockOptions()};
  EXPECT_EQ(exact.maxPointError(), 0.0);
}

TEST(CalSyntheticBlock, DatumAndScaleBarsUseTrueValues)
{
  BlockOptions options;
  options.datum321 = true;
  SyntheticBlock block(options);
  const Calibration& calibration = block.calibration();
  const CoordSystem& system = calibration.getCoordinateSystem();
  ASSERT_EQ(system.getType(), CoordSystem::TYPE_321);
  const auto& cs = system.getCoordinateSystem321();
  for (unsigned int i = 0; i < Kyb::Cal::CoordSystem321::NUMBER_OF_ENTRIES; ++i)
  {
    const BaVec3d<double>& p = block.truth().points.at(cs.entries[i].pointId);
    EXPECT_EQ(cs.entries[i].nominal, i < 3 ? p.z : i < 5 ? p.y : p.x);
  }
  ASSERT_EQ(calibration.numberOfScaleBars(), 2u);
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
  {
    EXPECT_FALSE((*it)->isBlocked());
    const double length =
        (block.truth().points.at((*it)->getCoded1()) - block.truth().points.at((*it)->getCoded2())).length();
    EXPECT_DOUBLE_EQ((*it)->getValue(), length);
    EXPECT_GT(length, 500.0);
  }
}

TEST(CalSyntheticBlock, UncodedMarksCarryNegativeIdsAndKnownTruth)
{
  BlockOptions options;
  options.points = 40;
  options.uncodedPoints = 30;
  SyntheticBlock block(options);
  EXPECT_EQ(block.calibration().numberOfObjectPoints(), 40u);
  ASSERT_FALSE(block.truth().uncodedIds.empty());
  for (const auto& [observation, trueId] : block.truth().uncodedIds)
  {
    const auto& [key, id] = observation;
    EXPECT_LT(id, 0);
    const ImagePoint& point = block.image(key).getPoint(id);
    EXPECT_EQ(point.type, ImagePoint::UNCODED_UNIDENTIFIED);
    BaVec2d<double> projected;
    ASSERT_TRUE(block.image(key).computeImagePoint(block.truth().points.at(trueId), projected));
    EXPECT_LT((projected - point.position).length(), 0.25);
  }
}
