#include "cal_ray_fixture.h"

using namespace CalPointsTest;

namespace
{
// One image 1000 above the origin looking down, one of a feature camera.
class ObjectPointLookup : public RayFixture
{
protected:
  ObjectPointLookup()
  {
    image = addImage(normal, {0, 0, 1000});
    featureImage = addImage(feature, {0, 0, 1000});
    BaVec2d<double> centre;
    image->computeImagePoint({0, 0, 0}, centre);
    pixel = centre;
  }

  Image::GetObjPointError_t lookup(const Image* in, double maxDistance)
  {
    id = -99;
    return in->getObjPointId(pixel, &id, maxDistance);
  }

  Camera* normal = addCamera(false);
  Camera* feature = addCamera(true);
  Image* image;
  Image* featureImage;
  BaVec2d<double> pixel;
  int id = -99;
};
} // namespace

TEST_F(ObjectPointLookup, FindsTheOnePointWithinTheDistance)
{
  // One pixel is one unit at this distance.
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {3, 0, 0}), 1);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {0, 8, 0}), 2);
  EXPECT_EQ(lookup(image, 2.0), Image::OBJ_POINT_NOT_FOUND);
  EXPECT_EQ(id, -99);
  EXPECT_EQ(lookup(image, 3.0), Image::OBJ_POINT_FOUND);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(image->getObjPointId(pixel, nullptr, 3.0), Image::OBJ_POINT_FOUND);
  // A second candidate makes it ambiguous, however much farther it lies.
  EXPECT_EQ(lookup(image, 8.5), Image::OBJ_POINT_AMBIGUOUS);
  EXPECT_EQ(id, -99);
}

TEST_F(ObjectPointLookup, PointsBehindTheCameraAreNotSeen)
{
  // Mirrored through the projection centre it projects onto the same pixel.
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {0, 0, 2000}), 1);
  EXPECT_EQ(lookup(image, 1.0), Image::OBJ_POINT_NOT_FOUND);
}

TEST_F(ObjectPointLookup, FeatureCamerasSeeOnlyTheirOwnPointsAndNoPasspoints)
{
  featureImage->createPoint(1, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  image->createPoint(2, imagePoint(ImagePoint::CODED));
  featureImage->createPoint(2, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  calibration.createObjectPoint(objectPoint(ObjectPoint::PASS_POINT, {0, 0, 0}), 1);
  calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT, {0, 0, 0}), 2);
  calibration.createObjectPoint(objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT, {0, 0, 0}), 3);
  EXPECT_EQ(lookup(featureImage, 1.0), Image::OBJ_POINT_FOUND);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(lookup(image, 1.0), Image::OBJ_POINT_AMBIGUOUS);
}

TEST(ObjectPointLookupAlone, ImageWithoutCalibrationIsAProgrammingError)
{
  Image image(nullptr);
  EXPECT_DEATH(image.getObjPointId({0, 0}, nullptr, 1.0),
               "Internal program error: This image doesn't belong to a Calibration");
}
