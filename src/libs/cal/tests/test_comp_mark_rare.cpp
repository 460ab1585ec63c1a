#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Adapter;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObjectPoint;
using V3 = BaVec3d<double>;

namespace
{
constexpr double DEG = std::numbers::pi / 180.0;

V3 onCircle(double degrees)
{
  return {1000.0 * std::sin(degrees * DEG), 0.0, 1000.0 * std::cos(degrees * DEG)};
}

ImagePoint imagePoint(ImagePoint::Type_t type)
{
  return ImagePoint(type, BaVec2d<double>(50.0, 50.0), BaVec2d<double>(1.0, 1.0), false, false, 3.0f, 2.0f, 0.0f);
}

// Points at the origin seen by a normal camera from three directions (0, 0.9
// and 30 degrees off the z axis) and by a feature camera from two.
class MarkRare : public ::testing::Test
{
protected:
  MarkRare()
  {
    normal = new Camera(&calibration);
    feature = new Camera(&calibration);
    feature->setFeature(true);
    straight = new Image(normal, onCircle(0.0), V3(), false);
    near = new Image(normal, onCircle(0.9), V3(), false);
    wide = new Image(normal, onCircle(30.0), V3(), false);
    featureA = new Image(feature, onCircle(-20.0), V3(), false);
    featureB = new Image(feature, onCircle(20.0), V3(), false);
    for (Image* image : {straight, near, wide, featureA, featureB})
      image->setOriented(true);
  }

  ObjectPoint& addPoint(int id, ObjectPoint::Type_t type, ImagePoint::Type_t imageType,
                        std::initializer_list<Image*> images)
  {
    for (Image* image : images)
      image->createPoint(id, imagePoint(imageType));
    ObjectPoint point(V3(), false);
    point.setType(type);
    return calibration.createObjectPoint(point, id);
  }

  Calibration calibration{QStringLiteral("rare.cal")};
  Camera* normal;
  Camera* feature;
  Image* straight;
  Image* near;
  Image* wide;
  Image* featureA;
  Image* featureB;
};
} // namespace

TEST_F(MarkRare, NarrowRaysMakeACodedPointRare)
{
  struct Case
  {
    Calibration::MarkRareRemovePointsType_t kind;
    bool narrowExists;
    bool narrowUsed;
    std::vector<int> listed;
  };
  for (const Case& c :
       {Case{Calibration::LIST_POINTS, true, true, {1}}, Case{Calibration::REMOVE_POINTS, false, true, {1}},
        Case{Calibration::MARK_POINTS, true, false, {}}})
  {
    Calibration& cal = calibration;
    cal.clearObjectPoints();
    for (Image* image : {straight, near, wide})
      while (image->numberOfPoints())
        image->deletePoint(image->getPointBegin()->first);
    addPoint(1, ObjectPoint::CODED_POINT, ImagePoint::CODED, {straight, near}).excluded = true;
    addPoint(2, ObjectPoint::UNCODED_POINT, ImagePoint::UNCODED, {straight, wide});
    std::vector<int> ids{99};
    cal.markRareObjectPoints(c.kind, &ids);
    std::vector<int> expected{99};
    expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    EXPECT_EQ(ids, expected) << c.kind;
    ASSERT_EQ(cal.objectPointExists(1), c.narrowExists) << c.kind;
    if (c.narrowExists)
    {
      EXPECT_EQ(cal.getObjectPoint(1).useForBBA(), c.narrowUsed) << c.kind;
      EXPECT_FALSE(cal.getObjectPoint(1).excluded);
      EXPECT_EQ(cal.getObjectPoint(1).getType(), ObjectPoint::CODED_POINT);
    }
    EXPECT_TRUE(cal.getObjectPoint(2).useForBBA());
  }
}

TEST_F(MarkRare, BooleanFormRemovesOnlyWhenAsked)
{
  addPoint(1, ObjectPoint::CODED_POINT, ImagePoint::CODED, {straight, near});
  calibration.markRareObjectPoints(false);
  ASSERT_TRUE(calibration.objectPointExists(1));
  EXPECT_FALSE(calibration.getObjectPoint(1).useForBBA());
  calibration.markRareObjectPoints(true);
  EXPECT_FALSE(calibration.objectPointExists(1));
}

TEST_F(MarkRare, BlockedObservationsDoNotCount)
{
  addPoint(1, ObjectPoint::UNCODED_POINT, ImagePoint::UNCODED, {straight, wide});
  wide->getPoint(1).blocked = true;
  std::vector<int> ids;
  calibration.markRareObjectPoints(Calibration::LIST_POINTS, &ids);
  EXPECT_EQ(ids, std::vector<int>{1});

  wide->getPoint(1).blocked = false;
  wide->setDisabled(true);
  ids.clear();
  calibration.markRareObjectPoints(Calibration::LIST_POINTS, &ids);
  EXPECT_EQ(ids, std::vector<int>{1});
}

TEST_F(MarkRare, PointOfFeatureCamerasOnlyBecomesAnEllipseFeature)
{
  ObjectPoint& point = addPoint(1, ObjectPoint::CODED_POINT, ImagePoint::CODED, {featureA, featureB});
  // Coded image points of feature cameras do not join the set on creation.
  point.setImage(featureA);
  point.setImage(featureB);
  featureB->getPoint(1).type = ImagePoint::UNCODED;
  calibration.markRareObjectPoints(Calibration::MARK_POINTS, nullptr);
  EXPECT_EQ(calibration.getObjectPoint(1).getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_TRUE(calibration.getObjectPoint(1).useForBBA());
  EXPECT_EQ(featureA->getPoint(1).type, ImagePoint::ELLIPSE_FEATURE);
  EXPECT_EQ(featureB->getPoint(1).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(MarkRare, EllipseFeaturePointNeedsTwoObservationsOfAnyType)
{
  addPoint(1, ObjectPoint::ELLIPSE_FEATURE_POINT, ImagePoint::ELLIPSE_FEATURE, {straight});
  addPoint(2, ObjectPoint::ELLIPSE_FEATURE_POINT, ImagePoint::ELLIPSE_FEATURE, {straight, wide});
  wide->getPoint(2).type = ImagePoint::CODED;
  std::vector<int> ids;
  calibration.markRareObjectPoints(Calibration::LIST_POINTS, &ids);
  EXPECT_EQ(ids, std::vector<int>{1});
  EXPECT_EQ(wide->getPoint(2).type, ImagePoint::CODED);
  calibration.markRareObjectPoints(Calibration::REMOVE_POINTS, nullptr);
  EXPECT_FALSE(calibration.objectPointExists(1));
  // Kept, and its coded observation converted.
  EXPECT_EQ(wide->getPoint(2).type, ImagePoint::ELLIPSE_FEATURE);
}

TEST_F(MarkRare, PassPointsAreNeverTouched)
{
  ObjectPoint& pass = addPoint(6, ObjectPoint::PASS_POINT, ImagePoint::CODED, {straight});
  pass.excluded = true;
  std::vector<int> ids;
  calibration.markRareObjectPoints(Calibration::REMOVE_POINTS, &ids);
  calibration.markRareFeaturePoints(Calibration::REMOVE_POINTS, &ids);
  EXPECT_TRUE(ids.empty());
  ASSERT_TRUE(calibration.objectPointExists(6));
  EXPECT_TRUE(calibration.getObjectPoint(6).excluded);
  EXPECT_EQ(straight->getPoint(6).type, ImagePoint::CODED);
}

TEST_F(MarkRare, AdapterPointsNeedAnUnblockedCompleteAdapter)
{
  addPoint(1, ObjectPoint::CODED_POINT, ImagePoint::CODED, {straight, wide});
  addPoint(2, ObjectPoint::CODED_POINT, ImagePoint::CODED, {straight, wide});
  calibration.createObjectPoint(V3(5.0, 0.0, 0.0), true, 10);
  calibration.createObjectPoint(V3(5.0, 0.0, 0.0), true, 11);
  calibration.createObjectPoint(V3(5.0, 0.0, 0.0), true, 12);
  auto* blocked = new Adapter(Adapter::POINTS_2, 1, 2, 10, V3(0, 0, 0), V3(10, 0, 0), V3(5, 0, 0), 0.0);
  blocked->first = true;
  calibration.addAdapter(blocked);
  // Two marks are enough for type 0, whatever its third id.
  auto* twoMarks = new Adapter(Adapter::POINTS_2, 1, 2, 11, V3(0, 0, 0), V3(10, 0, 0), V3(5, 0, 0), 0.0);
  twoMarks->pointIds[2] = 77;
  calibration.addAdapter(twoMarks);
  auto* line =
      new Adapter(Adapter::POINTS_3_LINE, 1, 2, 77, 12, V3(0, 0, 0), V3(10, 0, 0), V3(20, 0, 0), V3(5, 0, 0), 0.0);
  calibration.addAdapter(line);

  std::vector<int> ids;
  calibration.markRareObjectPoints(Calibration::LIST_POINTS, &ids);
  EXPECT_EQ(ids, (std::vector<int>{10, 12}));
  calibration.markRareObjectPoints(Calibration::MARK_POINTS, nullptr);
  EXPECT_FALSE(calibration.getObjectPoint(10).useForBBA());
  EXPECT_TRUE(calibration.getObjectPoint(11).useForBBA());
  EXPECT_FALSE(calibration.getObjectPoint(12).useForBBA());

  calibration.markUnusedAdapters();
  EXPECT_FALSE(blocked->unused); // blocked adapters are skipped
  EXPECT_FALSE(twoMarks->unused);
  EXPECT_TRUE(line->unused);

  // A missing result point makes an adapter unused; the flag is never cleared.
  calibration.deleteObjectPoint(11);
  calibration.markUnusedAdapters();
  EXPECT_TRUE(twoMarks->unused);
  calibration.createObjectPoint(V3(5.0, 0.0, 0.0), true, 11);
  calibration.markUnusedAdapters();
  EXPECT_TRUE(twoMarks->unused);
}

TEST_F(MarkRare, FeaturePointInOneUsableFeatureImageIsRemoved)
{
  ObjectPoint& pixel = addPoint(5, ObjectPoint::PIXEL_FEATURE_POINT, ImagePoint::PIXEL_FEATURE, {featureA, featureB});
  ASSERT_EQ(pixel.getImages().size(), 2u);
  addPoint(7, ObjectPoint::LINE_FEATURE_POINT, ImagePoint::LINE_FEATURE, {featureA, featureB});
  addPoint(8, ObjectPoint::CODED_POINT, ImagePoint::CODED, {straight});
  std::vector<int> ids;
  calibration.markRareFeaturePoints(Calibration::LIST_POINTS, &ids);
  EXPECT_TRUE(ids.empty());

  featureB->setBlocked(true);
  calibration.markRareFeaturePoints(Calibration::LIST_POINTS, &ids);
  EXPECT_EQ(ids, (std::vector<int>{5, 7}));
  featureB->setBlocked(false);
  featureA->getPoint(7).outlier = true;
  calibration.markRareFeaturePoints();
  EXPECT_TRUE(calibration.objectPointExists(5));
  EXPECT_FALSE(calibration.objectPointExists(7));
  // Coded points are not feature points.
  EXPECT_TRUE(calibration.objectPointExists(8));
}

TEST_F(MarkRare, FeaturePointsCannotBeMarked)
{
  EXPECT_DEATH(calibration.markRareFeaturePoints(Calibration::MARK_POINTS, nullptr),
               "Internal program error: Featurepunkte können nicht markiert werden");
}

TEST_F(MarkRare, ImageOfTheSetWithoutThePointIsAProgrammingError)
{
  ObjectPoint& point = addPoint(3, ObjectPoint::LINE_FEATURE_POINT, ImagePoint::LINE_FEATURE, {straight});
  point.setImage(wide);
  EXPECT_DEATH(calibration.markRareObjectPoints(Calibration::MARK_POINTS, nullptr),
               "Internal program error: Punkt existiert nicht");
}

TEST_F(MarkRare, OutlierFlagsAreClearedInUsableImagesOrientedOrNot)
{
  straight->createPoint(1, imagePoint(ImagePoint::CODED));
  wide->createPoint(1, imagePoint(ImagePoint::CODED));
  near->createPoint(1, imagePoint(ImagePoint::CODED));
  for (Image* image : {straight, wide, near})
    image->getPoint(1).outlier = true;
  wide->setOriented(false);
  near->setBlocked(true);
  calibration.removeOutlierFlag();
  EXPECT_FALSE(straight->getPoint(1).outlier);
  EXPECT_FALSE(wide->getPoint(1).outlier);
  EXPECT_TRUE(near->getPoint(1).outlier);
}
