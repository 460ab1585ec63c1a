#include "cal_points_fixture.h"

#include "kyb_script_object_kinds.h"
#include "token_identifier.h"
#include "token_info.h"
#include "token_value.h"

using namespace CalPointsTest;
using Kyb::BaVec3d;
using Kyb::IndexContainerScriptObject;
using Kyb::IndexIdentifier;
using Kyb::StageIdentifier;
using Kyb::TokenInfo;
using Kyb::Value;
using Kyb::Cal::ObservPoint;

namespace
{
using CalObjectPoints = CalibrationFixture;

class CalObjectPointTokens : public CalibrationFixture
{
protected:
  static void SetUpTestSuite() { Kyb::Cal::CalNS::ObjectPointsTokenInterface::fillNameTable(); }

  Value value(const char* name, const IndexIdentifier& index,
              StageIdentifier stage = StageIdentifier(StageIdentifier::NO_STAGE)) const
  {
    return calibration.getObjectPointTokenInterface()->getValue(QString::fromUtf8(name), index, stage);
  }
};
} // namespace

TEST(CalObjectPoint, CorrectedPositionFollowsTheNormal)
{
  ObjectPoint point(BaVec3d<double>(1, 2, 3), false);
  point.normal = BaVec3d<float>(0.0f, 0.0f, 2.0f);
  point.setThickness(2.0);
  EXPECT_EQ(point.getCorrectedPointPosition(), BaVec3d<double>(1, 2, 1));
  EXPECT_EQ(point.getPointPosition(false), BaVec3d<double>(1, 2, 3));
  point.normal = BaVec3d<float>();
  EXPECT_EQ(point.getPointPosition(true), BaVec3d<double>(1, 2, 3));
}

TEST(CalObjectPoint, CodeRingOrientation)
{
  ObjectPoint point;
  BaVec3d<double> out(9, 9, 9);
  EXPECT_FALSE(point.getBCOrientation(&out));
  EXPECT_EQ(out, BaVec3d<double>(9, 9, 9));
  point.setBCOrientation(BaVec3d<double>(0.0, 1.0, 0.0));
  ASSERT_TRUE(point.getBCOrientation(&out));
  EXPECT_EQ(out, BaVec3d<double>(0, 1, 0));
}

TEST_F(CalObjectPoints, CopiesDropImagesAndBundleUse)
{
  image->createPoint(1, imagePoint(ImagePoint::CODED));
  ObjectPoint& stored = calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 1);
  stored.setUseForBBA(false);
  ASSERT_TRUE(stored.hasImage(image));

  const ObjectPoint copy(stored);
  EXPECT_TRUE(copy.useForBBA());
  EXPECT_TRUE(copy.getImages().empty());

  ObjectPoint target;
  target.setImage(featureImage);
  target.setUseForBBA(false);
  target = copy;
  EXPECT_FALSE(target.useForBBA());
  EXPECT_TRUE(target.hasImage(featureImage));
}

TEST_F(CalObjectPoints, CreateLinksObservingImagesButNotFeatureImagesOfMarks)
{
  Image* blocked = new Image(normal);
  blocked->setBlocked(true);
  for (Image* each : {image, featureImage, blocked})
  {
    each->createPoint(1, imagePoint(ImagePoint::CODED));
    each->createPoint(2, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  }
  const ObjectPoint& coded = calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 1);
  EXPECT_EQ(coded.getImages(), (ObjectPoint::ImageSet{image, blocked}));
  const ObjectPoint& feat = calibration.createObjectPoint(objectPoint(ObjectPoint::UNCODED_POINT), 2);
  EXPECT_TRUE(feat.hasImage(featureImage)) << "the image point's type decides on creation";
  EXPECT_FALSE(feat.isOnlyFromNormalCamera());
  EXPECT_FALSE(feat.isOnlyFromFeatureCamera());
  EXPECT_TRUE(coded.isOnlyFromNormalCamera());
  EXPECT_FALSE(coded.isOnlyFromCamera(feature));
}

TEST_F(CalObjectPoints, DenseIndexAndScriptObjectCounts)
{
  IndexContainerScriptObject further(nullptr);
  calibration.addObjectPointsScriptObject(&further);
  for (int id : {10, 20, 30})
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), id);
  EXPECT_EQ(further.getIndexCount(), 3u);
  EXPECT_EQ(calibration.getObjectPointsScriptObject()->getIndexCount(), 3u);

  calibration.deleteObjectPoint(10);
  EXPECT_EQ(calibration.getObjectPointIdFromIndex(0), 30);
  EXPECT_EQ(calibration.getObjectPointIndex(20), 1u);
  EXPECT_EQ(further.getIndexCount(), 2u);
  EXPECT_DEATH(calibration.getObjectPointIdFromIndex(2), "Internal program error: invalid object point");
  EXPECT_DEATH(calibration.getObjectPointIndex(10), "Internal program error: invalid object point id");

  calibration.removeObjectPointsScriptObject(&further);
  calibration.clearObjectPoints();
  EXPECT_EQ(further.getIndexCount(), 2u);
  EXPECT_EQ(calibration.getObjectPointsScriptObject()->getIndexCount(), 0u);
}

TEST_F(CalObjectPoints, ChangeIdKeepsIndexAndMovesFreeObservationPoint)
{
  for (int id : {5, 6})
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), id);
  calibration.getObjectPoint(5).setUseForBBA(false);
  calibration.createObservPoint(5, ObservPoint());
  calibration.createObservPoint(6, ObservPoint(ObservPoint::X, {}, {}, true));
  calibration.createEstimatedObjectPoint(5, BaVec3d<double>(1, 1, 1));
  image->createPoint(8, imagePoint(ImagePoint::CODED));

  calibration.changeObjectPointId(5, 8);
  EXPECT_EQ(calibration.getObjectPointIndex(8), 0u);
  EXPECT_TRUE(calibration.getObjectPoint(8).useForBBA());
  EXPECT_TRUE(calibration.getObjectPoint(8).hasImage(image));
  EXPECT_TRUE(calibration.observPointExists(8));
  EXPECT_FALSE(calibration.observPointExists(5));
  EXPECT_TRUE(calibration.estimatedObjectPointExists(5));

  calibration.changeObjectPointId(6, 9);
  EXPECT_TRUE(calibration.observPointExists(6)) << "blocked observation points keep their id";
  EXPECT_DEATH(calibration.changeObjectPointId(6, 10), "Internal program error: point does not exist");
}

TEST_F(CalObjectPoints, AddKeepsIndicesOfExistingPoints)
{
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {1, 0, 0}), 3);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 4);
  featureImage->createPoint(4, imagePoint(ImagePoint::ELLIPSE_FEATURE));
  Calibration::ObjectPointContainer source;
  source.emplace(4, objectPoint(ObjectPoint::UNCODED_POINT, {4, 0, 0}));
  source.emplace(1, objectPoint(ObjectPoint::CODED_POINT, {9, 0, 0}));
  calibration.addObjectPoints(source.begin(), source.end());
  EXPECT_EQ(calibration.getObjectPointIndex(4), 1u);
  EXPECT_EQ(calibration.getObjectPointIndex(1), 2u);
  EXPECT_EQ(calibration.getObjectPoint(4).position.x, 4.0);
  EXPECT_FALSE(calibration.getObjectPoint(4).hasImage(featureImage)) << "here the object point's type decides";
}

TEST_F(CalObjectPoints, CopyFromCalibrationMapsImagesById)
{
  image->createPoint(2, imagePoint(ImagePoint::CODED));
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), 2);
  Calibration copy(calibration, true);
  copy.clearObjectPoints();
  copy.copyObjectPointsFromCal(&calibration);
  const Image* copied = copy.getCameraById(calibration.getCameraId(normal))->getImageById(normal->getImageId(image));
  EXPECT_EQ(copy.getObjectPoint(2).getImages(), ObjectPoint::ImageSet{copied});
}

TEST_F(CalObjectPoints, ObservationCounts)
{
  Image* blocked = new Image(normal);
  Image* unoriented = new Image(normal);
  blocked->setOriented(true);
  blocked->setBlocked(true);
  Image* outlier = new Image(normal);
  outlier->setOriented(true);
  Image* typed = new Image(normal);
  typed->setOriented(true);
  for (Image* each : {image, blocked, unoriented, featureImage})
    each->createPoint(1, imagePoint(ImagePoint::CODED));
  ImagePoint rejected = imagePoint(ImagePoint::CODED);
  rejected.outlier = true;
  outlier->createPoint(1, rejected);
  typed->createPoint(1, imagePoint(ImagePoint::MATCHING_FEATURE));
  ObjectPoint point = objectPoint(ObjectPoint::ELLIPSE_FEATURE_POINT);
  point.extraObservation = true;
  const ObjectPoint& stored = calibration.createObjectPoint(point, 1);
  // Marks of feature cameras are not linked by creation; link one by hand.
  calibration.getObjectPoint(1).setImage(featureImage);

  EXPECT_EQ(stored.numberOfObservations(), 7u);
  EXPECT_EQ(stored.numberOfObservations(1, false, false, false), 2u) << "the extra one and the plain image";
  EXPECT_EQ(stored.numberOfObservations(1, true, false, false), 3u);
  EXPECT_EQ(stored.numberOfObservations(1, false, true, false), 5u);
  EXPECT_EQ(stored.numberOfObservations(1, false, false, true), 3u);
  EXPECT_EQ(stored.numberOfObservations(1, true, true, true), 7u);
}

TEST_F(CalObjectPoints, FeaturePassPointCounts)
{
  const ObjectPoint::Type_t types[] = {ObjectPoint::PASS_POINT, ObjectPoint::UNCODED_POINT, ObjectPoint::CODED_POINT};
  int id = 0;
  for (ObjectPoint::Type_t type : types)
  {
    ObjectPoint point = objectPoint(type);
    point.setFeatureFixed(true);
    calibration.createObjectPoint(point, ++id);
  }
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), ++id);
  EXPECT_EQ(calibration.numberOfFeaturePassPoints(), 3u);
  EXPECT_EQ(calibration.numberOfCodedFeaturePassPoints(), 2u);
}

TEST_F(CalObjectPoints, EstimatedPoints)
{
  calibration.createEstimatedObjectPoint(3, BaVec3d<double>(1, 2, 3));
  calibration.createEstimatedObjectPoint(3, BaVec3d<double>(4, 5, 6));
  EXPECT_EQ(calibration.getEstimatedObjectPoint(3), BaVec3d<double>(4, 5, 6));
  calibration.deleteEstimatedObjectPoint(8);
  EXPECT_EQ(calibration.numberOfEstimatedObjectPoints(), 1u);
  calibration.deleteEstimatedObjectPoint(3);
  EXPECT_FALSE(calibration.estimatedObjectPointExists(3));
  EXPECT_DEATH(calibration.getEstimatedObjectPoint(3), "Internal program error: Point does not exist");
}

TEST(CalObjectPointTokenList, PrefixGoesBeforeEveryName)
{
  std::vector<TokenInfo> plain;
  ObjectPoint::getAllElementTokens(QString(), &plain);
  std::vector<TokenInfo> prefixed;
  ObjectPoint::getAllElementTokens(QStringLiteral("ref"), &prefixed);
  ASSERT_EQ(plain.size(), 20u);
  ASSERT_EQ(prefixed.size(), plain.size());
  EXPECT_EQ(prefixed[0].token, "ref_selected");
  EXPECT_EQ(prefixed[1].token, "1.0ref_id");
  EXPECT_EQ(prefixed[2].token, "ref_x");
  EXPECT_EQ(plain[8].token, "1.2nx");
  EXPECT_EQ(plain[19].token, "1.0obs");
  for (const TokenInfo& token : prefixed)
    EXPECT_TRUE(token.has_index);
}

TEST_F(CalObjectPointTokens, Values)
{
  ObjectPoint thick = objectPoint(ObjectPoint::PASS_POINT, {1, 2, 3});
  thick.setThickness(2.0);
  thick.deviation = BaVec3d<double>(0.0, 3.0, 4.0);
  calibration.createObjectPoint(thick, 7);
  ObjectPoint flat = objectPoint(ObjectPoint::Type_t(9), {5, 6, 7});
  calibration.createObjectPoint(flat, 4);

  ImagePoint observed = imagePoint(ImagePoint::CODED);
  observed.deviation = BaVec2d<double>(0.3, 0.4);
  image->createPoint(7, observed);
  Image* second = new Image(normal);
  ImagePoint other = imagePoint(ImagePoint::CODED);
  other.deviation = BaVec2d<double>(1.5, 0.0);
  second->createPoint(7, other);

  const IndexIdentifier first(0);
  EXPECT_EQ(value("id", first).getInt(), 7);
  EXPECT_EQ(value("xc", first), Value::INVALID) << "thick mark without normal";
  EXPECT_EQ(value("xc", IndexIdentifier(1)).getDouble(), 5.0);
  EXPECT_EQ(value("dev", first).getDouble(), 5.0);
  EXPECT_DOUBLE_EQ(value("ie", first).getDouble(), 1.0);
  EXPECT_EQ(value("ie", IndexIdentifier(1)), Value::INVALID);
  EXPECT_EQ(value("pt", first).getTranslatedString().getValue(), "passpoint");
  EXPECT_EQ(value("pt", IndexIdentifier(1)), Value::INVALID);
  EXPECT_EQ(value("obs", first).getInt(), 2);
  EXPECT_EQ(value("nope", first), Value::UNKNOWN);
  EXPECT_EQ(value("x", IndexIdentifier::NO_INDEX), Value::INVALID);
  EXPECT_EQ(value("x", IndexIdentifier(2)), Value::INVALID);
  EXPECT_EQ(value("x", first, StageIdentifier(1)), Value::INVALID);
}
