#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Time;
using Kyb::Cal::Adapter;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::InternalOrientation;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ObservExtOr;
using Kyb::Cal::ObservIntOr;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;
using V3 = BaVec3d<double>;

namespace
{
ImagePoint imagePoint(ImagePoint::Type_t type)
{
  return ImagePoint(type, BaVec2d<double>(50.0, 50.0), BaVec2d<double>(1.0, 1.0), true, true, 3.0f, 2.0f, 0.0f);
}

InternalOrientation parameters(double base)
{
  InternalOrientation io;
  double value = base;
  for (double* field : {&io.c, &io.x0, &io.y0, &io.a1, &io.a2, &io.a3, &io.b1, &io.b2, &io.e1, &io.e2})
    *field = value++;
  return io;
}

// An oriented, adjusted calibration: a normal and a feature camera with one
// image each, every kind of image point, object points, an adapter, a scale
// bar and observations with residuals.
class Reset : public ::testing::Test
{
protected:
  Reset()
  {
    normal = new Camera(&calibration);
    feature = new Camera(&calibration);
    feature->setFeature(true);
    for (Camera* camera : {normal, feature})
    {
      camera->setOrientationDefault(parameters(100.0));
      camera->setOrientation(parameters(1.0));
      camera->setOrientationError(parameters(0.5));
    }
    image = new Image(normal);
    featureImage = new Image(feature);
    for (Image* each : {image, featureImage})
    {
      each->setPrjCenterDefault(V3(1, 2, 3));
      each->setAnglesDefault(V3(0.1, 0.2, 0.3));
      each->setPrjCenter(V3(10, 20, 30));
      each->setAngles(V3(1, 1, 1));
      each->setPrjCenterError(V3(0.1, 0.1, 0.1));
      each->setAnglesError(V3(0.01, 0.01, 0.01));
      each->setOriented(true);
      each->setUsedUnoriented(true);
      each->setBack(true);
    }
    image->createPoint(1, imagePoint(ImagePoint::CODED));      // coded
    image->createPoint(1001, imagePoint(ImagePoint::UNCODED)); // identified uncoded
    image->createPoint(-3, imagePoint(ImagePoint::UNCODED_UNIDENTIFIED));
    image->createPoint(7, imagePoint(ImagePoint::ELLIPSE_FEATURE));
    image->createPoint(8, imagePoint(ImagePoint::PIXEL_FEATURE));
    image->createPoint(9, imagePoint(ImagePoint::MATCHING_FEATURE));
    image->createPoint(10, imagePoint(ImagePoint::LINE_FEATURE));
    image->getPoint(1).deviation = {0.5, 0.5};

    for (int id : {1, 1001, 7})
      calibration.createObjectPoint(V3(id, 0, 0), false, id);
    ObjectPoint pass(V3(5, 5, 5), false);
    pass.setType(ObjectPoint::PASS_POINT);
    calibration.createObjectPoint(pass, 50);
    calibration.addAdapter(new Adapter(Adapter::POINTS_2, 1, 7, 1001, V3(0, 0, 0), V3(2, 0, 0), V3(1, 0, 0), 0.0));

    CoordSystem system;
    system.setType(CoordSystem::TYPE_321);
    CoordSystem321 cs;
    for (auto& entry : cs.entries)
      entry.deviation = 0.25;
    system.setCoordinateSystem321(cs);
    system.createPoint(50, V3(5, 5, 5), V3(1, 1, 1)).deviation = {0.1, 0.2, 0.3};
    calibration.setCoordinateSystem(system);

    auto* bar = new ScaleBar(QStringLiteral("bar"), 1, 7, 100.0, 1.0, 0.0, 20.0);
    bar->setError(0.7);
    calibration.addScaleBar(bar);
    ObservPoint observation(ObservPoint::X, V3(1, 2, 3), V3(1, 1, 1), false);
    observation.deviation = {1, 2, 3};
    calibration.createObservPoint(50, observation);
    auto* extOr = new ObservExtOr();
    extOr->prjCenterError = {1, 1, 1};
    extOr->anglesError = {2, 2, 2};
    calibration.addObservExtOr(extOr);
    auto* intOr = new ObservIntOr();
    intOr->error = parameters(3.0);
    calibration.addObservIntOr(intOr);

    calibration.setOrientationTime(Time(100, 5));
    calibration.setBundleAdjustmentTime(Time(200, 6));
    calibration.setAverageError(0.3);
  }

  std::vector<int> ids(const Image* of) const
  {
    std::vector<int> result;
    for (auto it = of->getPointBegin(); it != of->getPointEnd(); ++it)
      result.push_back(it->first);
    return result;
  }

  Calibration calibration{QStringLiteral("reset.cal")};
  Camera* normal;
  Camera* feature;
  Image* image;
  Image* featureImage;
};
} // namespace

TEST_F(Reset, DefaultResetThrowsAwayTheResultsOnly)
{
  normal->setBlocked(true);
  image->setBlocked(true);
  calibration.reset(0, 0, 0, 0, 0, 0);

  EXPECT_EQ(calibration.getOrientationTime(), Time(0, 0));
  EXPECT_EQ(calibration.getBundleAdjustmentTime(), Time(0, 0));
  EXPECT_EQ(calibration.getAverageError(), 0.0);
  for (const Image* each : {image, featureImage})
  {
    EXPECT_EQ(each->getPrjCenter(), V3(1, 2, 3));
    EXPECT_EQ(each->getAngles(), V3(0.1, 0.2, 0.3));
    EXPECT_EQ(each->getPrjCenterError(), V3(0, 0, 0));
    EXPECT_EQ(each->getAnglesError(), V3(0, 0, 0));
    EXPECT_FALSE(each->isOriented());
    EXPECT_FALSE(each->isUsedUnoriented());
    EXPECT_FALSE(each->isBack());
  }
  // Blocked flags of cameras and images stay; interior orientations too.
  EXPECT_TRUE(normal->isBlocked());
  EXPECT_TRUE(image->getBlocked());
  EXPECT_EQ(normal->getOrientation(), parameters(1.0));
  EXPECT_EQ(normal->getOrientationError(), InternalOrientation());

  // Every image point stays; the identified uncoded one is unidentified again.
  EXPECT_EQ(ids(image), (std::vector<int>{-4, -3, 1, 7, 8, 9, 10}));
  EXPECT_EQ(image->getPoint(-4).type, ImagePoint::UNCODED_UNIDENTIFIED);
  for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
  {
    EXPECT_FALSE(it->second.blocked) << it->first;
    EXPECT_FALSE(it->second.outlier) << it->first;
    EXPECT_EQ(it->second.deviation, BaVec2d<double>(0.0, 0.0)) << it->first;
  }

  ASSERT_EQ(calibration.numberOfObjectPoints(), 1u);
  EXPECT_TRUE(calibration.objectPointExists(50));
  EXPECT_EQ(calibration.numberOfAdapters(), 0u);

  const CoordSystem& system = calibration.getCoordinateSystem();
  EXPECT_EQ(system.getType(), CoordSystem::TYPE_321);
  for (const auto& entry : system.getCoordinateSystem321().entries)
    EXPECT_EQ(entry.deviation, 0.0);
  EXPECT_EQ(system.getPoint(50).deviation, V3(0, 0, 0));
  EXPECT_EQ(system.getPoint(50).nominal, V3(5, 5, 5));

  ASSERT_EQ(calibration.numberOfScaleBars(), 1u);
  EXPECT_EQ((*calibration.getScaleBarBegin())->getError(), 0.0);
  EXPECT_EQ((*calibration.getScaleBarBegin())->getValue(), 100.0);
  ASSERT_TRUE(calibration.observPointExists(50));
  EXPECT_EQ(calibration.getObservPoint(50).deviation, V3(0, 0, 0));
  EXPECT_EQ(calibration.getObservPoint(50).coordinates, V3(1, 2, 3));
  ASSERT_EQ(calibration.numberOfObservExtOrs(), 1u);
  EXPECT_EQ((*calibration.getObservExtOrBegin())->prjCenterError, V3(0, 0, 0));
  EXPECT_EQ((*calibration.getObservExtOrBegin())->anglesError, V3(0, 0, 0));
  ASSERT_EQ(calibration.numberOfObservIntOrs(), 1u);
  EXPECT_EQ((*calibration.getObservIntOrBegin())->error, InternalOrientation());
}

TEST_F(Reset, BlockedFlagsOfFeatureCamerasStay)
{
  normal->setBlocked(true);
  feature->setBlocked(true);
  image->setBlocked(true);
  featureImage->setBlocked(true);
  calibration.reset(Calibration::KEEP_CAMERAS, Calibration::KEEP_POINTS, Calibration::RESET_BLOCKED_FLAGS,
                    Calibration::KEEP_CS, Calibration::RESET_SCALE_BAR_ERRORS,
                    Calibration::RESET_OBSERVATION_RESIDUALS);
  EXPECT_FALSE(normal->isBlocked());
  EXPECT_TRUE(feature->isBlocked());
  EXPECT_FALSE(image->getBlocked());
  EXPECT_FALSE(featureImage->getBlocked());
}

TEST_F(Reset, CamerasGetBackOnlyTheParametersTheirModelFrees)
{
  normal->setModel(std::bitset<Camera::MODEL_BITS>(0b111));
  calibration.reset(Calibration::RESET_CAMERAS, 0, 0, 0, 0, 0);
  InternalOrientation expected = parameters(1.0);
  expected.c = 100.0;
  expected.x0 = 101.0;
  expected.y0 = 102.0;
  EXPECT_EQ(normal->getOrientation(), expected);
  EXPECT_EQ(normal->getOrientationError(), InternalOrientation());
  EXPECT_EQ(feature->getOrientation(), parameters(100.0)); // all ten bits set by default
}

struct PointModeCase
{
  int mode;
  std::vector<int> left;
};

class ResetPointModes : public Reset, public ::testing::WithParamInterface<PointModeCase>
{};

TEST_P(ResetPointModes, DeleteMarkersFeaturesOrBoth)
{
  calibration.reset(0, GetParam().mode, 0, 0, 0, 0);
  EXPECT_EQ(ids(image), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(Modes, ResetPointModes,
                         ::testing::Values(PointModeCase{Calibration::DELETE_MARKER_POINTS, {7, 8, 9, 10}},
                                           PointModeCase{Calibration::DELETE_FEATURE_POINTS, {-4, -3, 1}},
                                           PointModeCase{Calibration::DELETE_ALL_POINTS, {}},
                                           // Unknown values act like keeping the points.
                                           PointModeCase{9, {-4, -3, 1, 7, 8, 9, 10}}));

TEST_F(Reset, InputCanBeDeletedToo)
{
  calibration.reset(0, 0, 0, Calibration::RESET_CS, Calibration::DELETE_SCALE_BARS, Calibration::DELETE_OBSERVATIONS);
  EXPECT_EQ(calibration.getCoordinateSystem().getType(), CoordSystem::TYPE_OBSERVATION_POINTS);
  EXPECT_TRUE(calibration.getCoordinateSystem().pointExists(50));
  EXPECT_EQ(calibration.numberOfScaleBars(), 0u);
  EXPECT_EQ(calibration.numberOfObservPoints(), 0u);
  EXPECT_EQ(calibration.numberOfObservExtOrs(), 0u);
  EXPECT_EQ(calibration.numberOfObservIntOrs(), 0u);
  // Passpoints survive every reset.
  EXPECT_TRUE(calibration.objectPointExists(50));
}
