#include "KybCALImage.h"
#include "KybCalibration.h"

#include <gtest/gtest.h>

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_error.h"

#include <sstream>

using Kyb::Cal::Sensor;
using V2 = Kyb::BaVec2d<double>;
using V3 = Kyb::BaVec3d<double>;

TEST(CalSensor, NewSensorIsInvalidAndZeroed)
{
  const Sensor sensor;
  EXPECT_FALSE(sensor.isValid());
  EXPECT_EQ(sensor.getDimensions(), Sensor::SPATIAL);
  EXPECT_EQ(sensor.getLeftProjectionCenter(), V3(0, 0, 0));
  V3 out(1, 2, 3);
  double residual = 7.0;
  EXPECT_FALSE(sensor.computePoint(V2(1, 2), V2(3, 4), &out, &residual));
  EXPECT_EQ(out, V3(1, 2, 3));
  EXPECT_EQ(residual, 7.0);
  EXPECT_TRUE(sensor.computeLeftEpipolarLine(V2(1, 2), 1.0).empty());
}

TEST(CalSensor, PlaneSensor)
{
  Sensor sensor;
  ASSERT_TRUE(sensor.initializeFor2D(2048, 1536, nullptr));
  EXPECT_TRUE(sensor.isValid());
  EXPECT_EQ(sensor.getDimensions(), Sensor::PLANE);
  EXPECT_EQ(sensor.getLeftCamera().getImageWidth(), 2048u);
  EXPECT_EQ(sensor.getLeftCamera().getImageHeight(), 1536u);
  EXPECT_EQ(sensor.getLeftCamera().getOrientation().c, 0.0);
  V2 pixel;
  ASSERT_TRUE(sensor.resectLeftPoint(V3(12.5, -3, 700), &pixel));
  EXPECT_EQ(pixel, V2(12.5, -3));
  EXPECT_FALSE(sensor.resectRightPoint(V3(12.5, -3, 700), &pixel));
  V3 point;
  double residual = 1.0;
  ASSERT_TRUE(sensor.computePoint(V2(4, 5), V2(99, 99), &point, &residual));
  EXPECT_EQ(point, V3(4, 5, 0));
  EXPECT_EQ(residual, 0.0);
  EXPECT_TRUE(sensor.computeRightEpipolarLine(V2(1, 2), 1.0).empty());
}

TEST(CalSensor, EmptyCalibrationIsRefused)
{
  const Kyb::Cal::Calibration calibration(QStringLiteral("x.cal"));
  Sensor sensor;
  sensor.initializeFor2D(10, 10, nullptr);
  Kyb::ErrorLog log;
  EXPECT_FALSE(sensor.initializeFromCalibration(calibration, &log));
  EXPECT_FALSE(sensor.isValid());
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("calibration must have at least one camera.")));
}

namespace
{
std::string written(const Sensor& sensor)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("Sensor"), 1);
  sensor.writeBlock(&out);
  out.close();
  return bytes.str();
}
} // namespace

TEST(CalSensor, BlockRoundTrip)
{
  Sensor sensor;
  sensor.initializeFor2D(640, 480, nullptr);
  std::string bytes = written(sensor);
  Sensor copy;
  std::istringstream in(bytes);
  Kyb::IO::InStream stream(&in, true, 1);
  copy.readBlock(&stream);
  EXPECT_TRUE(copy.isValid());
  EXPECT_EQ(copy.getDimensions(), Sensor::SPATIAL); // not stored
  EXPECT_EQ(copy.getLeftCamera().getImageWidth(), 640u);
  EXPECT_EQ(copy.getLeftCamera().getImageHeight(), 480u);
  EXPECT_EQ(copy.getLeftCamera().getR0(), 0.0);
  EXPECT_EQ(written(copy), bytes);

  std::istringstream sized(bytes);
  Kyb::IO::InStream check(&sized, true, 1);
  check.openBlock();
  EXPECT_EQ(check.getBlockSize(), 305u);
}

TEST(CalSensor, OtherBlockVersionIsSkippedAndRefused)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, false, QStringLiteral("Sensor"), 1);
  out.beginBlock(1, 2);
  out.writeBool(true);
  out.endBlock();
  out.beginBlock(4, 1);
  out.writeInt(42);
  out.endBlock();
  out.close();
  std::istringstream in(bytes.str());
  Kyb::IO::InStream stream(&in, true, 1);
  Sensor sensor;
  try
  {
    sensor.readBlock(&stream);
    FAIL() << "no exception";
  }
  catch (const Kyb::IO::StreamException& e)
  {
    EXPECT_EQ(e.getText(), QStringLiteral("invalid sensor camera block version 2!"));
  }
  EXPECT_FALSE(sensor.isValid());
  int next = 0;
  stream.openBlock();
  stream.readInt(&next);
  EXPECT_EQ(next, 42);
}

TEST(CalSensor, CopiesKeepValuesAndValidity)
{
  Sensor sensor;
  sensor.initializeFor2D(300, 200, nullptr);
  const Sensor copy(sensor);
  EXPECT_TRUE(copy.isValid());
  EXPECT_EQ(copy.getLeftCamera().getImageWidth(), 300u);
  Sensor assigned;
  assigned = sensor;
  EXPECT_EQ(assigned.getDimensions(), Sensor::PLANE);
  EXPECT_EQ(assigned.getLeftCamera().getImageHeight(), 200u);
}

namespace
{
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;

Camera* addCamera(Calibration& cal)
{
  auto* camera = new Camera(nullptr);
  cal.addCamera(camera);
  return camera;
}
} // namespace

TEST(CalSensorSetUp, UsesTheTwoLowestCameras)
{
  Calibration cal(QStringLiteral("s.cal"));
  for (int i = 0; i < 3; ++i)
  {
    Camera* camera = addCamera(cal);
    camera->setImageSize(100 + i, 50);
    new Image(camera, V3(i, 0, 0), V3(0, 0, i), false);
  }
  Sensor sensor;
  Kyb::ErrorLog log;
  ASSERT_TRUE(sensor.initializeFromCalibration(cal, &log));
  EXPECT_EQ(sensor.getDimensions(), Sensor::SPATIAL);
  EXPECT_EQ(sensor.getLeftCamera().getImageWidth(), 100u);
  EXPECT_EQ(sensor.getRightCamera().getImageWidth(), 101u);
  EXPECT_EQ(sensor.getRightProjectionCenter(), V3(1, 0, 0));
  EXPECT_EQ(sensor.getRightAngles(), V3(0, 0, 1));
}

TEST(CalSensorSetUp, OneCameraAndMissingImages)
{
  Calibration cal(QStringLiteral("s.cal"));
  Camera* first = addCamera(cal);
  Sensor sensor;
  Kyb::ErrorLog log;
  EXPECT_FALSE(sensor.initializeFromCalibration(cal, &log));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("left camera must have at least one image.")));
  new Image(first, V3(1, 2, 3), V3(0, 0, 0), false);
  ASSERT_TRUE(sensor.initializeFromCalibration(cal, &log));
  EXPECT_EQ(sensor.getDimensions(), Sensor::PLANE);
  V2 pixel;
  ASSERT_TRUE(sensor.resectLeftPoint(V3(12.5, -3, 700), &pixel));
  EXPECT_EQ(pixel, V2(12.5, -3));
  addCamera(cal);
  Kyb::ErrorLog second;
  EXPECT_FALSE(sensor.initializeFromCalibration(cal, &second));
  EXPECT_FALSE(sensor.isValid());
  EXPECT_TRUE(second.getLog().contains(QStringLiteral("right camera must have at least one image.")));
  EXPECT_EQ(sensor.getLeftProjectionCenter(), V3(1, 2, 3));
}
