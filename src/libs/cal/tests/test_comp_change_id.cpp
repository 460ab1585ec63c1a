#include "cal_points_fixture.h"

using namespace CalPointsTest;
using Kyb::Cal::Adapter;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::ScaleBar;

namespace
{
// Three oriented images of one camera and one of a second camera.
class CommonPoints : public ::testing::Test
{
protected:
  CommonPoints()
  {
    Camera* first = new Camera(&calibration);
    second = new Camera(&calibration);
    for (Image*& image : images)
    {
      image = new Image(first);
      image->setOriented(true);
    }
    other = new Image(second);
    other->setOriented(true);
  }

  void addCoded(Image* image, std::initializer_list<int> ids)
  {
    for (int id : ids)
      image->createPoint(id, imagePoint(ImagePoint::CODED));
  }

  Calibration calibration{QStringLiteral("common.cal")};
  Camera* second;
  Image* images[3];
  Image* other;
};
} // namespace

TEST_F(CommonPoints, CountsCodedUnblockedPointsOfEveryUsablePair)
{
  addCoded(images[0], {1, 2, 3, 4});
  addCoded(images[1], {2, 3, 4, 9});
  addCoded(images[2], {7});
  addCoded(other, {1, 3});
  images[1]->getPoint(4).blocked = true;
  images[0]->createPoint(5, imagePoint(ImagePoint::UNCODED));
  images[1]->createPoint(5, imagePoint(ImagePoint::UNCODED));

  calibration.computeCommonPoints();

  EXPECT_EQ(images[0]->getCommonPoints(images[1]), 2u);
  EXPECT_EQ(images[1]->getCommonPoints(images[0]), 2u);
  EXPECT_EQ(images[0]->getCommonPoints(other), 2u);
  EXPECT_EQ(images[1]->getCommonPoints(other), 1u);
  EXPECT_EQ(images[0]->getCommonPoints(images[2]), 0u);
}

TEST_F(CommonPoints, UnusableImagesKeepTheirOldCounts)
{
  addCoded(images[0], {1, 2});
  addCoded(images[1], {1, 2});
  addCoded(images[2], {1, 2});
  images[1]->setCommonPoints(images[2], 17);
  images[2]->setDisabled(true);

  calibration.computeCommonPoints();
  EXPECT_EQ(images[0]->getCommonPoints(images[1]), 2u);
  EXPECT_EQ(images[0]->getCommonPoints(images[2]), 0u);
  EXPECT_EQ(images[1]->getCommonPoints(images[2]), 17u);

  images[2]->setDisabled(false);
  second->setBlocked(true);
  images[0]->setCommonPoints(other, 5);
  calibration.freeCommonPoints();
  EXPECT_EQ(images[0]->getCommonPoints(images[1]), 0u);
  EXPECT_EQ(images[1]->getCommonPoints(images[2]), 0u);
}

TEST_F(CommonPoints, IdExistsGloballyOnlyInUsableOrientedImagesOrAsObjectPoint)
{
  addCoded(images[0], {1});
  addCoded(images[1], {2});
  addCoded(images[2], {3});
  images[1]->setBlocked(true);
  images[2]->setOriented(false);
  images[0]->createPoint(-1, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED));
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 40);

  EXPECT_TRUE(calibration.idExistsGlobally(1));
  EXPECT_FALSE(calibration.idExistsGlobally(2));
  EXPECT_FALSE(calibration.idExistsGlobally(3));
  EXPECT_FALSE(calibration.idExistsGlobally(static_cast<unsigned int>(-1)));
  EXPECT_TRUE(calibration.idExistsGlobally(40));
  EXPECT_FALSE(calibration.idExistsGlobally(41));

  EXPECT_TRUE(calibration.idUsedAnywhere(2));
  EXPECT_TRUE(calibration.idUsedAnywhere(3));
  EXPECT_TRUE(calibration.idUsedAnywhere(-1));
  EXPECT_FALSE(calibration.idUsedAnywhere(41));
}

TEST_F(CommonPoints, ChangeIdRenamesEveryReference)
{
  addCoded(images[0], {5});
  addCoded(images[1], {5});
  addCoded(other, {5});
  images[1]->setBlocked(true);
  second->setBlocked(true);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {1, 2, 3}), 5);
  calibration.createEstimatedObjectPoint(5, BaVec3d<double>(4, 5, 6));

  Adapter* adapter = new Adapter(Adapter::POINTS_2, 5, 6, 5, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.0);
  Adapter* excluded = new Adapter(Adapter::POINTS_2, 5, 6, 7, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.0);
  excluded->first = true;
  calibration.addAdapter(adapter);
  calibration.addAdapter(excluded);

  CoordSystem cs;
  cs.createPoint(5, {1, 1, 1}, {1, 1, 1});
  CoordSystem321 cs321;
  cs321.entries[3].pointId = 5;
  cs.setCoordinateSystem321(cs321);
  calibration.setCoordinateSystem(cs);

  ScaleBar* coded = new ScaleBar(QStringLiteral("coded"), 5, 6, 100.0, 1.0, 0.0, 20.0);
  coded->setBlocked(false);
  ScaleBar* uncoded = new ScaleBar(QStringLiteral("uncoded"), 8, 9, 10.0, 40.0, 3, 0.0, 20.0);
  uncoded->setBlocked(false);
  uncoded->setId(1, 5);
  ScaleBar* blocked = new ScaleBar(QStringLiteral("blocked"), 6, 5, 100.0, 1.0, 0.0, 20.0);
  blocked->setBlocked(true);
  calibration.addScaleBar(coded);
  calibration.addScaleBar(uncoded);
  calibration.addScaleBar(blocked);

  calibration.changeIdGlobally(5, 50);

  EXPECT_FALSE(calibration.objectPointExists(5));
  ASSERT_TRUE(calibration.objectPointExists(50));
  EXPECT_EQ(calibration.getObjectPoint(50).position, BaVec3d<double>(1, 2, 3));
  for (Image* image : {images[0], images[1], other})
  {
    EXPECT_FALSE(image->pointExists(5));
    EXPECT_TRUE(image->pointExists(50));
    expectDenseIndex(*image);
  }
  EXPECT_TRUE(calibration.getObjectPoint(50).hasImage(images[0]));
  EXPECT_TRUE(calibration.getObjectPoint(50).hasImage(images[1]));

  EXPECT_EQ(adapter->pointIds[0], 50);
  EXPECT_EQ(adapter->resultId, 50);
  EXPECT_EQ(excluded->pointIds[0], 5);

  EXPECT_FALSE(calibration.estimatedObjectPointExists(5));
  EXPECT_EQ(calibration.getEstimatedObjectPoint(50), BaVec3d<double>(4, 5, 6));

  const CoordSystem& renamed = calibration.getCoordinateSystem();
  EXPECT_FALSE(renamed.pointExists(5));
  EXPECT_EQ(renamed.getPoint(50).nominal, BaVec3d<double>(1, 1, 1));
  EXPECT_EQ(renamed.getCoordinateSystem321().entries[3].pointId, 50);

  EXPECT_EQ(coded->getCoded1(), 50);
  EXPECT_EQ(coded->getCoded2(), 6);
  EXPECT_EQ(uncoded->getId(1), 50);
  EXPECT_EQ(blocked->getCoded2(), 5);
}

TEST_F(CommonPoints, ChangeIdKeepsObservationPointsAndReplacesAnEstimatedTarget)
{
  addCoded(images[0], {5});
  calibration.createObservPoint(5, Kyb::Cal::ObservPoint());
  calibration.createEstimatedObjectPoint(5, BaVec3d<double>(1, 1, 1));
  calibration.createEstimatedObjectPoint(6, BaVec3d<double>(2, 2, 2));

  calibration.changeIdGlobally(5, 6);

  EXPECT_TRUE(calibration.observPointExists(5));
  EXPECT_FALSE(calibration.observPointExists(6));
  EXPECT_EQ(calibration.getEstimatedObjectPoint(6), BaVec3d<double>(1, 1, 1));
  EXPECT_EQ(calibration.numberOfEstimatedObjectPoints(), 1u);
  EXPECT_TRUE(images[0]->pointExists(6));
}

TEST_F(CommonPoints, ChangeIdToAnIdInUseIsAProgrammingError)
{
  addCoded(images[0], {5});
  addCoded(images[1], {6});
  images[1]->setBlocked(true);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 7);
  // Held only by a blocked image: renaming there would collide.
  EXPECT_DEATH(calibration.changeIdGlobally(5, 6), "Internal program error: the new id does already exist.");
  EXPECT_DEATH(calibration.changeIdGlobally(5, 7), "Internal program error: the new id does already exist.");
}
