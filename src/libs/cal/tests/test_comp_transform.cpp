// Moving a calibration into the frame of its coordinate-system definition.
#include "KybCALImage.h"
#include "KybCalibration.h"

#include "math_transformation.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Transformation;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::CoordSystem321;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;
using Vec = BaVec3d<double>;

// The points in the target frame; the calibration holds them moved by
// `measuredFrame` (half size, turned and shifted).
const std::map<int, Vec> TRUTH = {{1, {0, 0, 0}},     {2, {100, 10, 5}},  {3, {20, 90, -8}}, {4, {50, -30, 12}},
                                  {5, {-40, 60, 30}}, {6, {70, 70, -20}}, {7, {30, -50, 40}}};
const Transformation measuredFrame(Vec(10, -20, 5), Vec(0.3, -0.2, 0.5), 0.5);

void expectNear(const Vec& expected, const Vec& actual, double tolerance)
{
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// One camera with one oriented image that observes every point as a coded mark.
class Block
{
public:
  Block()
  {
    camera = new Camera(&calibration);
    image = new Image(camera);
    image->setOriented(true);
    for (const auto& [id, position] : TRUTH)
      addPoint(id, measuredFrame.transformPoint(position), ImagePoint::CODED);
  }

  void addPoint(int id, const Vec& position, ImagePoint::Type_t type)
  {
    image->createPoint(id, ImagePoint(type, BaVec2d<double>(0, 0), BaVec2d<double>(1, 1), false, false, 1, 1, 0));
    calibration.createObjectPoint(position, false, id);
  }

  ScaleBar* addBar(int a, int b, double length)
  {
    auto* bar = new ScaleBar(QStringLiteral("bar"), a, b, length, 1.0, 0.0, 20.0);
    calibration.addScaleBar(bar);
    return bar;
  }

  // A bar of the true length between points 1 and 2: the scale becomes 2.
  void addTrueBar() { addBar(1, 2, (TRUTH.at(1) - TRUTH.at(2)).length()); }

  void setCoordSystem(CoordSystem::Type_t type, const CoordSystem321& cs321 = {})
  {
    CoordSystem cs = calibration.getCoordinateSystem();
    cs.setType(type);
    cs.setCoordinateSystem321(cs321);
    calibration.setCoordinateSystem(cs);
  }

  bool run(bool checkScaleBars = false, double tolerance = -1.0)
  {
    return calibration.transformCoordinateSystem(20.0, tolerance, checkScaleBars, error);
  }

  Vec position(int id) const { return calibration.getObjectPoint(id).position; }

  std::map<int, Vec> positions() const
  {
    std::map<int, Vec> result;
    for (const auto& [id, point] : calibration.getObjectPointContainer())
      result[id] = point.position;
    return result;
  }

  void expectTruth(double tolerance = 1e-7)
  {
    for (const auto& [id, truth] : TRUTH)
      expectNear(truth, position(id), tolerance);
  }

  Calibration calibration{QStringLiteral("transform.cal")};
  Camera* camera;
  Image* image;
  QString error{QStringLiteral("old text")};
};

class TransformTest : public ::testing::Test, public Block
{};

// A 3-2-1 definition whose targets are the true coordinates: primary points
// 1 to 3, secondary 4 and 5, tertiary 6.
CoordSystem321 trueDefinition(int mode, bool primaryPositive, bool secondaryPositive)
{
  CoordSystem321 cs;
  cs.mode = mode;
  cs.flag1 = primaryPositive;
  cs.flag2 = secondaryPositive;
  const int primary = cs.isModeZZZ() ? 2 : cs.isModeYYY() ? 1 : 0;
  const int secondary = cs.isModeZZ() ? 2 : cs.isModeYY() ? 1 : 0;
  const int tertiary = cs.isModeZ() ? 2 : cs.isModeY() ? 1 : 0;
  const int axes[6] = {primary, primary, primary, secondary, secondary, tertiary};
  for (int k = 0; k < 6; ++k)
  {
    cs.entries[k].pointId = k + 1;
    cs.entries[k].nominal = TRUTH.at(k + 1)[axes[k]];
  }
  return cs;
}

TEST_F(TransformTest, WithoutUnblockedScaleBarNothingChanges)
{
  setCoordSystem(CoordSystem::TYPE_321, trueDefinition(0, true, true));
  const auto before = positions();
  EXPECT_TRUE(run());
  addBar(1, 2, 10.0)->setBlocked(true);
  EXPECT_TRUE(run());
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(before, positions());
}

TEST_F(TransformTest, ScaleOnlyMovesImagesOfEveryKindAndTurnsNormals)
{
  addTrueBar();
  auto* blockedImage = new Image(camera);
  blockedImage->setBlocked(true);
  auto* blockedCamera = new Camera(&calibration);
  blockedCamera->setBlocked(true);
  auto* imageOfBlockedCamera = new Image(blockedCamera);
  const Image* images[] = {image, blockedImage, imageOfBlockedCamera};
  const Vec object = position(7);
  // The point in each camera's frame, which a similarity only scales.
  std::vector<Vec> inCamera;
  for (Image* each : {image, blockedImage, imageOfBlockedCamera})
  {
    each->setPrjCenter(Vec(5, 6, 300));
    each->setAngles(Vec(0.1, 0.2, -0.3));
    inCamera.push_back(Transformation(Vec(0, 0, 0), each->getAngles(), 1).rotateVector(object - each->getPrjCenter()));
  }
  calibration.getObjectPoint(7).normal = Kyb::BaVec3d<float>(0.0f, 0.6f, 0.8f);

  ASSERT_TRUE(run()) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  for (const auto& [id, truth] : TRUTH)
    expectNear(measuredFrame.transformPoint(truth) * 2.0, position(id), 1e-9);
  for (std::size_t k = 0; k < 3; ++k)
  {
    const Image* each = images[k];
    const Vec moved =
        Transformation(Vec(0, 0, 0), each->getAngles(), 1).rotateVector(position(7) - each->getPrjCenter());
    expectNear(inCamera[k] * 2.0, moved, 1e-9);
  }
  // A pure scale leaves the direction and length of a normal alone.
  const auto normal = calibration.getObjectPoint(7).normal;
  EXPECT_NEAR(0.6f, normal.y, 1e-6);
  EXPECT_NEAR(0.8f, normal.z, 1e-6);
}

TEST_F(TransformTest, TransformTurnsNormalsWithoutScaleAndCarriesErrors)
{
  calibration.getObjectPoint(1).normal = Kyb::BaVec3d<float>(1.0f, 0.0f, 0.0f);
  calibration.getObjectPoint(1).deviation = Vec(0.1, 0, 0);
  const Transformation turnAndScale(Vec(1, 2, 3), Vec(0, 0, M_PI / 2), 3.0);
  const Vec rotated = Transformation(Vec(0, 0, 0), Vec(0, 0, M_PI / 2), 1.0).rotateVector(Vec(1, 0, 0));
  EXPECT_TRUE(calibration.transform(turnAndScale));
  const auto& point = calibration.getObjectPoint(1);
  expectNear(rotated, Vec(point.normal.x, point.normal.y, point.normal.z), 1e-6);
  expectNear(rotated * 0.3, point.deviation, 1e-12);
}

TEST_F(TransformTest, ThreeTwoOneReachesTheTargetsInEveryModeAndOneFlagPairGivesTheTruth)
{
  addTrueBar();
  const auto measured = positions();
  for (int mode = 0; mode < 6; ++mode)
  {
    int truthfulPairs = 0;
    for (const bool primaryPositive : {false, true})
      for (const bool secondaryPositive : {false, true})
      {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " flags " << primaryPositive << secondaryPositive);
        for (const auto& [id, p] : measured)
          calibration.getObjectPoint(id).position = p;
        const CoordSystem321 cs = trueDefinition(mode, primaryPositive, secondaryPositive);
        setCoordSystem(CoordSystem::TYPE_321, cs);
        ASSERT_TRUE(run()) << error.toStdString();
        const int primary = cs.isModeZZZ() ? 2 : cs.isModeYYY() ? 1 : 0;
        const int secondary = cs.isModeZZ() ? 2 : cs.isModeYY() ? 1 : 0;
        const int tertiary = cs.isModeZ() ? 2 : cs.isModeY() ? 1 : 0;
        const int axes[6] = {primary, primary, primary, secondary, secondary, tertiary};
        for (int k = 0; k < 6; ++k)
        {
          const Vec p = position(k + 1);
          EXPECT_NEAR(cs.entries[k].nominal, axes[k] == 0 ? p.x : axes[k] == 1 ? p.y : p.z, 1e-7) << "entry " << k;
        }
        bool truthful = true;
        for (const auto& [id, truth] : TRUTH)
          truthful = truthful && (truth - position(id)).length() < 1e-6;
        truthfulPairs += truthful;
      }
    EXPECT_EQ(1, truthfulPairs) << "mode " << mode;
  }
}

TEST_F(TransformTest, ThreeTwoOnePlaneAlreadyInPlaceIsTurnedForItsStartValues)
{
  // All three primary points on z = 0 with targets 0: the construction needs
  // separated start values and turns the configuration first.
  for (const auto& [id, truth] : TRUTH)
    calibration.getObjectPoint(id).position = Vec(truth.x, truth.y, id <= 3 ? 0.0 : truth.z);
  addBar(1, 2, (position(1) - position(2)).length());
  CoordSystem321 cs = trueDefinition(0, true, true);
  for (int k = 0; k < 3; ++k)
    cs.entries[k].nominal = 0.0;
  setCoordSystem(CoordSystem::TYPE_321, cs);
  const auto before = positions();
  ASSERT_TRUE(run()) << error.toStdString();
  for (int id = 1; id <= 3; ++id)
    EXPECT_NEAR(0.0, position(id).z, 1e-7);
  EXPECT_NEAR(TRUTH.at(4).y, position(4).y, 1e-7);
  EXPECT_NEAR(TRUTH.at(6).x, position(6).x, 1e-7);
  // Distances stay: the bar has the true length.
  EXPECT_NEAR((before.at(5) - before.at(7)).length(), (position(5) - position(7)).length(), 1e-7);
}

TEST_F(TransformTest, ThreeTwoOneRaisesTheScaleUntilThePrimaryTargetsCanBeReached)
{
  addTrueBar();
  CoordSystem321 cs = trueDefinition(0, true, true);
  const double trueSpan = (TRUTH.at(1) - TRUTH.at(3)).length();
  cs.entries[2].nominal = cs.entries[0].nominal + 1.5 * trueSpan;
  setCoordSystem(CoordSystem::TYPE_321, cs);
  ASSERT_TRUE(run()) << error.toStdString();
  EXPECT_NEAR(1.5 * trueSpan, (position(1) - position(3)).length(), 1e-7);

  cs.entries[2].nominal = cs.entries[0].nominal + 2.1 * trueSpan;
  setCoordSystem(CoordSystem::TYPE_321, cs);
  const auto before = positions();
  EXPECT_FALSE(run());
  EXPECT_EQ(QStringLiteral("the scaling is too large."), error);
  EXPECT_EQ(before, positions());
}

TEST_F(TransformTest, FailuresLeaveTheCalibrationUnchangedWithOneMessage)
{
  struct Case
  {
    const char* name;
    std::function<void(Block&)> setUp;
    const char* message;
  };
  const Case cases[] = {
      {"missing point", [](Block& t) { t.addBar(1, 99, 10.0); }, "object point 99 does not exist."},
      {"feature point",
       [](Block& t) {
         t.addPoint(8, Vec(1, 2, 3), ImagePoint::ELLIPSE_FEATURE);
         t.addBar(1, 8, 10.0);
       },
       "the point 8 is a feature point."},
      {"observed only by an outlier",
       [](Block& t) {
         t.image->getPoint(7).outlier = true;
         t.addBar(1, 7, 10.0);
       },
       "the point 7 is a feature point."},
      {"identical points",
       [](Block& t) {
         t.addPoint(8, t.position(1), ImagePoint::CODED);
         t.addBar(1, 8, 10.0);
       },
       "some points are identical."},
      {"uncoded bar without identified points",
       [](Block& t) {
         auto* bar = new ScaleBar(QStringLiteral("row"), 1, 2, 5.0, 10.0, 4, 0.0, 20.0);
         bar->setBlocked(false);
         t.calibration.addScaleBar(bar);
       },
       "there are no scale bars defined."},
      {"primary points that never separate",
       [](Block& t) {
         t.addTrueBar();
         CoordSystem321 cs = trueDefinition(0, true, true);
         cs.entries[1].pointId = 1;
         cs.entries[1].nominal = cs.entries[0].nominal;
         t.setCoordSystem(CoordSystem::TYPE_321, cs);
       },
       "error computing start values."},
      {"tertiary point missing",
       [](Block& t) {
         t.addTrueBar();
         CoordSystem321 cs = trueDefinition(0, true, true);
         cs.entries[5].pointId = 42;
         t.setCoordSystem(CoordSystem::TYPE_321, cs);
       },
       "object point 42 does not exist."},
      {"too few weighted points",
       [](Block& t) {
         t.addTrueBar();
         CoordSystem cs;
         cs.setType(CoordSystem::TYPE_WEIGHTED_FIT);
         cs.createPoint(1, TRUTH.at(1), Vec(1, 1, 1));
         cs.createPoint(2, TRUTH.at(2), Vec(1, 1, 1));
         t.calibration.setCoordinateSystem(cs);
       },
       "there are not enough points."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Block t;
    c.setUp(t);
    const auto before = t.positions();
    EXPECT_FALSE(t.run(true));
    EXPECT_EQ(QString::fromUtf8(c.message), t.error);
    EXPECT_EQ(before, t.positions());
  }
}

TEST_F(TransformTest, ScaleBarsThatDisagreeFailOnlyWhenChecked)
{
  const double d12 = (TRUTH.at(1) - TRUTH.at(2)).length();
  const double d13 = (TRUTH.at(1) - TRUTH.at(3)).length();
  addBar(1, 2, d12);
  addBar(1, 3, 1.06 * d13);
  const auto before = positions();
  EXPECT_FALSE(run(true));
  EXPECT_EQ(QStringLiteral("the scale bars do not math the object points."), error);
  EXPECT_EQ(before, positions());

  ASSERT_TRUE(run(false));
  EXPECT_TRUE(error.isEmpty());
  // The mean of the two scales, 2 and 2.12.
  EXPECT_NEAR(2.06 * (before.at(4) - before.at(5)).length(), (position(4) - position(5)).length(), 1e-9);
}

// Observed axes per observation point (1 x, 2 y, 4 z) and whether the fit
// may run.
TEST_F(TransformTest, ObservationPointFitNeedsThreeTwoOneObservedCoordinates)
{
  struct Case
  {
    unsigned int axes[3];
    bool fits;
  };
  const Case cases[] = {
      {{7, 3, 1}, true}, {{7, 7, 0}, false}, {{3, 3, 1}, false}, {{7, 1, 1}, false}, {{7, 7, 7}, true}};
  addTrueBar();
  const auto measured = positions();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.axes[0] << c.axes[1] << c.axes[2]);
    for (const auto& [id, p] : measured)
      calibration.getObjectPoint(id).position = p;
    for (int id = 1; id <= 3; ++id)
    {
      calibration.deleteObservPoint(id);
      if (c.axes[id - 1] != 0)
        calibration.createObservPoint(id, ObservPoint(c.axes[id - 1], TRUTH.at(id), Vec(1, 1, 1), false));
    }
    EXPECT_EQ(c.fits, run());
    if (c.fits)
      expectTruth();
    else
      EXPECT_EQ(QStringLiteral("there are not enough measured coordinates."), error);
  }
}

TEST_F(TransformTest, WeightedPointFitCarriesThePointsOntoTheirNominals)
{
  addTrueBar();
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_WEIGHTED_FIT);
  for (int id : {1, 3, 5, 7})
    cs.createPoint(id, TRUTH.at(id), Vec(1, 1, 1));
  calibration.setCoordinateSystem(cs);
  ASSERT_TRUE(run()) << error.toStdString();
  expectTruth();
}

TEST_F(TransformTest, IdentifiedPointFitRenumbersTheListAfterTheObjectPoints)
{
  addTrueBar();
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_IDENTIFIED_FIT);
  for (int id : {2, 3, 5, 6})
    cs.createPoint(100 + id, TRUTH.at(id), Vec(1, 1, 1));
  cs.createPoint(300, Vec(500, 500, 500), Vec(1, 1, 1));
  calibration.setCoordinateSystem(cs);
  ASSERT_TRUE(run()) << error.toStdString();
  expectTruth(1e-6);
  std::multimap<int, Vec> expected = {{-1, Vec(500, 500, 500)}};
  for (int id : {2, 3, 5, 6})
    expected.emplace(id, TRUTH.at(id));
  std::multimap<int, Vec> listed;
  const CoordSystem& renumbered = calibration.getCoordinateSystem();
  for (auto it = renumbered.getPointBegin(); it != renumbered.getPointEnd(); ++it)
    listed.emplace(it->first, it->second.nominal);
  EXPECT_EQ(expected, listed);
}

TEST_F(TransformTest, IdentifiedPointFitFailsWithoutMatchingGeometry)
{
  addTrueBar();
  CoordSystem cs;
  cs.setType(CoordSystem::TYPE_IDENTIFIED_FIT);
  cs.createPoint(1, Vec(0, 0, 0), Vec(1, 1, 1));
  cs.createPoint(2, Vec(1, 0, 0), Vec(1, 1, 1));
  cs.createPoint(3, Vec(0, 3, 0), Vec(1, 1, 1));
  calibration.setCoordinateSystem(cs);
  EXPECT_FALSE(run(false, 0.01));
  EXPECT_EQ(QStringLiteral("the transformation points cannot be identified."), error);
}
} // namespace
