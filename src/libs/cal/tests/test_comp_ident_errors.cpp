#include "KybCALIterator.h"
#include "KybPointIdentification.h"
#include "comp_ident_fixture.h"

#include <gtest/gtest.h>

namespace
{
using namespace CalIdentTest;
using Kyb::Cal::Adapter;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;

class ErrorIdentification : public IdentBlock
{
protected:
  ErrorIdentification()
  {
    left = addImage({-200, 0, 1000});
    right = addImage({200, 0, 1000});
  }

  // An uncoded object point observed by the given images.
  void addPoint(int id, const BaVec3d<double>& position, std::initializer_list<Image*> images)
  {
    for (Image* image : images)
      observe(*image, id, position, ImagePoint::UNCODED);
    calibration.createObjectPoint(position, false, id);
  }

  unsigned int identify(double joinDistance, double maxPixelDistance = 2.0)
  {
    return calibration.errorIdentificationThreshold(joinDistance, maxPixelDistance, -1, -1);
  }

  Image* left;
  Image* right;
};

TEST_F(ErrorIdentification, WithoutObjectPointsNothingChanges)
{
  observe(*left, 5, {0, 0, 0}, ImagePoint::UNCODED).blocked = true;
  EXPECT_EQ(identify(1.0), 0u);
  EXPECT_TRUE(left->getPoint(5).blocked);
  EXPECT_NE(calibration.getPointIdentification(), nullptr);
}

TEST_F(ErrorIdentification, BlockedPointNearOneProjectionTakesItsId)
{
  addPoint(7, {10, 20, 0}, {right});
  addPoint(5, {-150, -100, 0}, {right});
  ImagePoint& point = observe(*left, 5, {10, 20, 0}, ImagePoint::CODED, {0.5, -0.5});
  point.blocked = true;
  point.outlier = true;
  EXPECT_EQ(identify(0.0), 1u);
  ASSERT_TRUE(left->pointExists(7));
  EXPECT_FALSE(left->pointExists(5));
  EXPECT_FALSE(left->getPoint(7).blocked);
  EXPECT_FALSE(left->getPoint(7).outlier);
  EXPECT_EQ(left->getPoint(7).type, ImagePoint::UNCODED);
  EXPECT_TRUE(calibration.getLog().contains("changing point 5 to 7 in image 1 (1)"));
  EXPECT_TRUE(calibration.getObjectPoint(7).hasImage(left));
}

TEST_F(ErrorIdentification, BlockedPointOfItsOwnObjectPointIsAccepted)
{
  addPoint(7, {10, 20, 0}, {left, right});
  right->getPoint(7).outlier = true;
  EXPECT_EQ(identify(0.0), 1u);
  EXPECT_FALSE(right->getPoint(7).outlier);
  EXPECT_TRUE(calibration.getLog().contains("accepting point 7 from image 2 (1)"));
}

TEST_F(ErrorIdentification, AmbiguousOrDistantOrTakenCandidatesLeaveThePointAlone)
{
  struct Case
  {
    const char* name;
    BaVec2d<double> offset;
    bool secondPointNear;
    bool imageHoldsCandidate;
  };
  const Case cases[] = {{"two candidates", {0, 0}, true, false},
                        {"too far", {3, 0}, false, false},
                        {"image holds the candidate's id", {0, 0}, false, true}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Calibration& cal = calibration;
    cal.clearObjectPoints();
    for (Image* image : {left, right})
      while (image->numberOfPoints() > 0)
        image->deletePoint(image->getPointBegin()->first);
    addPoint(7, {10, 20, 0}, {right});
    if (c.secondPointNear)
      addPoint(8, {10.5, 20, 0}, {right});
    if (c.imageHoldsCandidate)
      observe(*left, 7, {-150, 100, 0}, ImagePoint::UNCODED);
    observe(*left, 5, {10, 20, 0}, ImagePoint::UNCODED, c.offset).blocked = true;
    EXPECT_EQ(identify(0.0), 0u);
    EXPECT_TRUE(left->getPoint(5).blocked);
  }
}

TEST_F(ErrorIdentification, PointBehindTheCameraClaimsNothing)
{
  // Its mirrored projection would land on the blocked point.
  const BaVec3d<double> behind{-200 - 30, -40, 3000};
  addPoint(7, behind, {});
  BaVec2d<double> mirrored;
  ASSERT_TRUE(left->getCamera()->computeImagePoint(left->getPrjCenter(), left->getAngles(), behind, mirrored));
  ImagePoint record(ImagePoint::UNCODED, mirrored, {1, 1}, true, false, 4.0f, 4.0f, 0.0f);
  left->createPoint(5, record);
  addPoint(6, {150, 150, 0}, {right});
  EXPECT_EQ(identify(0.0), 0u);
  EXPECT_TRUE(left->getPoint(5).blocked);
}

TEST_F(ErrorIdentification, DefaultJoinDistanceFollowsTheFirstCameraWidth)
{
  addPoint(1, {0, 0, 0}, {left});
  addPoint(2, {30, 40, 0}, {left});
  auto* work = new Kyb::Cal::PointIdentification(&calibration);
  EXPECT_DOUBLE_EQ(work->computeErrorIdentThreshold(-1, -1), 20.0 * 50.0 / (10.0 * 1000.0));
  camera->setImageSize(0, 1000);
  EXPECT_DOUBLE_EQ(work->computeErrorIdentThreshold(-1, -1), 20.0 * 50.0 / 30000.0);
}

TEST(ErrorIdentificationNoCamera, DefaultJoinDistanceWithoutCamera)
{
  Calibration calibration(QStringLiteral("none.cal"));
  calibration.createObjectPoint({0, 0, 0}, false, 1);
  calibration.createObjectPoint({0, 300, 400}, false, 2);
  Kyb::Cal::PointIdentification work(&calibration);
  EXPECT_DOUBLE_EQ(work.computeErrorIdentThreshold(-1, -1), 20.0 * 500.0 / 30000.0);
  Calibration empty(QStringLiteral("empty.cal"));
  Kyb::Cal::PointIdentification none(&empty);
  EXPECT_EQ(none.computeErrorIdentThreshold(-1, -1), 0.0);
}

TEST_F(ErrorIdentification, CloseObjectPointsAreJoinedEverywhere)
{
  addPoint(3, {0, 0, 0}, {left});
  addPoint(9, {0.2, 0, 0}, {right});
  addPoint(20, {100, 100, 0}, {left, right});
  // A blocked image keeps no stale id of the absorbed point.
  Image* blocked = addImage({0, 200, 1000});
  observe(*blocked, 9, {0.2, 0, 0}, ImagePoint::UNCODED);
  blocked->setBlocked(true);

  CoordSystem coordSystem;
  coordSystem.setType(CoordSystem::TYPE_321);
  CoordSystem321 cs321;
  cs321.entries[4].pointId = 9;
  coordSystem.setCoordinateSystem321(cs321);
  calibration.setCoordinateSystem(coordSystem);
  auto* bar = new ScaleBar(QStringLiteral("bar"), 9, 20, 100.0, 1.0, 0.0, 20.0);
  calibration.addScaleBar(bar);
  ObservPoint observation;
  calibration.createObservPoint(9, observation);
  auto* adapter = new Adapter(Adapter::POINTS_2, 20, 9, 30, {100, 100, 0}, {0.2, 0, 0}, {50, 50, 0}, 0.0);
  calibration.addAdapter(adapter);

  EXPECT_EQ(identify(0.5), 1u);
  EXPECT_FALSE(calibration.objectPointExists(9));
  EXPECT_TRUE(right->pointExists(3));
  EXPECT_TRUE(blocked->pointExists(3));
  EXPECT_FALSE(blocked->pointExists(9));
  EXPECT_EQ(calibration.getCoordinateSystem().getCoordinateSystem321().entries[4].pointId, 3);
  EXPECT_EQ(bar->getCoded1(), 3);
  EXPECT_TRUE(calibration.observPointExists(3));
  EXPECT_FALSE(calibration.observPointExists(9));
  EXPECT_EQ(adapter->pointIds[1], 3);
  EXPECT_TRUE(calibration.getLog().contains("joining object points 9 and 3"));
}

TEST_F(ErrorIdentification, PointsSharingAnImageAreNotJoined)
{
  addPoint(3, {0, 0, 0}, {left});
  addPoint(9, {0.2, 0, 0}, {left, right});
  EXPECT_EQ(identify(0.5), 0u);
  EXPECT_TRUE(calibration.objectPointExists(9));
  EXPECT_TRUE(calibration.getLog().contains("can't join object points 9 and 3 #renumberation of point 9 failed#"));
}

TEST_F(ErrorIdentification, GridlessJoiningLeavesReidentificationWorking)
{
  // A single object point, coincident points, and a join distance of 0: no
  // grid can be built, nothing is joined, and the blocked point is still taken.
  struct Case
  {
    const char* name;
    bool secondPoint;
    BaVec3d<double> second;
    double joinDistance;
  };
  const Case cases[] = {{"single point", false, {}, 1.0},
                        {"coincident points", true, {10, 10, 0}, 1.0},
                        {"join distance 0", true, {300, 300, 0}, 0.0}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Calibration cal(QStringLiteral("c.cal"));
    auto* cam = new Camera(&cal);
    cam->setImageSize(1000, 1000);
    Kyb::Cal::InternalOrientation io;
    io.c = 1000.0;
    cam->setOrientation(io);
    auto* image = new Image(cam, {0, 0, 1000}, {0, 0, 0}, false);
    observe(*image, 5, {10, 10, 0}, ImagePoint::UNCODED).blocked = true;
    cal.createObjectPoint({10, 10, 0}, false, 1);
    if (c.secondPoint)
      cal.createObjectPoint(c.second, false, 2);
    const bool ambiguous = c.secondPoint && c.second == BaVec3d<double>{10, 10, 0};
    EXPECT_EQ(cal.errorIdentificationThreshold(c.joinDistance, 2.0, -1, -1), ambiguous ? 0u : 1u);
    EXPECT_EQ(image->pointExists(1), !ambiguous);
    EXPECT_EQ(cal.numberOfObjectPoints(), c.secondPoint ? 2u : 1u);
  }
}

TEST_F(ErrorIdentification, SmallerMaximumJoinDistanceWins)
{
  addPoint(3, {0, 0, 0}, {left});
  addPoint(9, {0.5, 0, 0}, {right});
  addPoint(20, {250, 300, 0}, {left, right});
  // The computed distance (20 * 390.5 / 10000 = 0.78) would join 3 and 9.
  EXPECT_EQ(calibration.errorIdentificationMaxTH(0.4, 2.0, -1, -1), 0u);
  EXPECT_TRUE(calibration.objectPointExists(9));
  EXPECT_EQ(calibration.errorIdentification(2.0, -1, -1), 1u);
  EXPECT_FALSE(calibration.objectPointExists(9));
}
} // namespace
