// Post-orientation of blocked images and the outlier decision.
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCalibration.h"
#include "cal_synthetic_block.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Error_t;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::ImageKey;
using Kyb::Cal::TestSupport::SyntheticBlock;
using Vec = BaVec3d<double>;
using IteratorSet = std::set<Calibration::ImagePointConstIterator>;

BlockOptions smallBlock()
{
  BlockOptions options;
  options.images = 8;
  options.points = 120;
  return options;
}

// Leaves the image to the post-orientation: blocked, unoriented and away
// from its true orientation.
void unorient(Image& image)
{
  image.setBlocked(true);
  image.setOriented(false);
  image.setPrjCenter(image.getPrjCenter() + Vec(30, -20, 10));
  image.setAngles(image.getAngles() + Vec(0.05, -0.03, 0.04));
}

void expectTrueOrientation(const SyntheticBlock& block, const ImageKey& key, const Image& image)
{
  const auto& truth = block.truth().image(key);
  EXPECT_LT((image.getPrjCenter() - truth.prjCenter).length(), 1.0);
  EXPECT_LT((image.getAngles() - truth.angles).length(), 1e-3);
  EXPECT_TRUE(image.isOriented());
  EXPECT_FALSE(image.getBlocked());
}

TEST(PostOrientation, OrientateImageFindsTheOrientationAndBlocksOnlyRejectedPoints)
{
  SyntheticBlock block(smallBlock());
  const ImageKey key{1, 3};
  Image& image = block.image(key);
  unorient(image);
  auto point = image.getPointBegin();
  point->second.blocked = true;
  const int wasBlocked = point->first;
  ++point;
  point->second.position = point->second.position + BaVec2d<double>(40, -30);
  const int displaced = point->first;

  double residual = -1.0;
  Error_t error = Kyb::Cal::ERROR_USER_ABORT;
  ASSERT_TRUE(block.calibration().orientateImage(&image, 1.0, residual, error));
  EXPECT_GE(residual, 0.0);
  EXPECT_LT(residual, 1.0);
  expectTrueOrientation(block, key, image);
  EXPECT_FALSE(image.getPoint(wasBlocked).blocked);
  EXPECT_TRUE(image.getPoint(displaced).blocked);
}

TEST(PostOrientation, OrientateImageReportsWhyItFailedAndLeavesTheImage)
{
  struct Case
  {
    const char* name;
    bool withObjectPoints;
    int pointIds;
    Error_t error;
  };
  const Case cases[] = {
      {"no object points", false, 0, Kyb::Cal::ERROR_NO_OBJECT_POINTS},
      {"no common points", true, 5000, Kyb::Cal::ERROR_NO_COMMON_POINTS},
      {"too few points for the resection", true, 1, Kyb::Cal::ERROR_RESECTION_FAILED},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    BlockOptions options = smallBlock();
    options.withObjectPoints = c.withObjectPoints;
    SyntheticBlock block(options);
    Calibration& calibration = block.calibration();
    auto* image = new Image(calibration.getCameraById(1));
    image->setBlocked(true);
    for (int id = c.pointIds; id < c.pointIds + 2; ++id)
      image->createPoint(id, ImagePoint(ImagePoint::CODED, BaVec2d<double>(100 * id, 50), BaVec2d<double>(1, 1), false,
                                        false, 3, 3, 0));
    const Vec centre(1, 2, 3);
    image->setPrjCenter(centre);
    double residual = 0.0;
    Error_t error = Kyb::Cal::ERROR_NONE;
    EXPECT_FALSE(calibration.orientateImage(image, 1.0, residual, error));
    EXPECT_EQ(c.error, error);
    EXPECT_EQ(centre, image->getPrjCenter());
    EXPECT_TRUE(image->getBlocked());
    EXPECT_FALSE(image->isOriented());
  }
}

TEST(PostOrientation, ImageOfAnotherCalibrationIsAProgrammingError)
{
  SyntheticBlock block(smallBlock());
  Calibration other(QStringLiteral("other.cal"));
  double residual = 0.0;
  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_DEATH(other.orientateImage(&block.image({1, 1}), 1.0, residual, error),
               "Internal program error: Image doesn't belong to this calibration");
}

TEST(PostOrientation, OrientsEveryBlockedUnorientedImageOfUnblockedCameras)
{
  SyntheticBlock block(smallBlock());
  for (unsigned int id : {2u, 5u, 7u})
    unorient(block.image({1, id}));
  Image& disabled = block.image({1, 4});
  unorient(disabled);
  disabled.setDisabled(true);
  EXPECT_EQ(3u, block.calibration().postOrientation(1.0, 0.0, 0.0, 0.0));
  for (unsigned int id : {2u, 5u, 7u})
    expectTrueOrientation(block, {1, id}, block.image({1, id}));
  EXPECT_FALSE(disabled.isOriented());

  EXPECT_EQ(0u, block.calibration().postOrientation(1.0, 0.0, 0.0, 0.0));
}

TEST(PostOrientation, CalibrationWithoutObjectPointsOrientsNothing)
{
  BlockOptions options = smallBlock();
  options.withObjectPoints = false;
  SyntheticBlock block(options);
  unorient(block.image({1, 2}));
  EXPECT_EQ(0u, block.calibration().postOrientation(1.0, 0.0, 0.0, 0.0));
}

// ---------------------------------------------------------------------------
// Outliers.

// One oriented image whose coded points 1 to 4 have residuals of length 1, 1,
// 1 and 5 (mean 2), and a second image that sees them without residual.
class OutlierTest : public ::testing::Test
{
protected:
  OutlierTest()
  {
    camera = new Camera(&calibration);
    image = new Image(camera);
    second = new Image(camera);
    for (Image* each : {image, second})
      each->setOriented(true);
    for (int id = 1; id <= 4; ++id)
    {
      for (Image* each : {image, second})
        each->createPoint(
            id, ImagePoint(ImagePoint::CODED, BaVec2d<double>(id, id), BaVec2d<double>(1, 1), false, false, 3, 3, 0));
      image->getPoint(id).deviation = BaVec2d<double>(0, id == 4 ? 5.0 : 1.0);
      calibration.createObjectPoint(Vec(id, 0, 0), false, id).setType(ObjectPoint::CODED_POINT);
    }
    for (int id = 1; id <= 4; ++id)
      second->getPoint(id).deviation = BaVec2d<double>(0, id == 4 ? 5.0 : 1.0);
  }

  std::set<int> ids(const IteratorSet& set) const
  {
    std::set<int> result;
    for (const auto& it : set)
      result.insert(it->first * (it.getImage() == image ? 1 : 10));
    return result;
  }

  Calibration calibration{QStringLiteral("outlier.cal")};
  Camera* camera;
  Image* image;
  Image* second;
  IteratorSet newOutliers, liftedOutliers;
};

TEST_F(OutlierTest, ResidualAboveTheLimitIsAnOutlierTheLimitItselfIsNot)
{
  // Mean 2: with factor 2 the limit is 4, with factor 2.5 exactly 5.
  image->getPoint(2).outlier = true;
  EXPECT_EQ(2u, calibration.computeOutlier(2.0, &newOutliers, &liftedOutliers, nullptr));
  EXPECT_EQ((std::set<int>{4, 40}), ids(newOutliers));
  EXPECT_EQ((std::set<int>{2}), ids(liftedOutliers));

  image->getPoint(4).outlier = true;
  EXPECT_EQ(0u, calibration.computeOutlier(2.5, &newOutliers, &liftedOutliers, nullptr));
  EXPECT_TRUE(newOutliers.empty());
  EXPECT_EQ((std::set<int>{2, 4}), ids(liftedOutliers));
}

TEST_F(OutlierTest, MarkedOutliersCountButAreNotNew)
{
  image->getPoint(4).outlier = true;
  EXPECT_EQ(2u, calibration.computeOutlier(2.0, &newOutliers, &liftedOutliers, nullptr));
  EXPECT_EQ((std::set<int>{40}), ids(newOutliers));
}

TEST_F(OutlierTest, BlockedUnidentifiedAndFeaturePointsAreNoCandidates)
{
  image->getPoint(4).blocked = true;
  second->getPoint(4).type = ImagePoint::ELLIPSE_FEATURE;
  image->createPoint(
      -3, ImagePoint(ImagePoint::UNCODED, BaVec2d<double>(9, 9), BaVec2d<double>(1, 1), false, false, 3, 3, 0));
  image->getPoint(-3).deviation = BaVec2d<double>(50, 0);
  EXPECT_EQ(0u, calibration.computeOutlier(2.0, &newOutliers, &liftedOutliers, nullptr));
}

TEST_F(OutlierTest, PointsLeftWithOneObservationAreRare)
{
  // Point 4 loses both observations to the decision, point 3 one of its two
  // to a blocked mark.
  second->getPoint(3).blocked = true;
  std::set<int> rare{99};
  calibration.computeOutlier(2.0, &newOutliers, &liftedOutliers, &rare);
  EXPECT_EQ((std::set<int>{3, 4}), rare);
}

TEST_F(OutlierTest, DeleteOutlierAppliesTheDecision)
{
  image->getPoint(1).outlier = true;
  EXPECT_EQ(2u, calibration.deleteOutlier(2.0, 0));
  EXPECT_FALSE(image->getPoint(1).outlier);
  EXPECT_TRUE(image->getPoint(4).outlier);
  EXPECT_TRUE(second->getPoint(4).outlier);
}
} // namespace
