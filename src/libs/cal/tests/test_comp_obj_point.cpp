#include "KybCALGroup.h"
#include "cal_ray_fixture.h"

#include <map>
#include <vector>

using namespace CalPointsTest;
using Kyb::Cal::Adapter;
using Kyb::Cal::Error_t;
using Kyb::Cal::ObjPointType;
using Kyb::Cal::ScaleBar;

namespace
{
const BaVec3d<double> TARGET(10, 20, 30);

// Four images of a normal camera around the origin, 1000 away: the first from
// above, the others tilted by about 37 degrees towards +x, +y and -x; and one
// image of a feature camera. The first and the fourth image lie in one plane
// with the origin.
class ObjectPoints : public RayFixture
{
protected:
  ObjectPoints()
  {
    const BaVec3d<double> centres[4] = {{0, 0, 1000}, {600, 0, 800}, {0, 600, 800}, {-600, 0, 800}};
    for (int i = 0; i < 4; ++i)
      images[i] = addImage(normal, centres[i]);
    featureImage = addImage(feature, {0, -600, 800});
    close = addImage(normal, {60, 0, 998});
  }

  Error_t compute(int id, Calibration::ObjectPointCreationType_t creation,
                  Calibration::ObjectPointCreationChecks_t checks = Calibration::CHECKS_ANGLES,
                  std::vector<Image*> list = {})
  {
    error = -1.0;
    return calibration.computeObjectPoint(id, &error, creation, Calibration::SET_ERRORS_IMAGE_POINTS, checks, 1.0, 2.0,
                                          3.0, &created, &isFeature, list);
  }

  double distanceToTarget(int id) const { return (calibration.getObjectPoint(id).position - TARGET).length(); }

  Camera* normal = addCamera(false);
  Camera* feature = addCamera(true);
  Image* images[4];
  Image* featureImage;
  Image* close;
  double error = -1.0;
  bool created = false;
  bool isFeature = false;
};
} // namespace

TEST_F(ObjectPoints, CodedAndUncodedMeasurementsMakeACodedPoint)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::UNCODED);
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_TRUE(created);
  EXPECT_FALSE(isFeature);
  EXPECT_LT(distanceToTarget(7), 1e-6);
  EXPECT_LT(error, 1e-6);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::CODED_POINT);
  EXPECT_EQ(calibration.getObjectPoint(7).getThickness(), 1.0);
}

// Uncoded marks need three rays that span space; two always lie in a plane.
TEST_F(ObjectPoints, UncodedMarksInTwoImagesFallBackToAFeaturePoint)
{
  observe(images[0], 7, TARGET, ImagePoint::UNCODED);
  observe(images[1], 7, TARGET, ImagePoint::UNCODED);
  EXPECT_EQ(compute(7, Calibration::CREATION_NO_FEATURES), Kyb::Cal::ERROR_TOO_FEW_MARK_RAYS);
  EXPECT_FALSE(calibration.objectPointExists(7));

  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_TRUE(isFeature);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_EQ(calibration.getObjectPoint(7).getThickness(), 2.0);

  observe(images[2], 7, TARGET, ImagePoint::UNCODED);
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_FALSE(isFeature);
  EXPECT_FALSE(created);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::UNCODED_POINT);
}

TEST_F(ObjectPoints, CloseCodedRaysAreJoinedByTheFeatureRays)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(close, 7, TARGET, ImagePoint::CODED);
  observe(featureImage, 7, TARGET, ImagePoint::PIXEL_FEATURE);
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_TRUE(isFeature);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_TRUE(calibration.getObjectPoint(7).hasImage(featureImage));
  EXPECT_LT(distanceToTarget(7), 1e-6);

  // Without the angle test the two coded rays suffice.
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD, Calibration::CHECKS_NONE), Kyb::Cal::ERROR_NONE);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::CODED_POINT);
}

TEST_F(ObjectPoints, CreationTypesWithGoodMarkRays)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::CODED);
  // A wrong feature measurement shows whether the feature ray is used.
  observe(featureImage, 7, TARGET + BaVec3d<double>(50, 0, 0), ImagePoint::ELLIPSE_FEATURE);

  EXPECT_EQ(compute(7, Calibration::CREATION_FEATURES_ONLY), Kyb::Cal::ERROR_NOT_A_FEATURE_POINT);
  EXPECT_FALSE(calibration.objectPointExists(7));

  ASSERT_EQ(compute(7, Calibration::CREATION_AS_FEATURE), Kyb::Cal::ERROR_NONE);
  EXPECT_TRUE(isFeature);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::ELLIPSE_FEATURE_POINT);
  EXPECT_LT(distanceToTarget(7), 1e-6);
}

TEST_F(ObjectPoints, FeatureRaysAloneGiveTheLastFeatureType)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::LINE_FEATURE);
  observe(images[2], 7, TARGET, ImagePoint::PIXEL_FEATURE);
  EXPECT_EQ(compute(7, Calibration::CREATION_NO_FEATURES), Kyb::Cal::ERROR_TOO_FEW_MARK_RAYS);
  ASSERT_EQ(compute(7, Calibration::CREATION_FEATURES_ONLY), Kyb::Cal::ERROR_NONE);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::PIXEL_FEATURE_POINT);
  EXPECT_EQ(calibration.getObjectPoint(7).getThickness(), 3.0);
  EXPECT_LT(distanceToTarget(7), 1e-6);
}

TEST_F(ObjectPoints, UnusableMeasurementsGiveNoRay)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::CODED);
  observe(images[2], 7, TARGET, ImagePoint::CODED);
  observe(images[3], 7, TARGET, ImagePoint::UNCODED_UNIDENTIFIED);
  observe(featureImage, 7, TARGET, ImagePoint::CODED);
  images[1]->getPoint(7).blocked = true;
  images[2]->getPoint(7).outlier = true;
  EXPECT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_TOO_FEW_RAYS);
  EXPECT_FALSE(calibration.objectPointExists(7));
}

TEST_F(ObjectPoints, ResidualsOfEveryListedMeasurement)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::CODED);
  observe(images[2], 7, TARGET + BaVec3d<double>(0, 0, 20), ImagePoint::CODED);
  observe(featureImage, 7, TARGET + BaVec3d<double>(0, 0, 20), ImagePoint::CODED);
  images[2]->getPoint(7).blocked = true;
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_LT(images[0]->getPoint(7).deviation.length(), 1e-6);
  // Blocked points and marks of feature cameras give no ray but get residuals.
  EXPECT_GT(images[2]->getPoint(7).deviation.length(), 1.0);
  EXPECT_GT(featureImage->getPoint(7).deviation.length(), 1.0);
}

TEST_F(ObjectPoints, ExistingPointKeepsItsThicknessAndReturnsToTheAdjustment)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::CODED);
  ObjectPoint& stored = calibration.createObjectPoint(objectPoint(ObjectPoint::UNCODED_POINT), 7);
  stored.setThickness(5.0);
  stored.setUseForBBA(false);
  ASSERT_EQ(compute(7, Calibration::CREATION_STANDARD), Kyb::Cal::ERROR_NONE);
  EXPECT_FALSE(created);
  const ObjectPoint& point = calibration.getObjectPoint(7);
  EXPECT_EQ(point.getThickness(), 5.0);
  EXPECT_TRUE(point.useForBBA());
  EXPECT_EQ(point.getType(), ObjectPoint::CODED_POINT);
  EXPECT_LT(distanceToTarget(7), 1e-6);
}

TEST_F(ObjectPoints, AGivenImageListLimitsTheRays)
{
  observe(images[0], 7, TARGET, ImagePoint::CODED);
  observe(images[1], 7, TARGET, ImagePoint::CODED);
  observe(images[2], 7, TARGET, ImagePoint::CODED);
  EXPECT_EQ(compute(7, Calibration::CREATION_NO_FEATURES, Calibration::CHECKS_ANGLES, {images[2]}),
            Kyb::Cal::ERROR_TOO_FEW_MARK_RAYS);
  EXPECT_EQ(compute(7, Calibration::CREATION_NO_FEATURES, Calibration::CHECKS_ANGLES, {images[0], images[2]}),
            Kyb::Cal::ERROR_NONE);
}

TEST_F(ObjectPoints, ComputeAllSkipsWellObservedPointsAndDeletesFailures)
{
  for (Image* image : {images[0], images[1], images[2]})
  {
    observe(image, 1, TARGET, ImagePoint::CODED);
    observe(image, 2, TARGET + BaVec3d<double>(10, 0, 0), ImagePoint::CODED);
    observe(image, -5, TARGET, ImagePoint::UNCODED_UNIDENTIFIED);
  }
  observe(images[0], 3, TARGET, ImagePoint::CODED);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {1, 1, 1}), 1);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, {1, 1, 1}), 3);

  EXPECT_EQ(calibration.computeObjectPoints(true, false, 0.0, 0.0, 0.0), 1u);
  EXPECT_EQ(calibration.getObjectPoint(1).position, BaVec3d<double>(1, 1, 1));
  EXPECT_LT((calibration.getObjectPoint(2).position - TARGET - BaVec3d<double>(10, 0, 0)).length(), 1e-6);
  EXPECT_FALSE(calibration.objectPointExists(3));
  EXPECT_FALSE(calibration.objectPointExists(-5));

  // Points the marks determine are no feature points: nothing changes.
  calibration.getObjectPoint(2).setUseForBBA(false);
  EXPECT_EQ(calibration.computeObjectPoints(true, true, 0.0, 0.0, 0.0), 0u);
  EXPECT_TRUE(calibration.objectPointExists(2));
}

TEST(ObjectPointsSingleImage, ComputeAllNeedsTwoImages)
{
  Calibration calibration(QStringLiteral("single.cal"));
  Image* image = new Image(new Camera(&calibration));
  image->setOriented(true);
  image->createPoint(1, imagePoint(ImagePoint::CODED));
  EXPECT_EQ(calibration.computeObjectPoints(false, false, 0.0, 0.0, 0.0), 0u);
  EXPECT_EQ(calibration.numberOfObjectPoints(), 0u);
}

TEST_F(ObjectPoints, PointErrorsOfEveryTypeAndFlag)
{
  observe(images[0], 7, TARGET, ImagePoint::UNCODED_UNIDENTIFIED);
  observe(images[1], 7, TARGET + BaVec3d<double>(0, 0, 20), ImagePoint::LINE_FEATURE);
  images[1]->getPoint(7).blocked = true;
  observe(images[2], 7, TARGET, ImagePoint::CODED);
  images[2]->setBlocked(true);
  images[2]->getPoint(7).deviation = BaVec2d<double>(9, 9);
  calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT, TARGET), 7);

  calibration.computePointErrors(7);
  EXPECT_LT(images[0]->getPoint(7).deviation.length(), 1e-9);
  EXPECT_GT(images[1]->getPoint(7).deviation.length(), 1.0);
  EXPECT_EQ(images[2]->getPoint(7).deviation, BaVec2d<double>(9, 9));
  EXPECT_DEATH(calibration.computePointErrors(8), "Internal program error: invalid object point 8");
}

TEST_F(ObjectPoints, TypesSummariseObservationsAndRoles)
{
  observe(images[0], 1, TARGET, ImagePoint::LINE_FEATURE);
  observe(images[1], 1, TARGET, ImagePoint::CODED);
  observe(images[2], 1, TARGET, ImagePoint::PIXEL_FEATURE);
  observe(images[0], 2, TARGET, ImagePoint::LINE_FEATURE);
  observe(images[1], 2, TARGET, ImagePoint::MATCHING_FEATURE);
  observe(images[2], 2, TARGET, ImagePoint::UNCODED);
  observe(images[0], 3, TARGET, ImagePoint::CODED);
  observe(images[0], 9, TARGET, ImagePoint::CODED);
  observe(images[1], 4, TARGET, ImagePoint::CODED);
  images[1]->getPoint(4).outlier = true;
  for (int id : {1, 2, 3, 4, 5, 6, 7})
    calibration.createObjectPoint(objectPoint(ObjectPoint::CODED_POINT), id);
  ScaleBar* bar = new ScaleBar(QStringLiteral("bar"), 3, 99, 100.0, 1.0, 0.0, 20.0);
  bar->setBlocked(false);
  calibration.addScaleBar(bar);
  calibration.addAdapter(new Adapter(Adapter::POINTS_2, 5, 2, 6, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0.0));

  std::map<int, ObjPointType> types{{42, ObjPointType()}};
  calibration.computeObjPointTypes(types);

  ASSERT_EQ(types.size(), 7u);
  EXPECT_EQ(types[1].type, ImagePoint::CODED);
  EXPECT_TRUE(types[1].coded && types[1].feature && !types[1].uncoded);
  EXPECT_EQ(types[2].type, ImagePoint::MATCHING_FEATURE);
  EXPECT_TRUE(types[2].feature && types[2].adapterMark && !types[2].coded);
  // A scale-bar point is never coded or feature.
  EXPECT_TRUE(types[3].scaleBar);
  EXPECT_FALSE(types[3].coded || types[3].uncoded);
  EXPECT_EQ(types[3].type, ImagePoint::CODED);
  // Outliers do not count; no usable observation leaves a plain uncoded point.
  EXPECT_TRUE(types[4].uncoded);
  EXPECT_EQ(types[4].type, ImagePoint::UNCODED);
  EXPECT_TRUE(types[5].adapterMark && !types[5].uncoded);
  EXPECT_TRUE(types[6].adapterResult && !types[6].uncoded);
  EXPECT_TRUE(types[7].uncoded);
}

TEST_F(ObjectPoints, CheckTypeFromTheImagesOfThePoint)
{
  struct Case
  {
    const char* name;
    std::vector<ImagePoint::Type_t> measured; // in images 0, 1, 2, ...
    bool checkPlane;
    ObjectPoint::Type_t type;
    bool turnedIntoFeature;
  };
  const ImagePoint::Type_t C = ImagePoint::CODED, U = ImagePoint::UNCODED, L = ImagePoint::LINE_FEATURE,
                           X = ImagePoint::UNCODED_UNIDENTIFIED;
  const std::vector<Case> cases = {
      {"coded and uncoded", {U, C}, true, ObjectPoint::CODED_POINT, false},
      {"uncoded in two images, plane checked", {U, U}, true, ObjectPoint::ELLIPSE_FEATURE_POINT, true},
      {"uncoded in two images, unchecked", {U, U}, false, ObjectPoint::UNCODED_POINT, false},
      {"uncoded spanning space", {U, U, U}, true, ObjectPoint::UNCODED_POINT, false},
      {"uncoded beside unidentified marks", {U, X, X, U}, true, ObjectPoint::ELLIPSE_FEATURE_POINT, true},
      {"one mark", {C, L}, false, ObjectPoint::LINE_FEATURE_POINT, true},
      {"no mark", {L, X}, false, ObjectPoint::LINE_FEATURE_POINT, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Calibration& cal = calibration;
    const int id = 100;
    for (std::size_t i = 0; i < c.measured.size(); ++i)
      observe(images[i], id, TARGET, c.measured[i]);
    ObjectPoint& point = cal.createObjectPoint(objectPoint(ObjectPoint::GRAY_MATCHING_POINT, TARGET), id);
    point.setFeatureFixed(true);
    cal.checkPointType(id, c.checkPlane);
    EXPECT_EQ(point.getType(), c.type);
    EXPECT_EQ(point.isFeatureFixed(), c.type == ObjectPoint::CODED_POINT || c.type == ObjectPoint::UNCODED_POINT);
    for (std::size_t i = 0; i < c.measured.size(); ++i)
    {
      const ImagePoint::Type_t now = images[i]->getPoint(id).type;
      const bool mark = c.measured[i] == C || c.measured[i] == U;
      EXPECT_EQ(now, mark && c.turnedIntoFeature ? ImagePoint::ELLIPSE_FEATURE : c.measured[i]) << i;
      images[i]->deletePoint(id);
    }
    cal.deleteObjectPoint(id);
  }
}

TEST_F(ObjectPoints, CheckTypeLeavesPasspointsAndMissingPoints)
{
  observe(images[0], 7, TARGET, ImagePoint::UNCODED);
  calibration.createObjectPoint(objectPoint(ObjectPoint::PASS_POINT), 7);
  calibration.checkPointTypes(true);
  EXPECT_EQ(calibration.getObjectPoint(7).getType(), ObjectPoint::PASS_POINT);
  EXPECT_EQ(images[0]->getPoint(7).type, ImagePoint::UNCODED);
  calibration.checkPointType(8, true);
}

namespace
{
// A calibration group with five images around the origin that belongs to an
// orientation of a calibration, whose log it writes.
class CodedStartValues : public ::testing::Test
{
protected:
  CodedStartValues()
  {
    group = new Kyb::Cal::CalibrationGroup(orientation, QStringLiteral("group"));
    Camera* camera = new Camera(group);
    Kyb::Cal::InternalOrientation io;
    io.c = 1000.0;
    camera->setImageSize(1000, 800);
    camera->setOrientation(io);
    const BaVec3d<double> centres[5] = {{0, 0, 1000}, {600, 0, 800}, {0, 600, 800}, {-600, 0, 800}, {0, -600, 800}};
    for (int i = 0; i < 5; ++i)
    {
      images[i] = new Image(camera, centres[i], Kyb::Cal::TestSupport::lookAtAngles(centres[i], {0, 0, 0}, 0.0), false);
      images[i]->setOriented(i % 2 == 0); // unoriented images take part too
    }
  }
  ~CodedStartValues() override { delete orientation; }

  void observe(int image, int id, const BaVec3d<double>& position, const BaVec2d<double>& offset = {0, 0})
  {
    BaVec2d<double> pixel;
    ASSERT_TRUE(images[image]->computeImagePoint(position, pixel));
    images[image]->createPoint(id, imagePoint(ImagePoint::CODED, pixel.x + offset.x, pixel.y + offset.y));
  }

  Calibration calibration{QStringLiteral("oriented.cal")};
  Kyb::Cal::Orientation* orientation = new Kyb::Cal::Orientation(&calibration);
  Kyb::Cal::CalibrationGroup* group;
  Image* images[5];
};
} // namespace

TEST_F(CodedStartValues, LinearPointsOfCodedMarksAndTheBlockingOfMisfits)
{
  for (int i = 0; i < 3; ++i)
  {
    observe(i, 1, TARGET);
    observe(i, 2, TARGET, i == 2 ? BaVec2d<double>(40, 0) : BaVec2d<double>(0, 0));
  }
  images[0]->getPoint(1).outlier = true;
  // Two rays 3 degrees apart are left alone.
  observe(0, 3, TARGET);
  Image* close = new Image(images[0]->getCamera(), {50, 0, 1000},
                           Kyb::Cal::TestSupport::lookAtAngles({50, 0, 1000}, {0, 0, 0}, 0.0), false);
  BaVec2d<double> pixel;
  ASSERT_TRUE(close->computeImagePoint(TARGET, pixel));
  close->createPoint(3, imagePoint(ImagePoint::CODED, pixel.x, pixel.y));

  EXPECT_EQ(group->computeCodedObjectPoints(1.0, 0.75), 1);
  const ObjectPoint& point = group->getObjectPoint(1);
  EXPECT_LT((point.position - TARGET).length(), 1e-6);
  EXPECT_EQ(point.getType(), ObjectPoint::CODED_POINT);
  EXPECT_EQ(point.getThickness(), 0.75);
  EXPECT_FALSE(images[0]->getPoint(1).outlier);
  EXPECT_FALSE(group->objectPointExists(2));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(images[i]->getPoint(2).blocked);
  EXPECT_FALSE(group->objectPointExists(3));
  EXPECT_FALSE(images[0]->getPoint(3).blocked);
  EXPECT_EQ(calibration.getLog(), QStringLiteral("invalid object point: id 2\n"));
}

TEST_F(CodedStartValues, RobustPointsBlockTheRejectedRays)
{
  for (int i = 0; i < 5; ++i)
    observe(i, 1, TARGET, i == 3 ? BaVec2d<double>(0, 30) : BaVec2d<double>(0, 0));
  observe(0, 2, TARGET);
  observe(1, 2, TARGET + BaVec3d<double>(0, 0, 200));

  EXPECT_EQ(group->computeCodedObjectPointsRobust(2.0, 0.5), 1);
  EXPECT_LT((group->getObjectPoint(1).position - TARGET).length(), 1e-6);
  EXPECT_TRUE(images[3]->getPoint(1).blocked);
  EXPECT_FALSE(images[2]->getPoint(1).blocked);
  EXPECT_TRUE(calibration.getLog().contains(QStringLiteral("invalid point 1 in image 4 (")));
  EXPECT_FALSE(group->objectPointExists(2));
  EXPECT_TRUE(images[0]->getPoint(2).blocked);
  EXPECT_TRUE(calibration.getLog().contains(QStringLiteral("invalid object point: id 2\n")));
}

TEST(CodedStartValuesAlone, OneImageGivesNothing)
{
  Kyb::Cal::CalibrationGroup group(nullptr, QStringLiteral("alone"));
  Image* image = new Image(new Camera(&group));
  image->createPoint(1, imagePoint(ImagePoint::CODED));
  EXPECT_EQ(group.computeCodedObjectPoints(1.0, 0.0), 0);
  EXPECT_EQ(group.computeCodedObjectPointsRobust(1.0, 0.0), 0);
}
