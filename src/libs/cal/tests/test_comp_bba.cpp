#include "cal_synthetic_block.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "kyb_progress.h"
#include "math_transformation.h"

#include <QObject>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::BundleAdjustment;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::CoordSystem;
using Kyb::Cal::Error_t;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::InternalOrientation;
using Kyb::Cal::ObjectPoint;
using Kyb::Cal::ObservPoint;
using Kyb::Cal::ScaleBar;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::SyntheticBlock;

namespace
{
constexpr unsigned int ALL_BUT_A3 = 0x1DF;

// A noise-free block of one camera with the 3-2-1 datum and scale bars on
// true values.
std::unique_ptr<SyntheticBlock> makeBlock(unsigned int points, bool perturbOrientation, bool perturbPoints,
                                          bool perturbCamera, double noise = 0.0)
{
  BlockOptions options;
  options.points = points;
  options.noise = noise;
  options.datum321 = true;
  options.perturbStartValues = perturbOrientation || perturbPoints;
  options.perturbInteriorOrientation = perturbCamera;
  auto block = std::make_unique<SyntheticBlock>(options);
  Calibration& calibration = block->calibration();
  calibration.getCameraById(1)->setModel(ALL_BUT_A3);
  if (!perturbPoints)
    for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
      it->second.position = block->truth().points.at(it->first);
  if (!perturbOrientation)
    for (const auto& image : block->truth().images)
    {
      block->image(image.key).setPrjCenter(image.prjCenter);
      block->image(image.key).setAngles(image.angles);
    }
  return block;
}

std::vector<Image*> images(SyntheticBlock& block)
{
  std::vector<Image*> result;
  for (const auto& image : block.truth().images)
    result.push_back(&block.image(image.key));
  return result;
}

void expectTruth(SyntheticBlock& block, bool camera)
{
  for (const auto& truth : block.truth().images)
  {
    const Image& image = block.image(truth.key);
    EXPECT_NEAR((image.getPrjCenter() - truth.prjCenter).length(), 0.0, 1e-6) << "image " << truth.key.second;
    EXPECT_NEAR((image.getAngles() - truth.angles).length(), 0.0, 1e-9) << "image " << truth.key.second;
  }
  EXPECT_LT(block.maxPointError(), 1e-6);
  if (camera)
  {
    const InternalOrientation& io = block.calibration().getCameraById(1)->getOrientation();
    const InternalOrientation& expected = block.truth().cameras.at(1);
    EXPECT_NEAR(io.c, expected.c, 1e-6);
    EXPECT_NEAR(io.x0, expected.x0, 1e-6);
    EXPECT_NEAR(io.a1, expected.a1, 1e-15);
    EXPECT_NEAR(io.b1, expected.b1, 1e-13);
    EXPECT_NEAR(io.e1, expected.e1, 1e-12);
  }
}

bool adjust(SyntheticBlock& block, Calibration::BBAMode_t mode, Error_t& error, bool computeErrors = false,
            unsigned int maxIterations = 30, double* deviation = nullptr, bool useDependencies = false)
{
  double value = -1.0;
  const bool success = block.calibration().bundleAdjustment(mode, 0, maxIterations, 20.0, useDependencies,
                                                            computeErrors, value, error, -1, -1);
  if (deviation)
    *deviation = value;
  return success;
}
} // namespace

class CompBbaModes : public testing::TestWithParam<Calibration::BBAMode_t>
{};

TEST_P(CompBbaModes, NoiseFreeBlockGivesBackTheTruth)
{
  const Calibration::BBAMode_t mode = GetParam();
  const bool points = mode == Calibration::BBA_ORIENTATION_POINTS || mode == Calibration::BBA_ALL;
  const bool camera = mode == Calibration::BBA_ORIENTATION_CAMERAS || mode == Calibration::BBA_ALL;
  const auto block = makeBlock(60, true, points, camera);
  const unsigned int scaleBars = block->calibration().numberOfScaleBars();

  Error_t error = Kyb::Cal::ERROR_NONE;
  double deviation = -1.0;
  ASSERT_TRUE(adjust(*block, mode, error, false, 30, &deviation)) << error;
  EXPECT_LT(deviation, 1e-6);
  expectTruth(*block, camera);
  EXPECT_EQ(block->calibration().getBundleAdjustment(), nullptr);
  EXPECT_EQ(block->calibration().numberOfScaleBars(), scaleBars);
  EXPECT_EQ(block->calibration().numberOfObservPoints(), 0u);
  EXPECT_GT(block->calibration().getBundleAdjustmentTime(), Kyb::Time(0, 0));
}

INSTANTIATE_TEST_SUITE_P(AllOrdinaryModes, CompBbaModes,
                         testing::Values(Calibration::BBA_ORIENTATION, Calibration::BBA_ORIENTATION_POINTS,
                                         Calibration::BBA_ORIENTATION_CAMERAS, Calibration::BBA_ALL));

TEST(CompBba, FeatureCamerasAreAdjustedOnlyInTheirMode)
{
  const auto block = makeBlock(60, true, false, true);
  Calibration& calibration = block->calibration();
  calibration.getCameraById(1)->setFeature(true);
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    it->second.setFeatureFixed(true);

  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_FALSE(adjust(*block, Calibration::BBA_ORIENTATION, error));
  EXPECT_EQ(error, Kyb::Cal::ERROR_TOO_FEW_OBSERVATIONS);
  ASSERT_TRUE(adjust(*block, Calibration::BBA_FEATURE_CAMERAS, error)) << error;
  expectTruth(*block, true);
}

// The smallest benchmark block with 0.03 pixel noise: the a-posteriori image
// error matches the noise and the points lie within their standard deviations.
TEST(CompBba, NoisyBlockMatchesItsNoiseAndItsStandardDeviations)
{
  constexpr double NOISE = 0.03;
  const auto block = makeBlock(250, true, true, true, NOISE);
  Calibration& calibration = block->calibration();

  Error_t error = Kyb::Cal::ERROR_NONE;
  double deviation = -1.0;
  ASSERT_TRUE(adjust(*block, Calibration::BBA_ALL, error, true, 30, &deviation)) << error;

  // The image error per coordinate with the redundancy of the block; the
  // datum rows fit almost exactly and add next to nothing.
  double squares = 0.0;
  for (const Image* image : images(*block))
    for (const auto& [id, point] : image->getPointContainer())
      squares += point.deviation.x * point.deviation.x + point.deviation.y * point.deviation.y;
  double redundancy = 0.0;
  {
    BundleAdjustment counting(&calibration);
    counting.setRunParameters(Calibration::BBA_ALL, false, 20.0);
    ASSERT_TRUE(counting.numberUnknowns());
    redundancy = double(counting.getNumberOfObservations()) - counting.getNumberOfUnknowns();
  }
  ASSERT_GT(redundancy, 0.0);
  EXPECT_NEAR(std::sqrt(squares / redundancy), NOISE, 0.1 * NOISE);
  EXPECT_NEAR(deviation, calibration.getAverageError(), 1e-15);

  unsigned int within = 0, coordinates = 0;
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
  {
    const ObjectPoint& point = it->second;
    const BaVec3d<double> difference = point.position - block->truth().points.at(it->first);
    const double values[3][2] = {
        {difference.x, point.deviation.x}, {difference.y, point.deviation.y}, {difference.z, point.deviation.z}};
    for (const auto& [value, sigma] : values)
    {
      ASSERT_GT(sigma, 0.0) << it->first;
      EXPECT_LT(std::fabs(value), 5.0 * sigma) << it->first;
      within += std::fabs(value) <= 3.0 * sigma;
      ++coordinates;
    }
  }
  EXPECT_GE(within, coordinates * 99 / 100);
}

// A run that fails leaves the calibration as it was before the call.
TEST(CompBba, FailedRunRestoresTheCalibration)
{
  const auto block = makeBlock(60, true, true, false);
  Calibration& calibration = block->calibration();
  Image& image = *images(*block)[0];
  const BaVec3d<double> centre = image.getPrjCenter();
  const int id = calibration.getObjectPointBegin()->first;
  const BaVec3d<double> position = calibration.getObjectPoint(id).position;

  Error_t error = Kyb::Cal::ERROR_NONE;
  double deviation = -1.0;
  // Convergence in the last allowed iteration counts as failure.
  EXPECT_FALSE(adjust(*block, Calibration::BBA_ORIENTATION_POINTS, error, false, 1, &deviation));
  EXPECT_EQ(error, Kyb::Cal::ERROR_COMPUTATION_FAILED);
  EXPECT_EQ(deviation, -1.0);
  EXPECT_EQ(image.getPrjCenter(), centre);
  EXPECT_EQ(calibration.getObjectPoint(id).position, position);
  EXPECT_EQ(calibration.getBundleAdjustmentTime(), Kyb::Time(0, 0));
  EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
}

TEST(CompBba, AbortRequestedBeforeTheRunStopsItAtTheSecondIteration)
{
  const auto block = makeBlock(60, true, false, false);
  const BaVec3d<double> angles = images(*block)[3]->getAngles();
  Kyb::Progress::setAbortFlag(true);
  Error_t error = Kyb::Cal::ERROR_NONE;
  const bool success = adjust(*block, Calibration::BBA_ORIENTATION, error);
  Kyb::Progress::setAbortFlag(false);
  EXPECT_FALSE(success);
  EXPECT_EQ(error, Kyb::Cal::ERROR_USER_ABORT);
  EXPECT_EQ(images(*block)[3]->getAngles(), angles);
}

TEST(CompBba, RejectedDefinitionsAndMissingObservations)
{
  struct Case
  {
    const char* name;
    void (*prepare)(SyntheticBlock&);
    Calibration::BBAMode_t mode;
    Error_t expected;
  };
  const Case cases[] = {
      {"observation point without object point",
       [](SyntheticBlock& b) {
         b.calibration().createObservPoint(999, ObservPoint(1, {}, {1, 1, 1}, false));
       },
       Calibration::BBA_ORIENTATION_POINTS, Kyb::Cal::ERROR_INVALID_CONSTRAINTS},
      {"scale bars without weight",
       [](SyntheticBlock& b) {
         for (auto it = b.calibration().getScaleBarBegin(); it != b.calibration().getScaleBarEnd(); ++it)
           (*it)->setWeight(0.0);
       },
       Calibration::BBA_ALL, Kyb::Cal::ERROR_INVALID_CONSTRAINTS},
      {"image without usable point",
       [](SyntheticBlock& b) {
         Image& image = *images(b)[2];
         for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
           it->second.outlier = true;
       },
       Calibration::BBA_ORIENTATION, Kyb::Cal::ERROR_TOO_FEW_OBSERVATIONS},
      {"feature mode without feature cameras", [](SyntheticBlock&) {}, Calibration::BBA_FEATURE_CAMERAS,
       Kyb::Cal::ERROR_TOO_FEW_OBSERVATIONS},
  };
  for (const Case& c : cases)
  {
    const auto block = makeBlock(30, false, false, false);
    c.prepare(*block);
    Error_t error = Kyb::Cal::ERROR_NONE;
    EXPECT_FALSE(adjust(*block, c.mode, error)) << c.name;
    EXPECT_EQ(error, c.expected) << c.name;
  }
}

TEST(CompBba, AttachedWorkObjectIsUsedAndDeleted)
{
  const auto block = makeBlock(30, false, false, false);
  new BundleAdjustment(&block->calibration());
  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_TRUE(adjust(*block, Calibration::BBA_ORIENTATION, error));
  EXPECT_EQ(block->calibration().getBundleAdjustment(), nullptr);
}

TEST(CompBbaDeathTest, SecondWorkObjectIsAProgrammingError)
{
  Calibration calibration(QStringLiteral("twice.cal"));
  BundleAdjustment first(&calibration);
  EXPECT_DEATH(BundleAdjustment second(&calibration), "this calibration has already a bundleadjustment attached");
}

// With points spread in a plane z = const and no datum of its own, z receives
// three temporary observations, then y two, then x one; existing observation
// points come back unchanged.
TEST(CompBba, TemporaryDatumFollowsThePlaneOfThePoints)
{
  BlockOptions options;
  options.points = 40;
  options.noise = 0.0;
  SyntheticBlock block(options);
  Calibration& calibration = block.calibration();
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    it->second.position.z = 0.0;
  const ObservPoint blocked(ObservPoint::X, {5.0, 0.0, 0.0}, {2.0, 0.0, 0.0}, true);
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    calibration.createObservPoint(it->first, blocked);
  const unsigned int observPoints = calibration.numberOfObservPoints();

  BundleAdjustment bundle(&calibration);
  bundle.setRunParameters(Calibration::BBA_ORIENTATION_POINTS, false, 20.0);
  bundle.supplyDatum();
  unsigned int axes[3] = {0, 0, 0};
  const std::set<int> ids(bundle.getTemporaryObservPointIds().begin(), bundle.getTemporaryObservPointIds().end());
  for (const int id : ids)
  {
    const ObservPoint& point = calibration.getObservPoint(id);
    EXPECT_FALSE(point.blocked);
    axes[0] += point.isX();
    axes[1] += point.isY();
    axes[2] += point.isZ();
  }
  EXPECT_EQ(axes[2], 3u);
  EXPECT_EQ(axes[1], 2u);
  EXPECT_EQ(axes[0], 1u);
  ASSERT_EQ(bundle.getTemporaryScaleBars().size(), 1u);
  EXPECT_EQ(calibration.numberOfScaleBars(), 1u);

  bundle.removeTemporaries();
  EXPECT_EQ(calibration.numberOfScaleBars(), 0u);
  EXPECT_EQ(calibration.numberOfObservPoints(), observPoints);
  for (const auto& [id, point] : calibration.getObservPointContainer())
  {
    EXPECT_TRUE(point.blocked) << id;
    EXPECT_EQ(point.type, ObservPoint::X) << id;
    EXPECT_EQ(point.coordinates, blocked.coordinates) << id;
    EXPECT_EQ(point.weights, blocked.weights) << id;
  }
}

TEST(CompBba, TemporaryScaleBarSpansTheFarthestPairAndSkipsExtraObservations)
{
  BlockOptions options;
  options.points = 6;
  options.noise = 0.0;
  SyntheticBlock block(options);
  Calibration& calibration = block.calibration();
  auto it = calibration.getObjectPointBegin();
  const int first = it->first;
  const int second = (++it)->first;
  for (it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    it->second.extraObservation = it->first != first && it->first != second;

  BundleAdjustment bundle(&calibration);
  bundle.setRunParameters(Calibration::BBA_ORIENTATION_POINTS, false, 20.0);
  bundle.supplyDatum();
  ASSERT_EQ(bundle.getTemporaryScaleBars().size(), 1u);
  const ScaleBar& bar = *bundle.getTemporaryScaleBars()[0];
  EXPECT_EQ(bar.getCoded1(), first);
  EXPECT_EQ(bar.getCoded2(), second);
  EXPECT_DOUBLE_EQ(bar.getValue(),
                   (calibration.getObjectPoint(first).position - calibration.getObjectPoint(second).position).length());
  for (const int id : bundle.getTemporaryObservPointIds())
    EXPECT_TRUE(id == first || id == second) << id;
  bundle.removeTemporaries();
  EXPECT_EQ(calibration.numberOfObservPoints(), 0u);

  calibration.addScaleBar(new ScaleBar(QString(), first, second, 10.0, 1.0, 0.0, 20.0));
  bundle.supplyDatum();
  EXPECT_TRUE(bundle.getTemporaryScaleBars().empty());
}

// Relative images of one camera whose references all lie in another camera
// share six columns; with the dependencies the rigid pair is recovered.
TEST(CompBba, RelativeDependencySharesOneOrientationPerCameraPair)
{
  BlockOptions options;
  options.points = 60;
  options.noise = 0.0;
  options.datum321 = true;
  SyntheticBlock block(options);
  Calibration& calibration = block.calibration();
  Camera* first = calibration.getCameraById(1);
  auto* second = new Camera(&calibration);
  second->setImageSize(first->getImageWidth(), first->getImageHeight());
  second->setR0(first->getR0());
  second->setOrientation(first->getOrientation());
  // The second camera sits 100 mm beside the first one in four of its poses.
  const std::vector<Image*> references = images(block);
  const auto besideOf = [](const BaVec3d<double>& centre, const BaVec3d<double>& angles) {
    return centre + Kyb::Transformation(BaVec3d<double>(), angles, 1.0)
                        .inverse()
                        .transformPoint(BaVec3d<double>(100.0, 0.0, 0.0));
  };
  std::vector<Image*> partners;
  for (std::size_t i = 0; i < 4; ++i)
  {
    const Image& reference = *references[i];
    const BaVec3d<double> centre = besideOf(reference.getPrjCenter(), reference.getAngles());
    auto* image = new Image(second, centre, reference.getAngles(), false);
    image->setOriented(true);
    for (const auto& [id, position] : block.truth().points)
    {
      BaVec2d<double> pixel;
      if (second->computeImagePoint(centre, image->getAngles(), position, pixel))
        image->createPoint(id, ImagePoint(ImagePoint::CODED, pixel, {1.0, 1.0}, false, false, 5.0f, 5.0f, 0.0f));
    }
    image->setDependencyImage(references[i]);
    image->setDependencyMode(Image::DEPENDENCY_MODE_1);
    partners.push_back(image);
  }
  {
    BundleAdjustment bundle(&calibration);
    bundle.setRunParameters(Calibration::BBA_ORIENTATION, true, 20.0);
    ASSERT_TRUE(bundle.numberUnknowns());
    EXPECT_EQ(bundle.getNumberOfUnknowns(), 9u * 6u);
    for (const Image* image : partners)
      EXPECT_EQ(bundle.getImageColumn(image), 48);
  }

  // Turn the references away; the run brings them and their partners back.
  for (std::size_t i = 0; i < 4; ++i)
    references[i]->setAngles(references[i]->getAngles() + BaVec3d<double>(0.004, -0.003, 0.002));
  Error_t error = Kyb::Cal::ERROR_NONE;
  double deviation = -1.0;
  ASSERT_TRUE(adjust(block, Calibration::BBA_ORIENTATION, error, false, 30, &deviation, true)) << error;
  EXPECT_LT(deviation, 1e-6);
  for (std::size_t i = 0; i < 4; ++i)
  {
    const auto& truth = block.truth().images[i];
    EXPECT_NEAR((partners[i]->getPrjCenter() - besideOf(truth.prjCenter, truth.angles)).length(), 0.0, 1e-6) << i;
    EXPECT_NEAR((partners[i]->getAngles() - truth.angles).length(), 0.0, 1e-9) << i;
  }
}

namespace
{
Kyb::Cal::ObservExtOr* observeExterior(Image& image, const BaVec3d<double>& centre, const BaVec3d<double>& angles)
{
  auto* observation = new Kyb::Cal::ObservExtOr();
  observation->image = &image;
  observation->mask = 0x3F;
  observation->prjCenter = centre;
  observation->angles = angles;
  observation->prjCenterWeight = {1.0, 1.0, 1.0};
  observation->anglesWeight = {1.0, 1.0, 1.0};
  return observation;
}

Kyb::Cal::ObservIntOr* observeInterior(Camera& camera, std::uint32_t mask, const InternalOrientation& values)
{
  auto* observation = new Kyb::Cal::ObservIntOr();
  observation->camera = &camera;
  observation->mask = mask;
  observation->orientation = values;
  observation->weight = values;
  observation->weight.c = observation->weight.x0 = observation->weight.a3 = 1.0;
  return observation;
}
} // namespace

// True orientation observations leave the truth in place and get no residual;
// an observed parameter outside the camera model or an observed image with a
// fixed relative orientation cannot be expressed.
TEST(CompBba, ObservedOrientationsTakePartInTheAdjustment)
{
  {
    const auto block = makeBlock(40, true, true, true);
    Calibration& calibration = block->calibration();
    Image& image = *images(*block)[1];
    const auto& truth = block->truth().images[1];
    calibration.addObservExtOr(observeExterior(image, truth.prjCenter, truth.angles));
    calibration.addObservIntOr(observeInterior(*calibration.getCameraById(1), 0x3, block->truth().cameras.at(1)));
    Error_t error = Kyb::Cal::ERROR_NONE;
    ASSERT_TRUE(adjust(*block, Calibration::BBA_ALL, error)) << error;
    expectTruth(*block, true);
    const Kyb::Cal::ObservExtOr& exterior = **calibration.getObservExtOrBegin();
    EXPECT_LT(exterior.prjCenterError.length() + exterior.anglesError.length(), 1e-6);
    EXPECT_LT(std::fabs((*calibration.getObservIntOrBegin())->error.c), 1e-6);
  }
  {
    const auto block = makeBlock(40, false, false, false);
    Calibration& calibration = block->calibration();
    calibration.addObservIntOr(observeInterior(*calibration.getCameraById(1), 0x20, InternalOrientation())); // a3
    Error_t error = Kyb::Cal::ERROR_NONE;
    EXPECT_FALSE(adjust(*block, Calibration::BBA_ORIENTATION_CAMERAS, error));
    EXPECT_EQ(error, Kyb::Cal::ERROR_INVALID_CONSTRAINTS);
  }
  {
    const auto block = makeBlock(40, false, false, false);
    Calibration& calibration = block->calibration();
    Image& image = *images(*block)[1];
    image.setDependencyImage(images(*block)[0]);
    image.setDependencyMode(Image::DEPENDENCY_MODE_1);
    calibration.addObservExtOr(observeExterior(image, image.getPrjCenter(), image.getAngles()));
    Error_t error = Kyb::Cal::ERROR_NONE;
    EXPECT_FALSE(adjust(*block, Calibration::BBA_ORIENTATION, error));
    EXPECT_EQ(error, Kyb::Cal::ERROR_INVALID_CONSTRAINTS);
  }
}

// Without oriented images there is no stored residual to average.
TEST(CompBba, DeviationOfStoredResiduals)
{
  const auto block = makeBlock(30, false, false, false);
  Calibration& calibration = block->calibration();
  for (Image* image : images(*block))
    for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      it->second.deviation = {0.3, 0.4};
  EXPECT_DOUBLE_EQ(calibration.computeBBADeviation(), 0.5);
  EXPECT_DOUBLE_EQ(calibration.getAverageError(), 0.5);
  for (Image* image : images(*block))
    image->setOriented(false);
  EXPECT_EQ(calibration.computeBBADeviation(), 0.0);
  EXPECT_EQ(calibration.getAverageError(), 0.0);
}

// The free network takes its scale from the bars and its frame from the
// user's 3-2-1 definition afterwards: on a noise-free block that is the truth,
// and the definition and the observation points are the user's again.
TEST(CompBbaFreeNet, NoiseFreeBlockLandsInTheUsersFrame)
{
  for (const bool computeErrors : {false, true})
  {
    const auto block = makeBlock(60, true, true, true);
    Calibration& calibration = block->calibration();
    const int observed = calibration.getObjectPointBegin()->first;
    const ObservPoint observation(ObservPoint::Z, {0.0, 0.0, 1e6}, {0.0, 0.0, 1.0}, false);
    calibration.createObservPoint(observed, observation);
    const CoordSystem before = calibration.getCoordinateSystem();

    unsigned int failedPoints = 99;
    double deviation = -1.0;
    Error_t error = Kyb::Cal::ERROR_NONE;
    ASSERT_TRUE(calibration.bundleAdjustmentFreeNet(Calibration::BBA_ALL, 0, 30, 20.0, 1.0, false, computeErrors,
                                                    &failedPoints, deviation, error, -1, -1))
        << error;
    EXPECT_EQ(failedPoints, 0u);
    EXPECT_LT(deviation, 1e-6);
    // The far-off observation played no part.
    expectTruth(*block, true);
    EXPECT_EQ(calibration.getCoordinateSystem().getType(), before.getType());
    EXPECT_EQ(calibration.getCoordinateSystem().getCoordinateSystem321().entries[0].pointId,
              before.getCoordinateSystem321().entries[0].pointId);
    ASSERT_EQ(calibration.numberOfObservPoints(), 1u);
    EXPECT_EQ(calibration.getObservPoint(observed).coordinates, observation.coordinates);
    EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
    if (computeErrors)
    {
      EXPECT_GT(calibration.getObjectPoint(observed).deviation.length(), 0.0);
    }
  }
}

TEST(CompBbaFreeNet, NeedsAnUnblockedScaleBar)
{
  const auto block = makeBlock(30, true, false, false);
  Calibration& calibration = block->calibration();
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
    (*it)->setBlocked(true);
  const BaVec3d<double> centre = images(*block)[0]->getPrjCenter();
  double deviation = -1.0;
  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_FALSE(calibration.bundleAdjustmentFreeNet(Calibration::BBA_ALL, 0, 30, 20.0, 1.0, false, true, nullptr,
                                                   deviation, error, -1, -1));
  EXPECT_EQ(error, Kyb::Cal::ERROR_INVALID_CONSTRAINTS);
  EXPECT_EQ(images(*block)[0]->getPrjCenter(), centre);
  EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
}

TEST(CompBbaFreeNet, FailedRunGivesBackTheUsersDatum)
{
  const auto block = makeBlock(30, true, true, false);
  Calibration& calibration = block->calibration();
  const int observed = calibration.getObjectPointBegin()->first;
  calibration.createObservPoint(observed, ObservPoint(ObservPoint::X, {1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, false));
  const BaVec3d<double> position = calibration.getObjectPoint(observed).position;
  double deviation = -1.0;
  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_FALSE(calibration.bundleAdjustmentFreeNet(Calibration::BBA_ALL, 0, 1, 20.0, 1.0, false, true, nullptr,
                                                   deviation, error, -1, -1));
  EXPECT_EQ(error, Kyb::Cal::ERROR_COMPUTATION_FAILED);
  EXPECT_EQ(calibration.getCoordinateSystem().getType(), CoordSystem::TYPE_321);
  EXPECT_TRUE(calibration.observPointExists(observed));
  EXPECT_EQ(calibration.getObjectPoint(observed).position, position);
  EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
}

// Observations of a blocked image or of a camera outside the run have no
// unknowns to act on; they are left out of the count and of the rows alike.
TEST(CompBba, ObservationsWithoutUnknownsAreLeftOut)
{
  const auto block = makeBlock(30, true, false, false);
  Calibration& calibration = block->calibration();
  Image& blocked = *images(*block)[2];
  blocked.setBlocked(true);
  calibration.addObservExtOr(observeExterior(blocked, {1e6, 0.0, 0.0}, {}));
  auto* feature = new Camera(&calibration);
  feature->setFeature(true);
  calibration.addObservIntOr(observeInterior(*feature, 0x1, InternalOrientation()));
  Error_t error = Kyb::Cal::ERROR_NONE;
  ASSERT_TRUE(adjust(*block, Calibration::BBA_ALL, error)) << error;
  for (const auto& truth : block->truth().images)
  {
    if (&block->image(truth.key) == &blocked)
      continue;
    EXPECT_NEAR((block->image(truth.key).getPrjCenter() - truth.prjCenter).length(), 0.0, 1e-6);
  }
}

TEST(CompBbaFreeNet, FailedTransformationTakesTheAdjustmentBack)
{
  const auto block = makeBlock(30, true, true, false);
  Calibration& calibration = block->calibration();
  CoordSystem system = calibration.getCoordinateSystem();
  Kyb::Cal::CoordSystem321 definition = system.getCoordinateSystem321();
  definition.entries[0].pointId = 99999; // no such point
  system.setCoordinateSystem321(definition);
  calibration.setCoordinateSystem(system);
  const int id = calibration.getObjectPointBegin()->first;
  const BaVec3d<double> position = calibration.getObjectPoint(id).position;
  double deviation = -1.0;
  Error_t error = Kyb::Cal::ERROR_NONE;
  EXPECT_FALSE(calibration.bundleAdjustmentFreeNet(Calibration::BBA_ALL, 0, 30, 20.0, 1.0, false, false, nullptr,
                                                   deviation, error, -1, -1));
  EXPECT_EQ(error, Kyb::Cal::ERROR_INVALID_CONSTRAINTS);
  EXPECT_EQ(calibration.getObjectPoint(id).position, position);
  EXPECT_EQ(calibration.getCoordinateSystem().getCoordinateSystem321().entries[0].pointId, 99999);
}

namespace
{
// Raises the abort flag as soon as the progress reaches the window that
// starts at `from`, as a user would while that part runs.
class AbortFrom : public Kyb::GUIThreadEventCreator
{
public:
  explicit AbortFrom(int from) : m_from(from)
  {
    Kyb::Progress::setEventReceiver(&m_receiver);
    Kyb::Progress::setCreateGUIEvents(true);
    Kyb::Progress::registerGUIEventCreator(this);
  }
  ~AbortFrom() override
  {
    Kyb::Progress::deregisterGUIEventCreator(this);
    Kyb::Progress::setCreateGUIEvents(false);
    Kyb::Progress::setEventReceiver(nullptr);
    Kyb::Progress::setAbortFlag(false);
  }

  Kyb::GUIThreadEvent* createEvent() override
  {
    if (Kyb::Progress::getProgressMin() >= m_from)
      Kyb::Progress::setAbortFlag(true);
    return nullptr;
  }

private:
  int m_from;
  QObject m_receiver;
};
} // namespace

// An abort while the precision is computed fails the second run, after the
// first run and the transformation into the user's frame have moved the
// block: the call gives back the block as it was.
TEST(CompBbaFreeNet, FailedSecondRunTakesTheWholeCallBack)
{
  const auto block = makeBlock(60, true, true, false, 0.03);
  Calibration& calibration = block->calibration();
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
  {
    it->second.deviation = {0.1, 0.2, 0.3};
    it->second.normal = {0.0f, 0.6f, 0.8f};
  }
  for (Image* image : images(*block))
  {
    image->setPrjCenterError({0.01, 0.02, 0.03});
    image->setAnglesError({1e-4, 2e-4, 3e-4});
  }
  struct PointState
  {
    BaVec3d<double> position, deviation;
    BaVec3d<float> normal;
    bool excluded;
  };
  std::map<int, PointState> pointsBefore;
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    pointsBefore[it->first] = {it->second.position, it->second.deviation, it->second.normal, it->second.excluded};
  std::vector<std::array<BaVec3d<double>, 4>> imagesBefore;
  for (const Image* image : images(*block))
    imagesBefore.push_back(
        {image->getPrjCenter(), image->getAngles(), image->getPrjCenterError(), image->getAnglesError()});

  double deviation = -1.0;
  Error_t error = Kyb::Cal::ERROR_NONE;
  {
    const AbortFrom abortInSecondRun(Kyb::Progress::max(0, 100, 7, 1));
    EXPECT_FALSE(calibration.bundleAdjustmentFreeNet(Calibration::BBA_ALL, 0, 30, 20.0, 1.0, false, true, nullptr,
                                                     deviation, error, 0, 100));
  }
  EXPECT_EQ(error, Kyb::Cal::ERROR_USER_ABORT);
  for (const auto& [id, before] : pointsBefore)
  {
    const ObjectPoint& point = calibration.getObjectPoint(id);
    EXPECT_EQ(point.position, before.position) << id;
    EXPECT_EQ(point.deviation, before.deviation) << id;
    EXPECT_EQ(point.normal, before.normal) << id;
    EXPECT_EQ(point.excluded, before.excluded) << id;
  }
  for (std::size_t i = 0; i < imagesBefore.size(); ++i)
  {
    const Image& image = *images(*block)[i];
    EXPECT_EQ(image.getPrjCenter(), imagesBefore[i][0]) << i;
    EXPECT_EQ(image.getAngles(), imagesBefore[i][1]) << i;
    EXPECT_EQ(image.getPrjCenterError(), imagesBefore[i][2]) << i;
    EXPECT_EQ(image.getAnglesError(), imagesBefore[i][3]) << i;
  }
  EXPECT_EQ(calibration.getCoordinateSystem().getType(), CoordSystem::TYPE_321);
  EXPECT_EQ(calibration.getBundleAdjustment(), nullptr);
}
