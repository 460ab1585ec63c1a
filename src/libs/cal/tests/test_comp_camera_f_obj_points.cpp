#include "cal_ray_fixture.h"

using namespace CalPointsTest;

namespace
{
// A feature camera with three images around the origin, 1000 away and about
// 35 degrees apart, and a normal camera with one image.
class FeaturePoints : public RayFixture
{
protected:
  FeaturePoints()
  {
    const BaVec3d<double> centres[3] = {{0, 0, 1000}, {600, 0, 800}, {0, 600, 800}};
    for (int i = 0; i < 3; ++i)
      images[i] = addImage(feature, centres[i]);
    normalImage = addImage(normal, {-600, 0, 800});
  }

  static void observe(Image* image, int id, const BaVec3d<double>& position,
                      ImagePoint::Type_t type = ImagePoint::ELLIPSE_FEATURE)
  {
    RayFixture::observe(image, id, position, type);
  }

  void observeInAll(int id, const BaVec3d<double>& position, ImagePoint::Type_t type = ImagePoint::ELLIPSE_FEATURE)
  {
    for (Image* image : images)
      observe(image, id, position, type);
  }

  Camera* feature = addCamera(true);
  Camera* normal = addCamera(false);
  Image* images[3];
  Image* normalImage;
};
} // namespace

TEST_F(FeaturePoints, IntersectsEveryFeatureIdSeenOftenEnough)
{
  observeInAll(10, {10, 20, 30});
  observeInAll(11, {-50, 40, 0}, ImagePoint::LINE_FEATURE);
  observe(images[0], 12, {0, 0, 0});
  observe(images[1], 12, {0, 0, 0});
  observe(images[0], 13, {5, 5, 5});

  EXPECT_EQ(feature->computeFeatureObjectPoints(2, true, 0.5, 0.7), 3u);

  const ObjectPoint& ellipse = calibration.getObjectPoint(10);
  EXPECT_LT((ellipse.position - BaVec3d<double>(10, 20, 30)).length(), 1e-6);
  EXPECT_EQ(ellipse.getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_EQ(ellipse.getThickness(), 0.5);
  EXPECT_EQ(ellipse.getImages().size(), 3u);
  const ObjectPoint& line = calibration.getObjectPoint(11);
  EXPECT_EQ(line.getType(), ObjectPoint::LINE_FEATURE_POINT);
  EXPECT_EQ(line.getThickness(), 0.7);
  EXPECT_TRUE(calibration.objectPointExists(12));
  EXPECT_FALSE(calibration.objectPointExists(13));
  for (Image* image : images)
    EXPECT_LT(image->getPoint(10).deviation.length(), 1e-6);
}

TEST_F(FeaturePoints, UnusableMeasurementsGiveNoRay)
{
  const BaVec3d<double> position(10, 20, 30);
  observeInAll(10, position);
  observeInAll(11, position);
  observeInAll(-4, position);
  observe(images[0], 12, position, ImagePoint::CODED);
  observe(images[1], 12, position, ImagePoint::CODED);
  images[1]->getPoint(10).blocked = true;
  images[2]->getPoint(10).featurePassPoint = true;

  EXPECT_EQ(feature->computeFeatureObjectPoints(2, false, 0.0, 0.0), 1u);
  EXPECT_FALSE(calibration.objectPointExists(10));
  EXPECT_TRUE(calibration.objectPointExists(11));
  EXPECT_FALSE(calibration.objectPointExists(-4));
  // Marks without an object point become unidentified; features stay as they are.
  EXPECT_EQ(images[0]->getPoint(12).type, ImagePoint::UNCODED_UNIDENTIFIED);
  EXPECT_EQ(images[0]->getPoint(10).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(FeaturePoints, RaysWithinSevenDegreesFailTheAngleCheck)
{
  // Seen from the first and a nearby fourth image only.
  Image* close = addImage(feature, {100, 0, 1000});
  observe(images[0], 10, {0, 0, 0});
  observe(close, 10, {0, 0, 0});
  EXPECT_EQ(feature->computeFeatureObjectPoints(2, true, 0.0, 0.0), 0u);
  EXPECT_FALSE(calibration.objectPointExists(10));
  EXPECT_EQ(feature->computeFeatureObjectPoints(2, false, 0.0, 0.0), 1u);
}

TEST_F(FeaturePoints, TooFewImagesChangeNothing)
{
  observeInAll(10, {0, 0, 0});
  observe(images[0], 12, {0, 0, 0}, ImagePoint::CODED);
  EXPECT_EQ(feature->computeFeatureObjectPoints(4, false, 0.0, 0.0), 0u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
  EXPECT_EQ(images[0]->getPoint(12).type, ImagePoint::CODED);
}

TEST_F(FeaturePoints, OwnGrayMatchingPointKeepsItsDeviation)
{
  observeInAll(10, {10, 20, 30}, ImagePoint::MATCHING_FEATURE);
  images[2]->getPoint(10).type = ImagePoint::PIXEL_FEATURE;
  ObjectPoint& stored = calibration.createObjectPoint(objectPoint(ObjectPoint::GRAY_MATCHING_POINT, {0, 0, 0}), 10);
  stored.deviation = BaVec3d<double>(1, 2, 3);
  stored.setThickness(9.0);

  EXPECT_EQ(feature->computeFeatureObjectPoints(3, false, 0.5, 0.7), 1u);
  const ObjectPoint& point = calibration.getObjectPoint(10);
  EXPECT_LT((point.position - BaVec3d<double>(10, 20, 30)).length(), 1e-6);
  EXPECT_EQ(point.deviation, BaVec3d<double>(1, 2, 3));
  // The type follows the last image; the thickness stays.
  EXPECT_EQ(point.getType(), ObjectPoint::PIXEL_FEATURE_POINT);
  EXPECT_EQ(point.getThickness(), 9.0);
}

// A passpoint or a point that another camera observes keeps its position; the
// intersection becomes a new point under the camera's next free id.
TEST_F(FeaturePoints, SharedPointsStayAndTheIntersectionGetsAFreeId)
{
  const BaVec3d<double> stored(0, 0, 0);
  observeInAll(10, {10, 20, 30});
  observeInAll(20, {-10, 5, 0});
  observe(normalImage, 10, {10, 20, 30}, ImagePoint::ELLIPSE_FEATURE);
  calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT, stored), 10);
  calibration.createObjectPoint(objectPoint(ObjectPoint::PASS_POINT, stored), 20);
  // Taken only in a blocked image, so not free either.
  normalImage->setBlocked(true);
  normalImage->createPoint(21, imagePoint(ImagePoint::CODED));

  EXPECT_EQ(feature->computeFeatureObjectPoints(3, false, 0.5, 0.7), 2u);
  EXPECT_EQ(calibration.getObjectPoint(10).position, stored);
  EXPECT_EQ(calibration.getObjectPoint(20).position, stored);
  EXPECT_EQ(calibration.getObjectPoint(20).getType(), ObjectPoint::PASS_POINT);
  ASSERT_TRUE(calibration.objectPointExists(22));
  ASSERT_TRUE(calibration.objectPointExists(23));
  EXPECT_LT((calibration.getObjectPoint(22).position - BaVec3d<double>(10, 20, 30)).length(), 1e-6);
  EXPECT_EQ(calibration.getObjectPoint(22).getThickness(), 0.5);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 4u);
}

TEST_F(FeaturePoints, NextFreeIdStartsAtTheCamerasLargestId)
{
  images[0]->createPoint(-7, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED));
  EXPECT_EQ(feature->getNextFreeId(), 0);
  images[1]->createPoint(5, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  images[2]->setBlocked(true);
  images[2]->createPoint(3, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 6);
  normalImage->createPoint(7, imagePoint(ImagePoint::CODED));
  normalImage->createPoint(100, imagePoint(ImagePoint::CODED));
  EXPECT_EQ(feature->getNextFreeId(), 8);
}

TEST_F(FeaturePoints, OnlyForFeatureCameras)
{
  EXPECT_DEATH(normal->computeFeatureObjectPoints(2, false, 0.0, 0.0),
               "Internal program error: only for feature cameras");
}
