#include "KybCalibration.h"
#include "fig_transformation.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "stream_test_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace Kyb;
using Fig2::CameraTransformation;
namespace Testing = Kyb::Fig2::Testing;
using Fig2::ScaledImageTransformation;

namespace
{
// A distortion-free camera of 100 x 80 pixels with c = 1000 pixels at the
// origin looking along -z: the point (x, y, -1000) maps to (50 + x, 40 - y).
std::unique_ptr<Cal::Camera> makePinhole()
{
  auto camera = std::make_unique<Cal::Camera>(nullptr);
  Cal::InternalOrientation io;
  io.c = 1000.0;
  camera->setOrientation(io);
  camera->setImageSize(100, 80);
  return camera;
}

CameraTransformation makeCameraTransformation()
{
  return CameraTransformation(*makePinhole(), Kyb::Transformation());
}

std::string transformationBytes(const Fig2::Transformation& transformation)
{
  return Testing::writeStream([&](IO::OutStream& out) { Fig2::Transformation::saveStream(&out, &transformation); });
}

std::unique_ptr<Fig2::Transformation> readTransformation(const std::string& bytes)
{
  std::unique_ptr<Fig2::Transformation> result;
  Testing::readStream(bytes, [&](IO::InStream& in) { result.reset(Fig2::Transformation::loadStream(&in)); });
  return result;
}

QString loadError(const std::string& bytes)
{
  return Testing::readStreamError(
      bytes, [](IO::InStream& in) { std::unique_ptr<Fig2::Transformation>(Fig2::Transformation::loadStream(&in)); });
}
} // namespace

TEST(FigureTransformation, CameraProjectsThroughPinhole)
{
  const CameraTransformation camera = makeCameraTransformation();
  BaVec2d<double> pixel;
  ASSERT_TRUE(camera.computeImagePoint({10.0, 5.0, -1000.0}, &pixel));
  EXPECT_NEAR(pixel.x, 60.0, 1e-9);
  EXPECT_NEAR(pixel.y, 35.0, 1e-9);
}

TEST(FigureTransformation, UncheckedProjectionAcceptedWithinTenImageSizes)
{
  const CameraTransformation camera = makeCameraTransformation();
  BaVec2d<double> pixel;
  // Pixel (990, 0): 9.9 times the larger image side from the pixel origin.
  ASSERT_TRUE(camera.computeImagePoint({940.0, 40.0, -1000.0}, &pixel));
  EXPECT_NEAR(pixel.x, 990.0, 1e-9);
  EXPECT_NEAR(pixel.y, 0.0, 1e-9);
  // Pixel (1010, 0): 10.1 times.
  EXPECT_FALSE(camera.computeImagePoint({960.0, 40.0, -1000.0}, &pixel));
}

TEST(FigureTransformation, FailedFirstProjectionLeavesSecondOutputUntouched)
{
  const CameraTransformation camera = makeCameraTransformation();
  BaVec2d<double> first;
  BaVec2d<double> second(-7.0, -7.0);
  // A point in the plane of the projection centre cannot be projected.
  EXPECT_FALSE(camera.computeImagePoints({1.0, 1.0, 0.0}, {0.0, 0.0, -1000.0}, &first, &second));
  EXPECT_EQ(second.x, -7.0);
  EXPECT_EQ(second.y, -7.0);
}

TEST(FigureTransformation, ScaledTransformationScalesImagePoints)
{
  const CameraTransformation camera = makeCameraTransformation();
  const ScaledImageTransformation scaled(&camera, 0.5);
  BaVec2d<double> a;
  BaVec2d<double> b;
  ASSERT_TRUE(scaled.computeImagePoints({10.0, 5.0, -1000.0}, {-10.0, 0.0, -1000.0}, &a, &b));
  EXPECT_NEAR(a.x, 30.0, 1e-9);
  EXPECT_NEAR(a.y, 17.5, 1e-9);
  EXPECT_NEAR(b.x, 20.0, 1e-9);
  EXPECT_NEAR(b.y, 20.0, 1e-9);
}

TEST(FigureTransformation, DefaultScaledTransformationHasNoInner)
{
  const ScaledImageTransformation scaled;
  BaVec2d<double> pixel;
  EXPECT_FALSE(scaled.computeImagePoint({0.0, 0.0, -1.0}, &pixel));
  const Kyb::Transformation identity;
  const Kyb::Transformation result = scaled.getTransformation();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_EQ(result.getMatrix(row, column), identity.getMatrix(row, column));
}

TEST(FigureTransformation, NestedRoundTripKeepsEveryField)
{
  auto camera = makePinhole();
  camera->setR0(123.5);
  camera->setHPOffset(3, -4);
  Cal::InternalOrientation io = camera->getOrientation();
  io.a1 = 1e-7;
  camera->setOrientation(io);
  const Kyb::Transformation orientation(BaVec3d<double>(1.0, 2.0, 3.0), BaVec3d<double>(0.1, -0.2, 0.3), 1.0);
  const FG::CoordinateTransformation frame(BaVec2d<unsigned int>(100, 80), BaVec2d<unsigned int>(50, 40));
  const CameraTransformation inner(*camera, orientation, frame);
  const ScaledImageTransformation scaled(&inner, 0.25);

  const auto loaded = readTransformation(transformationBytes(scaled));
  ASSERT_EQ(loaded->getType(), Fig2::Transformation::SCALED_IMAGE);
  const auto& loadedScaled = static_cast<const ScaledImageTransformation&>(*loaded);
  EXPECT_EQ(loadedScaled.getScale(), 0.25);
  ASSERT_NE(loadedScaled.getInner(), nullptr);
  ASSERT_EQ(loadedScaled.getInner()->getType(), Fig2::Transformation::CAMERA);
  const auto& loadedCamera = static_cast<const CameraTransformation&>(*loadedScaled.getInner());
  EXPECT_EQ(loadedCamera.getCamera().getR0(), 123.5);
  EXPECT_EQ(loadedCamera.getCamera().getHPXOffset(), 3);
  EXPECT_EQ(loadedCamera.getCamera().getHPYOffset(), -4);
  EXPECT_EQ(loadedCamera.getCamera().getImageWidth(), 100u);
  EXPECT_EQ(loadedCamera.getCamera().getImageHeight(), 80u);
  EXPECT_TRUE(loadedCamera.getCamera().getOrientation() == io);
  EXPECT_EQ(loadedCamera.getFrameTransformation().getFrameMode(), frame.getFrameMode());
  EXPECT_EQ(loadedCamera.getFrameTransformation().getOffset().x, frame.getOffset().x);
  const Kyb::Transformation loadedOrientation = loadedCamera.getTransformation();
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_NEAR(loadedOrientation.getMatrix(row, column), orientation.getMatrix(row, column), 1e-12);
}

TEST(FigureTransformation, CameraBlockVersion3KeepsDefaultFrameTransformation)
{
  const auto camera = makePinhole();
  const std::string bytes = Testing::writeStream([&](IO::OutStream& out) {
    out.beginBlock(4, 1);
    out.writeUInt(Fig2::Transformation::CAMERA);
    out.endBlock();
    out.beginBlock(1, 1);
    out.writeBool(false);
    out.endBlock();
    out.beginBlock(72, 3);
    out.writeDouble(250.0);
    out.writeInt(0);
    out.writeInt(0);
    out.writeUInt(100);
    out.writeUInt(80);
    for (int i = 0; i < 6; ++i)
      out.writeDouble(0.0);
    out.endBlock();
    camera->getOrientation().save(&out);
    // A grabber block here would be read by a version 4 reader only.
    FG::CoordinateTransformation(BaVec2d<unsigned int>(100, 80), BaVec2d<unsigned int>(50, 40)).writeBlock(&out);
  });
  const auto loaded = readTransformation(bytes);
  const auto& loadedCamera = static_cast<const CameraTransformation&>(*loaded);
  EXPECT_EQ(loadedCamera.getFrameTransformation().getFrameMode(), FG::FULL_FRAME);
  EXPECT_EQ(loadedCamera.getFrameTransformation().getScale(), 1.0);
  EXPECT_EQ(loadedCamera.getCamera().getImageWidth(), 100u);
}

TEST(FigureTransformation, RefusedTypeAndVersions)
{
  const auto typeBlock = [](std::uint32_t version, std::uint32_t type) {
    return Testing::writeStream([&](IO::OutStream& out) {
      out.beginBlock(4, version);
      out.writeUInt(type);
      out.endBlock();
    });
  };
  EXPECT_EQ(loadError(typeBlock(1, Fig2::Transformation::IMAGE_LABEL)), "unhandled point transformation type");
  EXPECT_EQ(loadError(typeBlock(1, 77)), "unhandled point transformation type");
  EXPECT_EQ(loadError(typeBlock(2, Fig2::Transformation::CAMERA)), "wrong block version");
  const std::string baseTooNew = Testing::writeStream([](IO::OutStream& out) {
    out.beginBlock(4, 1);
    out.writeUInt(Fig2::Transformation::SCALED_IMAGE);
    out.endBlock();
    out.beginBlock(1, 2);
    out.writeBool(false);
    out.endBlock();
  });
  EXPECT_EQ(loadError(baseTooNew), "wrong block version");
}

TEST(FigureTransformation, DeeplyNestedScaledTransformationsAreRefused)
{
  // Each level wraps the previous one; the stream nests 1000 levels deep.
  const std::string bytes = Testing::writeStream([](IO::OutStream& out) {
    for (int level = 0; level < 1000; ++level)
    {
      out.beginBlock(4, 1);
      out.writeUInt(Fig2::Transformation::SCALED_IMAGE);
      out.endBlock();
      out.beginBlock(1, 1);
      out.writeBool(false);
      out.endBlock();
      out.beginBlock(9, 1);
      out.writeBool(true);
      out.writeDouble(2.0);
      out.endBlock();
    }
  });
  EXPECT_EQ(loadError(bytes), "nesting too deep");
}

TEST(FigureTransformation, TruncatedStreamFailsCleanly)
{
  EXPECT_TRUE(Testing::everyTruncationFails(transformationBytes(makeCameraTransformation()), 7, [](IO::InStream& in) {
    std::unique_ptr<Fig2::Transformation>(Fig2::Transformation::loadStream(&in));
  }));
}
