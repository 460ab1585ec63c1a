#include "KybCALImage.h"
#include "KybCalibration.h"

#include "Line3d.h"
#include "math_transformation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Line3d;
using Kyb::Transformation;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::InternalOrientation;
using V2 = BaVec2d<double>;
using V3 = BaVec3d<double>;

namespace
{
// An undistorted 640 x 480 camera with c = 1000 at the origin looking along -z:
// a point (x, y, -1000) has image coordinates (x, y), pixel (320 + x, 240 - y).
std::unique_ptr<Camera> pinholeCamera()
{
  auto camera = std::make_unique<Camera>(nullptr);
  camera->setImageSize(640, 480);
  InternalOrientation io;
  io.c = 1000.0;
  camera->setOrientation(io);
  return camera;
}

InternalOrientation distortedOrientation()
{
  InternalOrientation io;
  io.c = 3500.0;
  io.x0 = 3.5;
  io.y0 = -2.25;
  io.a1 = -3e-9;
  io.a2 = 1e-16;
  io.a3 = 2e-23;
  io.b1 = 2e-8;
  io.b2 = -1e-8;
  io.e1 = 1e-5;
  io.e2 = -4e-6;
  return io;
}

const V3 ORIGIN{0.0, 0.0, 0.0};
} // namespace

TEST(CompProjection, PinholeCameraMapsToHandComputedPixels)
{
  const auto owner = pinholeCamera();
  const Camera& camera = *owner;
  struct Case
  {
    V3 point;
    V2 pixel;
    bool inside;
  };
  const Case cases[] = {
      {{10.0, 20.0, -1000.0}, {330.0, 220.0}, true},
      {{20.0, 40.0, -2000.0}, {330.0, 220.0}, true},
      // Behind the camera: mirrored through the centre, projected all the same.
      {{-10.0, -20.0, 1000.0}, {330.0, 220.0}, true},
      // The borders: 0 is inside, width and height are outside.
      {{-320.0, 0.0, -1000.0}, {0.0, 240.0}, true},
      {{320.0, 0.0, -1000.0}, {640.0, 240.0}, false},
      {{0.0, 240.0, -1000.0}, {320.0, 0.0}, true},
      {{0.0, -240.0, -1000.0}, {320.0, 480.0}, false},
      {{5000.0, 0.0, -1000.0}, {5320.0, 240.0}, false},
  };
  for (const Case& c : cases)
  {
    V2 pixel{-1.0, -1.0};
    EXPECT_EQ(camera.computeImagePoint(ORIGIN, ORIGIN, c.point, pixel), c.inside) << c.point.x << " " << c.point.z;
    EXPECT_NEAR(pixel.x, c.pixel.x, 1e-9);
    EXPECT_NEAR(pixel.y, c.pixel.y, 1e-9);
    V2 linear{-1.0, -1.0};
    EXPECT_EQ(camera.computeImagePointLinear(ORIGIN, ORIGIN, c.point, linear), c.inside);
    EXPECT_EQ(linear, pixel);
  }
}

TEST(CompProjection, ExteriorOrientationRotatesWorldIntoCamera)
{
  const auto owner = pinholeCamera();
  const Camera& camera = *owner;
  // Turned by 90 degrees about the world y axis (a1) the camera looks along -x.
  const V3 centre{100.0, 50.0, -30.0};
  const V3 angles{0.0, std::acos(0.0), 0.0};
  const Transformation exterior(centre, angles, 1.0);
  const V3 axis = Transformation(ORIGIN, angles, 1.0).inverse().rotateVector(V3(0.0, 0.0, -1.0));
  V2 pixel;
  ASSERT_TRUE(camera.computeImagePoint(exterior, centre + axis * 700.0, pixel));
  EXPECT_NEAR(pixel.x, 320.0, 1e-9);
  EXPECT_NEAR(pixel.y, 240.0, 1e-9);
  EXPECT_NEAR(std::fabs(axis.x), 1.0, 1e-12);

  V2 fromAngles;
  ASSERT_TRUE(camera.computeImagePoint(centre, angles, centre + V3(-500.0, 30.0, 10.0), fromAngles));
  ASSERT_TRUE(camera.computeImagePoint(exterior, centre + V3(-500.0, 30.0, 10.0), pixel));
  EXPECT_EQ(fromAngles, pixel);
}

TEST(CompProjection, PointInThePlaneOfTheCentreLeavesThePixelUntouched)
{
  const auto owner = pinholeCamera();
  const Camera& camera = *owner;
  const Transformation exterior(ORIGIN, ORIGIN, 1.0);
  for (const V3& point : {V3(0.0, 0.0, 0.0), V3(100.0, -30.0, 0.0), V3(5.0, 5.0, 1e-60)})
  {
    V2 pixel{7.0, 8.0};
    EXPECT_FALSE(camera.computeImagePoint(exterior, point, pixel));
    EXPECT_FALSE(camera.computeImagePointChecked(exterior, point, pixel));
    EXPECT_FALSE(camera.computeImagePointLinear(exterior, point, pixel));
    EXPECT_EQ(pixel, V2(7.0, 8.0));
    EXPECT_FALSE(camera.computeImagePointUnchecked(exterior, point, pixel));
  }
}

TEST(CompProjection, UncheckedProjectionAcceptsFarAwayPixels)
{
  const auto owner = pinholeCamera();
  const Camera& camera = *owner;
  const Transformation exterior(ORIGIN, ORIGIN, 1.0);
  V2 pixel;
  EXPECT_TRUE(camera.computeImagePointUnchecked(exterior, V3(90000.0, 0.0, -1000.0), pixel));
  EXPECT_NEAR(pixel.x, 90320.0, 1e-6);
  EXPECT_TRUE(camera.computeImagePointUnchecked(exterior, V3(1.0, 2.0, -1000.0), pixel));
  EXPECT_FALSE(camera.computeImagePoint(exterior, V3(90000.0, 0.0, -1000.0), pixel));
}

TEST(CompProjection, CheckedProjectionWindowIsInclusiveAndTestsTheIdealPixel)
{
  const auto owner = pinholeCamera();
  Camera& camera = *owner;
  camera.setR0(0.0);
  InternalOrientation io = camera.getOrientation();
  io.a1 = 1e-9;
  camera.setOrientation(io);
  const Transformation exterior(ORIGIN, ORIGIN, 1.0);
  struct Case
  {
    double x;
    bool passes;
  };
  // Ideal pixel 320 + x against the window [-100, 740]: a point that passes is
  // distorted (pushed outwards by x * a1 * x^2), one that fails keeps its ideal pixel.
  for (const Case& c : {Case{-420.0, true}, Case{-420.5, false}, Case{420.0, true}, Case{420.5, false}})
  {
    V2 pixel;
    EXPECT_FALSE(camera.computeImagePointChecked(exterior, V3(c.x, 0.0, -1000.0), pixel)) << c.x;
    const double expected = 320.0 + (c.passes ? c.x * (1.0 + 1e-9 * c.x * c.x) : c.x);
    EXPECT_NEAR(pixel.x, expected, 1e-9) << c.x;
  }

  // Strong barrel distortion pulls an ideal pixel 150 px left of the image
  // inside: the plain projection takes it, the checked one refuses it and
  // reports the undistorted pixel.
  io.a1 = -2e-6;
  camera.setOrientation(io);
  const V3 point{-470.0, 0.0, -1000.0};
  V2 distorted;
  ASSERT_TRUE(camera.computeImagePoint(exterior, point, distorted));
  EXPECT_GT(distorted.x, 0.0);
  V2 checked;
  EXPECT_FALSE(camera.computeImagePointChecked(exterior, point, checked));
  EXPECT_NEAR(checked.x, -150.0, 1e-9);

  // Inside the window the checked form gives the distorted pixel.
  V2 near{0.0, 0.0};
  ASSERT_TRUE(camera.computeImagePoint(exterior, V3(-300.0, 10.0, -1000.0), distorted));
  ASSERT_TRUE(camera.computeImagePointChecked(exterior, V3(-300.0, 10.0, -1000.0), near));
  EXPECT_EQ(near, distorted);
}

TEST(CompProjection, LinearProjectionIgnoresDistortionButKeepsThePrincipalPoint)
{
  const auto owner = pinholeCamera();
  Camera& camera = *owner;
  InternalOrientation io = camera.getOrientation();
  io.x0 = 2.0;
  io.y0 = -3.0;
  io.a1 = 1e-7;
  camera.setOrientation(io);
  V2 linear;
  ASSERT_TRUE(camera.computeImagePointLinear(ORIGIN, ORIGIN, V3(100.0, 50.0, -1000.0), linear));
  EXPECT_NEAR(linear.x, 320.0 + 100.0 + 2.0, 1e-9);
  EXPECT_NEAR(linear.y, 240.0 - 50.0 + 3.0, 1e-9);
  V2 distorted;
  ASSERT_TRUE(camera.computeImagePoint(ORIGIN, ORIGIN, V3(100.0, 50.0, -1000.0), distorted));
  EXPECT_GT(std::fabs(distorted.x - linear.x), 0.01);

  // The centre is the translation divided by the homogeneous scale entry.
  const Transformation scaled(V3(10.0, 0.0, 0.0), ORIGIN, 2.0);
  ASSERT_TRUE(camera.computeImagePointLinear(scaled, V3(120.0, 50.0, -1000.0), linear));
  EXPECT_NEAR(linear.x, 320.0 + 100.0 + 2.0, 1e-9);
}

TEST(CompProjection, UndistortionOfAnUndistortedCameraReturnsTheInput)
{
  const auto owner = pinholeCamera();
  const Camera& camera = *owner;
  V2 ideal;
  EXPECT_TRUE(camera.uncorrectedPixel(V2(12.25, 470.5), ideal));
  EXPECT_EQ(ideal, V2(12.25, 470.5));
  EXPECT_FALSE(camera.uncorrectedPixel(V2(640.0, 10.0), ideal));
  EXPECT_EQ(ideal, V2(640.0, 10.0));
}

TEST(CompProjection, FailedUndistortionLeavesTheOutputUntouched)
{
  const auto owner = pinholeCamera();
  Camera& camera = *owner;
  InternalOrientation io = camera.getOrientation();
  io.a1 = 1.0;
  camera.setOrientation(io);
  V2 ideal{-5.0, -5.0};
  EXPECT_FALSE(camera.uncorrectedPixel(V2(600.0, 100.0), ideal));
  EXPECT_EQ(ideal, V2(-5.0, -5.0));
}

TEST(CompProjection, UndistortionNeedsConvergenceBeforeTheTwentiethIteration)
{
  // With only e1 the correction grows geometrically: D_k = e1 * M * (1 - (-e1)^k) / (1 + e1).
  // The change between iterations is |e1|^k * |M_x|; pick e1 and M so that it
  // first drops below 0.005 in iteration 20 or in iteration 19.
  const double mx = 300.0;
  auto cameraWithAffinity = [&](double e1) {
    auto camera = pinholeCamera();
    camera->setImageSize(4000, 480);
    InternalOrientation io = camera->getOrientation();
    io.e1 = e1;
    camera->setOrientation(io);
    return camera;
  };
  // |e1|^20 * 300 = 0.004 and |e1|^19 * 300 > 0.005: converges only in the 20th.
  const double late = std::pow(0.004 / mx, 1.0 / 20.0);
  ASSERT_GT(std::pow(late, 19.0) * mx, 0.005);
  const auto lateCamera = cameraWithAffinity(-late);
  const V2 measured{2000.0 + mx, 240.0};
  V2 ideal{-5.0, -5.0};
  EXPECT_FALSE(lateCamera->uncorrectedPixel(measured, ideal));
  EXPECT_EQ(ideal, V2(-5.0, -5.0));

  const double early = std::pow(0.004 / mx, 1.0 / 19.0);
  const auto earlyCamera = cameraWithAffinity(-early);
  EXPECT_TRUE(earlyCamera->uncorrectedPixel(measured, ideal));
  EXPECT_NEAR(ideal.x, 2000.0 + mx / (1.0 - early), 0.01);
}

class CompProjectionModes : public ::testing::TestWithParam<Camera::CompressionMode_t>
{};

// Every point on the ray of a pixel projects back onto that pixel, whatever the
// read-out mode; the ray of a binned pixel points where its sensor position is.
TEST_P(CompProjectionModes, RayAndProjectionAreInverse)
{
  Camera camera(nullptr);
  camera.setImageSize(4096, 3072);
  camera.setHPOffset(12, -7);
  camera.setR0(1000.0);
  camera.setOrientation(distortedOrientation());
  camera.setCompressionMode(GetParam());
  const V3 centre{120.0, -340.0, 1800.0};
  const V3 angles{0.2, -0.35, 1.1};
  Image image(&camera, centre, angles, false);

  const double scale = GetParam() == Camera::BINNING_2X2 ? 0.5 : GetParam() == Camera::BINNING_4X4 ? 0.25 : 1.0;
  for (const V2& full : {V2(10.0, 20.0), V2(2048.0, 1536.0), V2(4000.0, 3000.0), V2(300.0, 2900.0)})
  {
    const V2 pixel = full * scale;
    const Line3d ray = image.computePixelRay(pixel);
    EXPECT_EQ(ray.getPoint(), centre);
    EXPECT_NEAR(ray.getDirection().length(), 1.0, 1e-12);
    for (const double distance : {500.0, 2500.0})
    {
      V2 back;
      ASSERT_TRUE(image.computeImagePoint(centre + ray.getDirection() * distance, back));
      EXPECT_NEAR(back.x, pixel.x, 0.005 * scale) << full.x;
      EXPECT_NEAR(back.y, pixel.y, 0.005 * scale) << full.y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, CompProjectionModes,
                         ::testing::Values(Camera::FULL_IMAGE, Camera::BINNING_2X2, Camera::BINNING_4X4,
                                           Camera::PARTIAL_IMAGE));

TEST(CompProjection, BinnedPixelRayFollowsTheSensorPosition)
{
  // Stored pixel (0, 0) of a 2x2-binned camera is sensor position (0.5, 0.5),
  // image coordinates (-319.5, 239.5) for 640 x 480.
  const auto owner = pinholeCamera();
  Camera& camera = *owner;
  camera.setCompressionMode(Camera::BINNING_2X2);
  const Line3d ray = Image::computePixelRay(V2(0.0, 0.0), ORIGIN, ORIGIN, camera.getCompressionMode(), 0, 0, 640, 480,
                                            camera.getR0(), camera.getOrientation());
  V3 expected(-319.5, 239.5, -1000.0);
  expected.setLength(1.0);
  EXPECT_NEAR(ray.getDirection().x, expected.x, 1e-12);
  EXPECT_NEAR(ray.getDirection().y, expected.y, 1e-12);
  EXPECT_NEAR(ray.getDirection().z, expected.z, 1e-12);
}

TEST(CompProjection, RayOfAPixelThatCannotBeUndistortedIsTheMeasuredOne)
{
  InternalOrientation io;
  io.c = 1000.0;
  io.a1 = 1.0;
  const Line3d ray =
      Image::computePixelRay(V2(600.0, 100.0), ORIGIN, ORIGIN, Camera::FULL_IMAGE, 0, 0, 640, 480, 250.0, io);
  V3 expected(280.0, 140.0, -1000.0);
  expected.setLength(1.0);
  EXPECT_NEAR(ray.getDirection().x, expected.x, 1e-12);
  EXPECT_NEAR(ray.getDirection().y, expected.y, 1e-12);
  EXPECT_NEAR(ray.getDirection().z, expected.z, 1e-12);
}

TEST(CompProjection, ImageWithoutCameraProjectsNothing)
{
  const Image image(nullptr);
  V2 pixel{1.0, 2.0};
  EXPECT_FALSE(image.computeImagePoint(V3(0.0, 0.0, -10.0), pixel));
  EXPECT_FALSE(image.computeImagePointChecked(V3(0.0, 0.0, -10.0), pixel));
  EXPECT_EQ(pixel, V2(1.0, 2.0));
}
