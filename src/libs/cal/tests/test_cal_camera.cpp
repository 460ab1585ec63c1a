#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "io_istream.h"
#include "io_ostream.h"

#include <cstring>
#include <memory>
#include <sstream>

using Kyb::BaVec2d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::ImagePoint;
using Kyb::Cal::InternalOrientation;
using V2 = BaVec2d<double>;

namespace
{
void expectNear(const V2& actual, const V2& expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}
} // namespace

TEST(CalCamera, NewCameraHasDefaults)
{
  const Camera camera(nullptr);
  EXPECT_EQ(camera.getModel().to_ulong(), 1023u);
  EXPECT_EQ(camera.getImageWidth(), 100u);
  EXPECT_EQ(camera.getImageHeight(), 100u);
  EXPECT_EQ(camera.getBinarisationOffset(), 5);
  EXPECT_EQ(camera.getStdAccuracy(), (V2{0.1, 0.1}));
  EXPECT_EQ(camera.getR0(), 250.0);
  EXPECT_EQ(camera.getOrientation(), InternalOrientation());
  EXPECT_EQ(camera.getOrientationError(), InternalOrientation());
  EXPECT_EQ(camera.getOrientationDefault(), InternalOrientation());
  EXPECT_EQ(camera.getCompressionMode(), Camera::FULL_IMAGE);
  EXPECT_FALSE(camera.isBlocked() || camera.isFeature() || camera.isFeatureBundled() || camera.isSelected());
  EXPECT_EQ(camera.getCalibration(), nullptr);
  EXPECT_EQ(camera.numberOfImages(), 0u);
  EXPECT_EQ(camera.getImagesScriptObject()->getParent(), camera.getScriptObject());
}

TEST(CalCamera, FeatureBundledCountsOnlyForFeatureCameras)
{
  Camera camera(nullptr);
  camera.setFeatureBundled(true);
  EXPECT_FALSE(camera.isFeatureBundled());
  camera.setFeature(true);
  EXPECT_FALSE(camera.isFeatureBundled());
  camera.setFeatureBundled(true);
  EXPECT_TRUE(camera.isFeatureBundled());
  camera.setFeature(false);
  EXPECT_FALSE(camera.isFeatureBundled());
}

TEST(CalCamera, CopiesTakeParametersButNoCalibration)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  camera->setName("left");
  camera->setPixelSize(6.45);
  camera->setHPOffset(3, -4);
  camera->setSelected(true);
  InternalOrientation io;
  io.c = 12.5;
  io.e2 = 1e-4;
  camera->setOrientation(io);

  const Camera copy(*camera, false);
  EXPECT_EQ(copy.getName(), "left");
  EXPECT_EQ(copy.getPixelSize(), 6.45);
  EXPECT_EQ(copy.getHPYOffset(), -4);
  EXPECT_EQ(copy.getOrientation(), io);
  EXPECT_TRUE(copy.isSelected());
  EXPECT_EQ(copy.getCalibration(), nullptr);
  EXPECT_EQ(copy.numberOfImages(), 0u);

  Camera backup(nullptr);
  camera->createBackup(&backup);
  EXPECT_EQ(backup.getName(), "left");
  EXPECT_EQ(backup.getOrientation(), io);
  EXPECT_FALSE(backup.isSelected());
}

TEST(CalCamera, CalibrationGivesNextFreeIdsAndNamesTheScriptObject)
{
  Calibration calibration("a.cal");
  auto* first = new Camera(&calibration);
  auto* second = new Camera(&calibration);
  EXPECT_EQ(calibration.getCameraId(first), 1u);
  EXPECT_EQ(calibration.getCameraId(second), 2u);
  EXPECT_EQ(first->getCalibration(), &calibration);
  EXPECT_EQ(second->getScriptObject()->getName(), "2");
  EXPECT_EQ(second->getScriptObject()->getParent(), calibration.getCamerasScriptObject());

  delete first;
  EXPECT_EQ(calibration.numberOfCameras(), 1u);
  auto* third = new Camera(nullptr);
  third->setCalibration(&calibration);
  EXPECT_EQ(calibration.getCameraId(third), 3u);
  EXPECT_EQ(calibration.getCameras(), (std::vector<Camera*>{second, third}));
}

TEST(CalCamera, ReleasingLeavesAFreeUnnamedCamera)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  calibration.releaseCamera(camera);
  const std::unique_ptr<Camera> owned(camera);
  EXPECT_EQ(camera->getCalibration(), nullptr);
  EXPECT_FALSE(calibration.cameraExists(camera));
  EXPECT_EQ(camera->getScriptObject()->getName(), "");
  EXPECT_EQ(camera->getScriptObject()->getParent(), nullptr);

  // removeCalibration goes through the calibration as well.
  auto* other = new Camera(&calibration);
  other->removeCalibration();
  const std::unique_ptr<Camera> ownedOther(other);
  EXPECT_EQ(calibration.numberOfCameras(), 0u);
}

TEST(CalCamera, FeatureCamerasCountWhenNotBlocked)
{
  Calibration calibration("a.cal");
  auto* camera = new Camera(&calibration);
  EXPECT_FALSE(calibration.hasFeatureCameras());
  camera->setFeature(true);
  EXPECT_TRUE(calibration.hasFeatureCameras());
  camera->setBlocked(true);
  EXPECT_FALSE(calibration.hasFeatureCameras());
}

TEST(CalCameraDeathTest, MisuseIsAProgrammingError)
{
  Calibration a("a.cal");
  Calibration b("b.cal");
  auto* camera = new Camera(&a);
  EXPECT_DEATH(camera->setCalibration(&b), "Internal program error: calibration is already set");
  EXPECT_DEATH(camera->setCalibration(nullptr), "Internal program error: need a valid calibration not a nullpointer");
  EXPECT_DEATH(a.getCameraById(9), "Internal program error: Camera doesn't exist");
  const Camera free(nullptr);
  EXPECT_DEATH(a.getCameraId(&free), "Internal program error: Camera doesn't exist");
  EXPECT_DEATH(free.getImageById(1), "Internal program error: Image doesn't exist");
  EXPECT_DEATH(free.getImageIdFromIndex(0), "Internal program error: Image doesn't exist");
  Camera normal(nullptr);
  EXPECT_DEATH(normal.markFeaturePassPoints(), "Internal program error: feature camera expected");
}

TEST(CalCamera, PixelAndImageCoordinatesConvertBothWays)
{
  const struct
  {
    Camera::CompressionMode_t mode;
    int hpx, hpy;
    unsigned int width, height;
    V2 pixel, image;
  } cases[] = {
      {Camera::FULL_IMAGE, 0, 0, 1001, 1000, {0, 0}, {-500, 500}},
      {Camera::PARTIAL_IMAGE, 0, 0, 1001, 1000, {0, 0}, {-500, 500}},
      {Camera::FULL_IMAGE, 3, -2, 100, 100, {60, 40}, {7, 8}},
      // Binned pixels lie at the centre of their full-resolution block.
      {Camera::BINNING_2X2, 0, 0, 100, 100, {0, 0}, {0.5 - 50, 50 - 0.5}},
      {Camera::BINNING_4X4, 0, 0, 100, 100, {0, 0}, {1.5 - 50, 50 - 1.5}},
      {Camera::BINNING_4X4, 1, 1, 101, 99, {10, 5}, {41.5 - 1 - 50, 1 - 21.5 + 49}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    expectNear(Camera::toImage(c.pixel, c.mode, c.hpx, c.hpy, c.width, c.height), c.image);
    expectNear(Camera::toPixel(c.image, c.mode, c.hpx, c.hpy, c.width, c.height), c.pixel);
  }

  Camera camera(nullptr);
  camera.setImageSize(1001, 1000);
  camera.setCompressionMode(Camera::BINNING_2X2);
  expectNear(camera.toPixel(camera.toImage({17.25, 3.5})), {17.25, 3.5});
}

TEST(CalCamera, DistortionModel)
{
  InternalOrientation io;
  io.x0 = 0.25;
  io.y0 = -0.5;
  // Without distortion the principal point is all that moves a point.
  expectNear(Camera::correctedPixel({10, 20}, 250.0, io), {10.25, 19.5});

  // Radial-symmetric distortion vanishes on the circle of radius r0.
  io.a1 = 1e-6;
  expectNear(Camera::correctedPixel({250, 0}, 250.0, io), {250.25, -0.5});
  expectNear(Camera::correctedPixel({0, 250}, 250.0, io), {0.25, 249.5});
  // Off the circle: d = a1 (r^2 - r0^2).
  const double d = 1e-6 * (100.0 * 100.0 - 250.0 * 250.0);
  expectNear(Camera::correctedPixel({100, 0}, 250.0, io), {100 + 0.25 + 100 * d, -0.5});

  // e1 scales the finished x, e2 shears it by y; y itself never changes.
  InternalOrientation scale;
  scale.b1 = 1e-5;
  scale.b2 = -2e-5;
  const V2 before = Camera::correctedPixel({30, -40}, 0, 0, 0, scale);
  scale.e1 = 0.001;
  const V2 scaled = Camera::correctedPixel({30, -40}, 0, 0, 0, scale);
  EXPECT_NEAR(scaled.x, 1.001 * before.x, 1e-12);
  EXPECT_EQ(scaled.y, before.y);
  scale.e2 = 0.01;
  const V2 sheared = Camera::correctedPixel({30, -40}, 0, 0, 0, scale);
  EXPECT_NEAR(sheared.x, 1.001 * before.x + 0.01 * before.y, 1e-12);
  EXPECT_EQ(sheared.y, before.y);
}

TEST(CalCamera, UncorrectedPixelInvertsTheDistortion)
{
  Camera camera(nullptr);
  camera.setImageSize(1000, 800);
  camera.setHPOffset(4, -6);
  InternalOrientation io;
  io.x0 = 1.5;
  io.y0 = -0.75;
  io.a1 = 2e-7;
  io.a2 = -1e-13;
  io.b1 = 3e-6;
  io.b2 = -2e-6;
  io.e1 = 1e-4;
  io.e2 = -5e-5;
  camera.setOrientation(io);

  const V2 pixel{730.0, 120.0};
  // Distorted position of the ideal pixel (its image coordinates include the
  // principal point), written back as a pixel position.
  const V2 distorted = camera.toPixel(camera.correctedPixel(camera.toImage(pixel) - io.getHP()));
  V2 found;
  ASSERT_TRUE(camera.uncorrectedPixel(distorted, found));
  expectNear(found, pixel, 0.01);

  // A position that maps outside the image is found but refused.
  const V2 outside = camera.toPixel(camera.correctedPixel(camera.toImage({-3.0, 5.0}) - io.getHP()));
  EXPECT_FALSE(camera.uncorrectedPixel(outside, found));
  EXPECT_NEAR(found.x, -3.0, 0.01);

  // Distortion so strong that the iteration cannot settle.
  InternalOrientation wild;
  wild.a1 = 1.0;
  camera.setOrientation(wild);
  EXPECT_FALSE(camera.uncorrectedPixel({700, 100}, found));
}

TEST(CalCamera, InternalOrientationIsStoredAsTenDoublesInOrder)
{
  InternalOrientation io;
  double value = 1.0;
  for (double* field : {&io.c, &io.x0, &io.y0, &io.a1, &io.a2, &io.a3, &io.b1, &io.b2, &io.e1, &io.e2})
    *field = (value *= -1.5);
  EXPECT_EQ(io.getHP(), (V2{io.x0, io.y0}));

  std::ostringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("IOTest"), 1);
    out.beginBlock(InternalOrientation::FILE_SIZE, 1);
    io.save(&out);
    out.endBlock();
    out.close();
  }
  // The content holds c first and e2 72 bytes further, little-endian.
  const std::string data = bytes.str();
  char firstBytes[8];
  std::memcpy(firstBytes, &io.c, 8);
  const std::size_t start = data.find(std::string(firstBytes, 8));
  ASSERT_NE(start, std::string::npos);
  ASSERT_LE(start + 80, data.size());
  double last = 0.0;
  std::memcpy(&last, data.data() + start + 72, 8);
  EXPECT_EQ(last, io.e2);

  std::istringstream source(data);
  Kyb::IO::InStream in(&source);
  in.openBlock();
  InternalOrientation read;
  read.load(&in);
  in.closeBlock();
  EXPECT_EQ(read, io);
}

TEST(CalCamera, ImagesGetNextFreeIdsAndDenseIndices)
{
  Camera camera(nullptr);
  std::vector<Image*> images;
  for (int i = 0; i < 5; ++i)
    images.push_back(new Image(&camera));
  EXPECT_EQ(camera.getImageId(images[0]), 1u);
  EXPECT_EQ(images[0]->getScriptObject()->getName(), "1");
  EXPECT_EQ(images[0]->getScriptObject()->getParent(), camera.getImagesScriptObject());
  for (Image* image : {images[2], images[3]})
  {
    camera.releaseImage(image);
    EXPECT_EQ(image->getCamera(), nullptr);
    EXPECT_EQ(image->getScriptObject()->getParent(), nullptr);
    delete image;
  }
  // Ids 1, 2 and 5 are left; the next one is 6.
  auto* next = new Image(&camera);
  EXPECT_EQ(camera.getImageId(next), 6u);
  for (unsigned int index = 0; index < camera.numberOfImages(); ++index)
  {
    const Image* image = camera.getImageById(camera.getImageIdFromIndex(index));
    EXPECT_EQ(image->getCameraIndex(), index);
  }
}

TEST(CalCamera, ReleasingMovesTheLastIndexIntoTheGap)
{
  Camera camera(nullptr);
  Image* first = new Image(&camera);
  new Image(&camera);
  Image* third = new Image(&camera);
  camera.releaseImage(first);
  delete first;
  EXPECT_EQ(third->getCameraIndex(), 0u);
  EXPECT_EQ(camera.getImageIdFromIndex(0), 3u);
  EXPECT_EQ(camera.getImageIdFromIndex(1), 2u);
  EXPECT_EQ(camera.numberOfImages(), 2u);

  Camera single(nullptr);
  Image* only = new Image(&single);
  single.releaseImage(only);
  delete only;
  EXPECT_EQ(single.numberOfImages(), 0u);
  EXPECT_EQ(single.getImageBegin(), single.getImageEnd());
}

TEST(CalCamera, FeatureCamerasLinkOnlyFeatureObjectPoints)
{
  for (const bool feature : {false, true})
  {
    SCOPED_TRACE(feature);
    Calibration calibration("a.cal");
    Kyb::Cal::ObjectPoint& coded = calibration.createObjectPoint(Kyb::BaVec3d<double>{0, 0, 0}, false, 1);
    coded.setType(Kyb::Cal::ObjectPoint::CODED_POINT);
    Kyb::Cal::ObjectPoint& ellipse = calibration.createObjectPoint(Kyb::BaVec3d<double>{1, 0, 0}, false, 2);
    ellipse.setType(Kyb::Cal::ObjectPoint::ELLIPSE_FEATURE_POINT);

    auto* image = new Image(nullptr);
    image->createPoint(1, ImagePoint());
    image->createPoint(2, ImagePoint());
    auto* camera = new Camera(nullptr);
    camera->setFeature(feature);
    camera->addImage(image);
    calibration.addCamera(camera);
    EXPECT_EQ(calibration.getObjectPoint(1).hasImage(image), !feature);
    EXPECT_TRUE(calibration.getObjectPoint(2).hasImage(image));

    calibration.releaseCamera(camera);
    EXPECT_FALSE(calibration.getObjectPoint(2).hasImage(image));
    delete camera;
  }
}

TEST(CalCamera, FeaturePassPointsFollowFixedObjectPoints)
{
  Calibration calibration("a.cal");
  calibration.createObjectPoint(Kyb::BaVec3d<double>{0, 0, 0}, false, 4).setFeatureFixed(true);
  calibration.createObjectPoint(Kyb::BaVec3d<double>{0, 0, 0}, false, 5);
  auto* camera = new Camera(&calibration);
  camera->setFeature(true);
  auto* image = new Image(camera);
  image->createPoint(4, ImagePoint());
  ImagePoint stale;
  stale.featurePassPoint = true;
  image->createPoint(5, stale);
  camera->markFeaturePassPoints();
  EXPECT_TRUE(image->getPoint(4).featurePassPoint);
  EXPECT_FALSE(image->getPoint(5).featurePassPoint);
}

TEST(CalCamera, BackupRestoresImagesThatStillExist)
{
  Camera camera(nullptr);
  auto* image = new Image(&camera);
  image->setPrjCenter({1, 2, 3});
  Camera backup(nullptr);
  camera.createBackup(&backup);
  ASSERT_EQ(backup.numberOfImages(), 1u);
  EXPECT_EQ(backup.getImageById(1)->getPrjCenter(), (Kyb::BaVec3d<double>{1, 2, 3}));

  image->setPrjCenter({9, 9, 9});
  auto* later = new Image(&camera);
  camera.restoreBackup(&backup);
  EXPECT_EQ(image->getPrjCenter(), (Kyb::BaVec3d<double>{1, 2, 3}));
  EXPECT_EQ(camera.getImageById(2), later);
}

TEST(CalCamera, DeletingACameraEndsDependenciesOnItsImages)
{
  Calibration calibration("a.cal");
  auto* doomed = new Camera(&calibration);
  auto* kept = new Camera(&calibration);
  Image* reference = new Image(doomed);
  Image* dependent = new Image(kept);
  dependent->setDependencyMode(Image::DEPENDENCY_MODE_2);
  dependent->setDependencyImage(reference);
  delete doomed;
  EXPECT_EQ(dependent->getDependencyImage(), nullptr);
  EXPECT_EQ(calibration.numberOfCameras(), 1u);
}
