// Identical points across calibrations: the mapping and its application.
#include "KybCALImage.h"
#include "KybCalibration.h"

#include "math_transformation.h"

#include <gtest/gtest.h>

namespace
{
using Kyb::BaPoint3d;
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Transformation;
using Kyb::Cal::Adapter;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;
using Vec = BaVec3d<double>;
using Mapping = std::map<unsigned int, unsigned int>;

ImagePoint imagePoint(ImagePoint::Type_t type)
{
  return ImagePoint(type, BaVec2d<double>(0, 0), BaVec2d<double>(1, 1), false, false, 1, 1, 0);
}

// A calibration with an oriented and a blocked image that both see every
// point: 1 coded, 2 a pass point, 5 and 6 uncoded, 7 an ellipse feature and
// 8 a gray-matching point.
class IdenticalPointsTest : public ::testing::Test
{
protected:
  IdenticalPointsTest()
  {
    auto* camera = new Camera(&calibration);
    image = new Image(camera);
    image->setOriented(true);
    blockedImage = new Image(camera);
    blockedImage->setBlocked(true);
    add(1, Vec(0, 0, 0), ObjectPoint::CODED_POINT, ImagePoint::CODED);
    add(2, Vec(10, 0, 0), ObjectPoint::PASS_POINT, ImagePoint::CODED);
    add(5, Vec(1, 1, 1), ObjectPoint::UNCODED_POINT, ImagePoint::UNCODED);
    add(6, Vec(2, 2, 2), ObjectPoint::UNCODED_POINT, ImagePoint::UNCODED);
    add(7, Vec(3, 3, 3), ObjectPoint::ELLIPSE_FEATURE_POINT, ImagePoint::ELLIPSE_FEATURE);
    add(8, Vec(4, 4, 4), ObjectPoint::GRAY_MATCHING_POINT, ImagePoint::MATCHING_FEATURE);
  }

  void add(int id, const Vec& position, ObjectPoint::Type_t type, ImagePoint::Type_t imageType)
  {
    image->createPoint(id, imagePoint(imageType));
    blockedImage->createPoint(id, imagePoint(imageType));
    calibration.createObjectPoint(position, false, id).setType(type);
  }

  Mapping find(const std::vector<BaPoint3d<double>>& points,
               const Transformation& transformation = Transformation::identity())
  {
    Mapping mapping{{99, 99}};
    calibration.findIdenticalPoints(transformation, {&reference}, points, 0.1, false, {false}, &mapping, &firstNewId);
    return mapping;
  }

  Calibration calibration{QStringLiteral("this.cal")};
  Calibration reference{QStringLiteral("reference.cal")};
  Image* image;
  Image* blockedImage;
  unsigned int firstNewId = 77;
};

TEST_F(IdenticalPointsTest, OnlyCodedAndPassPointsGiveNoMapping)
{
  for (int id : {5, 6, 7, 8})
    calibration.getObjectPoint(id).setType(ObjectPoint::CODED_POINT);
  EXPECT_TRUE(find({BaPoint3d<double>(1, 1, 1, 300)}).empty());
  EXPECT_EQ(0u, firstNewId);
}

TEST_F(IdenticalPointsTest, SingleNearReferenceGivesItsIdOthersFreshIds)
{
  reference.createObjectPoint(Vec(1.05, 1, 1), false, 300);
  reference.createObjectPoint(Vec(3, 3, 3.05), false, 301);
  // Point 6 meets the same id twice, from the calibration and the list.
  reference.createObjectPoint(Vec(2, 2, 2), false, 400);
  const Mapping mapping = find({BaPoint3d<double>(2, 2, 2.01, 400), BaPoint3d<double>(4, 4, 4, -5)});
  EXPECT_EQ((Mapping{{5, 300}, {6, 1000}, {7, 301}, {8, 1001}}), mapping);
  EXPECT_EQ(1000u, firstNewId);
}

TEST_F(IdenticalPointsTest, PositionsAreTransformedIntoTheReferenceFrame)
{
  reference.createObjectPoint(Vec(101, 1, 1), false, 300);
  const Transformation shift(Vec(100, 0, 0), Vec(0, 0, 0), 1.0);
  EXPECT_EQ(300u, find({}, shift).at(5));
}

TEST_F(IdenticalPointsTest, ReferenceIdTakenOnceAndNeverOneInUse)
{
  // 5 and 6 both meet 300: the lower id wins. 7 meets 1, a coded point here.
  // 8 meets 302, which an image point without object point holds in the
  // blocked image.
  calibration.getObjectPoint(6).position = Vec(1, 1, 1.05);
  reference.createObjectPoint(Vec(1, 1, 1), false, 300);
  reference.createObjectPoint(Vec(3, 3, 3), false, 1);
  blockedImage->createPoint(302, imagePoint(ImagePoint::UNCODED));
  calibration.getObjectPoint(8).setType(ObjectPoint::UNCODED_POINT);
  reference.createObjectPoint(Vec(4, 4, 4), false, 302);
  const Mapping mapping = find({});
  EXPECT_EQ((Mapping{{5, 300}, {6, 1000}, {7, 1001}, {8, 1002}}), mapping);
}

TEST_F(IdenticalPointsTest, FreshIdsStartAtTheThousandAboveTheLargestIdInUse)
{
  calibration.createObjectPoint(Vec(50, 50, 50), false, 1234).setType(ObjectPoint::CODED_POINT);
  const Mapping mapping = find({BaPoint3d<double>(60, 60, 60, 999)});
  EXPECT_EQ(2000u, firstNewId);
  EXPECT_EQ((Mapping{{5, 2000}, {6, 2001}, {7, 2002}, {8, 2003}}), mapping);
}

TEST_F(IdenticalPointsTest, SwapExchangesThePointsEverywhereBlockedImagesIncluded)
{
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_WEIGHTED_FIT);
  cs.createPoint(5, Vec(5, 5, 5), Vec(1, 1, 1));
  calibration.setCoordinateSystem(cs);
  auto* bar = new ScaleBar(QStringLiteral("bar"), 5, 1, 2.0, 1.0, 0.0, 20.0);
  bar->setBlocked(true);
  calibration.addScaleBar(bar);
  calibration.createObservPoint(7, ObservPoint(1, Vec(7, 7, 7), Vec(1, 1, 1), false));
  calibration.addAdapter(new Adapter(Adapter::POINTS_2, 5, 7, 6, Vec(), Vec(1, 0, 0), Vec(0.5, 0, 0), 1.0));
  blockedImage->getPoint(5).position = BaVec2d<double>(55, 55);

  calibration.applyIdenticalPoints({{5, 7}, {7, 5}});

  EXPECT_EQ(Vec(3, 3, 3), calibration.getObjectPoint(5).position);
  EXPECT_EQ(Vec(1, 1, 1), calibration.getObjectPoint(7).position);
  EXPECT_EQ(ObjectPoint::UNCODED_POINT, calibration.getObjectPoint(7).getType());
  for (const Image* each : {image, blockedImage})
  {
    EXPECT_EQ(ImagePoint::UNCODED, each->getPoint(7).type);
    EXPECT_EQ(ImagePoint::ELLIPSE_FEATURE, each->getPoint(5).type);
  }
  EXPECT_EQ(BaVec2d<double>(55, 55), blockedImage->getPoint(7).position);
  EXPECT_TRUE(calibration.getObjectPoint(7).hasImage(blockedImage));
  EXPECT_TRUE(calibration.getCoordinateSystem().pointExists(7));
  EXPECT_FALSE(calibration.getCoordinateSystem().pointExists(5));
  EXPECT_EQ(7, bar->getCoded1());
  EXPECT_EQ(Vec(7, 7, 7), calibration.getObservPoint(5).coordinates);
  EXPECT_FALSE(calibration.observPointExists(7));
  const Adapter* adapter = *calibration.getAdapterBegin();
  EXPECT_EQ(7, adapter->pointIds[0]);
  EXPECT_EQ(5, adapter->pointIds[1]);
  EXPECT_EQ(6, adapter->resultId);
}

TEST_F(IdenticalPointsTest, FoundMappingAppliesWithoutCollisions)
{
  CoordSystem321 cs321;
  cs321.entries[0].pointId = 6;
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_321);
  cs.setCoordinateSystem321(cs321);
  calibration.setCoordinateSystem(cs);
  // The reference names this calibration's 6 as 5 and its 5 as 6.
  reference.createObjectPoint(Vec(1, 1, 1), false, 6);
  reference.createObjectPoint(Vec(2, 2, 2), false, 5);
  const Mapping mapping = find({});
  ASSERT_EQ(6u, mapping.at(5));
  calibration.applyIdenticalPoints(mapping);
  EXPECT_EQ(Vec(1, 1, 1), calibration.getObjectPoint(6).position);
  EXPECT_EQ(Vec(2, 2, 2), calibration.getObjectPoint(5).position);
  EXPECT_EQ(5, calibration.getCoordinateSystem().getCoordinateSystem321().entries[0].pointId);
  EXPECT_TRUE(calibration.objectPointExists(1000));
  EXPECT_TRUE(blockedImage->pointExists(1001));
  EXPECT_FALSE(blockedImage->pointExists(8));
}
} // namespace
