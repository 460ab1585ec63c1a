#include "cal_ray_fixture.h"

using namespace CalPointsTest;

namespace
{
// One oriented image 1000 above the origin: one pixel is about one unit.
class PointAssignment : public RayFixture
{
protected:
  void addObjectPoint(int id, const BaVec3d<double>& position, bool featureFixed = false)
  {
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, position), id).setFeatureFixed(featureFixed);
  }

  // An unidentified mark where the position projects, moved by an offset.
  int addMark(Image* in, const BaVec3d<double>& position, const BaVec2d<double>& offset = {0, 0},
              ImagePoint::Type_t type = ImagePoint::UNCODED_UNIDENTIFIED)
  {
    BaVec2d<double> pixel;
    EXPECT_TRUE(in->computeImagePoint(position, pixel));
    pixel += offset;
    return in->createPoint(imagePoint(type, pixel.x, pixel.y))->first;
  }

  Camera* camera = addCamera(false);
  Image* image = addImage(camera, {0, 0, 1000});
};
} // namespace

TEST_F(PointAssignment, ObjectPointsClaimTheNearestMarkWithinTheDistance)
{
  addObjectPoint(10, {0, 0, 0});
  addObjectPoint(11, {100, 50, 0});
  addObjectPoint(12, {-150, 100, 0});
  addMark(image, {0, 0, 0}, {1.0, 0.5});
  addMark(image, {0, 0, 0}, {2.5, 0});
  addMark(image, {100, 50, 0}, {0, -2});
  addMark(image, {-150, 100, 0}, {4, 0});
  image->createPoint(20, imagePoint(ImagePoint::UNCODED, 700, 300));

  image->resectAllObjectPoints(3.0);

  ASSERT_TRUE(image->pointExists(10));
  EXPECT_EQ(image->getPoint(10).type, ImagePoint::UNCODED);
  EXPECT_TRUE(calibration.getObjectPoint(10).hasImage(image));
  EXPECT_TRUE(image->pointExists(11));
  EXPECT_FALSE(image->pointExists(12));
  // A previously identified mark is unidentified first and, far from every
  // projection, stays so.
  EXPECT_FALSE(image->pointExists(20));
  unsigned int unidentified = 0;
  for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
    if (it->first < 0)
    {
      EXPECT_EQ(it->second.type, ImagePoint::UNCODED_UNIDENTIFIED);
      ++unidentified;
    }
  EXPECT_EQ(unidentified, 3u);
  expectDenseIndex(*image);
}

TEST_F(PointAssignment, AMarkClaimedTwiceStaysUnidentified)
{
  addObjectPoint(10, {0, 0, 0});
  addObjectPoint(11, {2, 0, 0});
  addMark(image, {1, 0, 0});
  image->resectAllObjectPoints(3.0);
  EXPECT_FALSE(image->pointExists(10));
  EXPECT_FALSE(image->pointExists(11));
  EXPECT_FALSE(calibration.getObjectPoint(10).hasImage(image));
  ASSERT_EQ(image->numberOfPoints(), 1u);
  EXPECT_EQ(image->getPointBegin()->second.type, ImagePoint::UNCODED_UNIDENTIFIED);
}

TEST_F(PointAssignment, APointTheImageHoldsAlreadyClaimsNothing)
{
  addObjectPoint(10, {0, 0, 0});
  addMark(image, {50, 0, 0}, {0, 0}, ImagePoint::CODED);
  image->changePointId(image->getPointBegin()->first, 10);
  const int mark = addMark(image, {0, 0, 0});
  image->resectAllObjectPoints(3.0);
  EXPECT_EQ(image->getPoint(10).type, ImagePoint::CODED);
  EXPECT_TRUE(image->pointExists(mark));
}

TEST_F(PointAssignment, PointsBehindTheCameraClaimNothing)
{
  // Mirrored through the projection centre it projects onto the mark.
  addMark(image, {0, 0, 0});
  addObjectPoint(10, {0, 0, 2000});
  image->resectAllObjectPoints(3.0);
  EXPECT_FALSE(image->pointExists(10));
}

TEST_F(PointAssignment, MarksOutsideTheGridAndTinyImagesStayInRange)
{
  addObjectPoint(10, {-520, 0, 0});
  addObjectPoint(11, {600, 450, 0});
  image->createPoint(imagePoint(ImagePoint::UNCODED_UNIDENTIFIED, -20, 400));
  image->createPoint(imagePoint(ImagePoint::UNCODED_UNIDENTIFIED, 1100, -50));
  image->resectAllObjectPoints(5.0);
  EXPECT_EQ(image->numberOfPoints(), 2u);

  camera->setImageSize(10, 10);
  addObjectPoint(12, {0, 0, 0});
  addMark(image, {0, 0, 0});
  image->resectAllObjectPoints(5.0);
  EXPECT_TRUE(image->pointExists(12));
}

TEST_F(PointAssignment, FeaturePassPointsOfFixedObjectPoints)
{
  Camera* featureCamera = addCamera(true);
  Image* featureImage = addImage(featureCamera, {0, 0, 1000});
  addObjectPoint(10, {0, 0, 0}, true);
  addObjectPoint(11, {100, 0, 0}, false);
  addObjectPoint(12, {0, 100, 0}, true);
  addMark(featureImage, {0, 0, 0}, {1, 0}, ImagePoint::ELLIPSE_FEATURE);
  addMark(featureImage, {100, 0, 0});
  // A coded measurement of a fixed point is a pass point as it is.
  addMark(featureImage, {0, 100, 0}, {0, 0}, ImagePoint::CODED);
  featureImage->changePointId(featureImage->getPointBegin()->first, 12);

  featureImage->resectFeaturePassPoints(3.0);

  ASSERT_TRUE(featureImage->pointExists(10));
  EXPECT_EQ(featureImage->getPoint(10).type, ImagePoint::UNCODED);
  EXPECT_TRUE(featureImage->getPoint(10).featurePassPoint);
  EXPECT_FALSE(featureImage->pointExists(11));
  EXPECT_TRUE(featureImage->getPoint(12).featurePassPoint);

  EXPECT_DEATH(image->resectFeaturePassPoints(3.0),
               "Internal program error: this image does not belong to a feature camera");
}

TEST(PointAssignmentAlone, ImageWithoutCalibrationIsAProgrammingError)
{
  Image image(nullptr);
  EXPECT_DEATH(image.resectAllObjectPoints(1.0), "Internal program error: This image doesn't belong to a Calibration");
}
