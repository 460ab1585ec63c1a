#include "fg_online_sensor.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "fg_bytes.h"
#include "fg_ref_point_id.h"
#include "fg_sensor_test_support.h"

#include <gtest/gtest.h>

namespace
{
using namespace Kyb;

template <typename T>
T valueAt(const char* bytes, std::size_t at)
{
  T value;
  FG::takeValue(bytes + at, &value);
  return value;
}

bool allZero(const char* begin, std::size_t size)
{
  return std::all_of(begin, begin + size, [](char c) { return c == 0; });
}

// A camera whose values are all derived from base, with one image if wanted.
void addCamera(Cal::Calibration& calibration, double base, bool withImage)
{
  auto* camera = new Cal::Camera(&calibration);
  Cal::InternalOrientation io;
  io.c = base;
  io.x0 = base + 1;
  io.e2 = base + 9;
  camera->setOrientation(io);
  camera->setStdAccuracy({base + 10, base + 11});
  camera->setR0(base + 12);
  camera->setHPOffset(static_cast<int>(base) + 13, -static_cast<int>(base) - 14);
  if (withImage)
    new Cal::Image(camera, {base + 20, base + 21, base + 22}, {base + 30, base + 31, base + 32}, false);
}

TEST(OnlineSensorRecords, SensorParametersOfTwoCameras)
{
  Cal::Calibration calibration("s.cal");
  addCamera(calibration, 100, true);
  addCamera(calibration, 200, true);
  const auto record = FG::sensorParameterRecord(1.0, 2.0, 3.0, 4.0, calibration, true);
  const char* r = record.data();
  EXPECT_EQ(valueAt<double>(r, 0), 3.0);
  EXPECT_EQ(valueAt<double>(r, 8), 1.0);
  EXPECT_EQ(valueAt<double>(r, 16), 2.0);
  EXPECT_EQ(valueAt<double>(r, 24), 4.0);
  EXPECT_EQ(valueAt<std::uint32_t>(r, 32), 2u);
  for (int slot = 0; slot < 2; ++slot)
  {
    const double base = 100.0 * (slot + 1);
    EXPECT_EQ(valueAt<double>(r, 40 + 80 * slot), base);
    EXPECT_EQ(valueAt<double>(r, 48 + 80 * slot), base + 1);
    EXPECT_EQ(valueAt<double>(r, 112 + 80 * slot), base + 9);
    EXPECT_EQ(valueAt<double>(r, 360 + 16 * slot), base + 10);
    EXPECT_EQ(valueAt<double>(r, 368 + 16 * slot), base + 11);
    EXPECT_EQ(valueAt<double>(r, 424 + 8 * slot), base + 12);
    EXPECT_EQ(valueAt<std::int32_t>(r, 456 + 4 * slot), static_cast<int>(base) + 13);
    EXPECT_EQ(valueAt<std::int32_t>(r, 472 + 4 * slot), -static_cast<int>(base) - 14);
    // Angles, then the projection centre of the first image.
    EXPECT_EQ(valueAt<double>(r, 488 + 24 * slot), base + 30);
    EXPECT_EQ(valueAt<double>(r, 504 + 24 * slot), base + 32);
    EXPECT_EQ(valueAt<double>(r, 584 + 24 * slot), base + 20);
    EXPECT_EQ(valueAt<double>(r, 600 + 24 * slot), base + 22);
  }
  // Slots 2 and 3 stay empty.
  EXPECT_TRUE(allZero(r + 200, 160));
  EXPECT_TRUE(allZero(r + 392, 32));
  EXPECT_TRUE(allZero(r + 536, 48));
  EXPECT_TRUE(allZero(r + 632, 48));
  EXPECT_EQ(r[680], 1);
  EXPECT_TRUE(allZero(r + 681, 7));
}

TEST(OnlineSensorRecords, SensorParametersTakeFourCamerasAndToleratesOneWithoutImage)
{
  Cal::Calibration calibration("s.cal");
  for (int i = 0; i < 5; ++i)
    addCamera(calibration, 100.0 * (i + 1), i != 1);
  const auto record = FG::sensorParameterRecord(0, 0, 0, 0, calibration, false);
  EXPECT_EQ(valueAt<std::uint32_t>(record.data(), 32), 4u);
  EXPECT_EQ(valueAt<double>(record.data(), 40 + 80 * 3), 400.0);
  EXPECT_TRUE(allZero(record.data() + 488 + 24, 24));
  EXPECT_TRUE(allZero(record.data() + 584 + 24, 24));
  EXPECT_EQ(valueAt<double>(record.data(), 584 + 48), 320.0);
  EXPECT_EQ(record[680], 0);
}

TEST(OnlineSensorRecords, PointBlocksPutCoordinatesBeforeIndices)
{
  const std::vector<char> empty = FG::refPointBlock({});
  EXPECT_EQ(empty, std::vector<char>(4, 0));

  const std::vector<char> block = FG::refPointBlock({{1, 2, 3, 7}, {4, 5, 6, -1}});
  ASSERT_EQ(block.size(), 60u);
  EXPECT_EQ(valueAt<std::int32_t>(block.data(), 0), 2);
  EXPECT_EQ(valueAt<double>(block.data(), 4), 1.0);
  EXPECT_EQ(valueAt<double>(block.data(), 44), 6.0);
  EXPECT_EQ(valueAt<std::int32_t>(block.data(), 52), 7);
  EXPECT_EQ(valueAt<std::int32_t>(block.data(), 56), -1);

  const std::vector<char> cal = FG::calRefPointBlock(7, {{1, 2, 10}, {3, 4, 11}, {5, 6, 12}});
  ASSERT_EQ(cal.size(), 68u);
  EXPECT_EQ(valueAt<std::uint32_t>(cal.data(), 0), 7u);
  EXPECT_EQ(valueAt<std::uint32_t>(cal.data(), 4), 3u);
  EXPECT_EQ(valueAt<double>(cal.data(), 8), 1.0);
  EXPECT_EQ(valueAt<double>(cal.data(), 48), 6.0);
  EXPECT_EQ(valueAt<std::int32_t>(cal.data(), 56), 10);
  EXPECT_EQ(valueAt<std::int32_t>(cal.data(), 64), 12);
}

TEST(OnlineSensorRecords, IdentificationParametersOneAfterTheOther)
{
  const std::vector<FG::RefPointIdParameter> parameters{{1, 0.5, 2, {{1, 2, 3, 4}}}, {5, 1.5, 6, {}}};
  const std::vector<char> block = FG::refPointIdParameterBlock(parameters);
  ASSERT_EQ(block.size(), 4u + 48u + 20u);
  EXPECT_EQ(valueAt<std::uint32_t>(block.data(), 0), 2u);
  FG::RefPointIdParameter second;
  ASSERT_NE(second.unserialize(block.data() + 52, block.data() + block.size()), nullptr);
  EXPECT_EQ(second.u1, 5u);
  EXPECT_EQ(second.d, 1.5);
  EXPECT_EQ(FG::refPointIdParameterBlock({}), std::vector<char>(4, 0));
}

TEST(OnlineSensorRecords, ShutterParametersInArgumentOrder)
{
  const auto record = FG::shutterParameterRecord(1.0, 2.0, 3.0, 4.0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(valueAt<double>(record.data(), 8 * i), i + 1.0);
}

} // namespace

namespace
{
using namespace FGTest;

using OnlineSensorRemote = GrabberTest;

TEST_F(OnlineSensorRemote, SwitchesFollowWhatTheServerAccepted)
{
  start(QStringLiteral("111 @1 code 5\n"));
  EXPECT_FALSE(grabber->setServerOnlineMovementCheck(true, &log));
  EXPECT_FALSE(grabber->isOnlineMovementActive());
  ASSERT_TRUE(grabber->setServerOnlineMovementCheck(true, &log));
  EXPECT_TRUE(grabber->isOnlineMovementActive());
  ASSERT_TRUE(grabber->setServerCalcSensorPosition(true, &log));
  ASSERT_TRUE(grabber->setServerAdjustRefShutter(true, &log));
  ASSERT_TRUE(grabber->setServerRefPointIdentification(true, &log));
  ASSERT_TRUE(grabber->setServerCalPositionCheck(false, &log));
  EXPECT_TRUE(grabber->isCalcSensorPositionActive() && grabber->isAdjustRefShutterActive() &&
              grabber->isProbeIdentificationActive());
  EXPECT_FALSE(grabber->isCalPositionCheckActive());
  EXPECT_EQ(finish(),
            (QStringList{QStringLiteral("111 1 01"), QStringLiteral("111 1 01"), QStringLiteral("113 1 01"),
                         QStringLiteral("116 1 01"), QStringLiteral("191 1 01"), QStringLiteral("195 1 00")}));
}

TEST_F(OnlineSensorRemote, SensorParametersThenReferencePoints)
{
  start(QStringLiteral("114 @2 code 6\n"));
  Cal::Calibration calibration("s.cal");
  addCamera(calibration, 100, true);
  ASSERT_TRUE(grabber->setServerSensorParameter(1, 2, 3, 4, &calibration, {}, true, &log));
  EXPECT_FALSE(grabber->setServerSensorParameter(1, 2, 3, 4, &calibration, {{1, 2, 3, 9}}, false, &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[0], requestLine(115, FG::sensorParameterRecord(1, 2, 3, 4, calibration, true)));
  EXPECT_EQ(requests[1], QStringLiteral("114 4 00000000"));
  EXPECT_EQ(requests[3], requestLine(114, FG::refPointBlock({{1, 2, 3, 9}})));
}

TEST_F(OnlineSensorRemote, RepliesReachTheCaller)
{
  FG::CalPositionInfo info;
  info.angle = 0.5;
  info.tiltStatus = 1;
  char infoBytes[FG::CalPositionInfo::SIZE]{};
  info.toBytes(infoBytes);
  start(QStringLiteral("118 record 0001000000000000 9a9999999999893f 03000000\n198 record %1\n119 record %2\n")
            .arg(hexOf(infoBytes), QString(112, QLatin1Char('7'))));
  bool first = true;
  bool second = false;
  Time time;
  FG::ShutterAdjustError_t error{};
  ASSERT_TRUE(grabber->getShutterTimeAdjustment(&first, &second, &time, &error, &log));
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(time, Time(0, 12500));
  EXPECT_EQ(static_cast<int>(error), 3);
  FG::CalPositionInfo received;
  ASSERT_TRUE(grabber->getServerCalPositionInfo(&received, &log));
  EXPECT_EQ(received.angle, 0.5);
  EXPECT_EQ(received.tiltStatus, 1);
  FG::MovementInformation movement;
  ASSERT_TRUE(grabber->getOnlineMovementInfo(&movement, &log));
  EXPECT_EQ(static_cast<unsigned char>(movement.bytes[55]), 0x77);
  ASSERT_TRUE(grabber->setServerCalReferencePoints(7, {{1, 2, 10}, {3, 4, 11}, {5, 6, 12}}, &log));
  ASSERT_TRUE(grabber->setServerShutterParameter(1, 2, 3, 4, &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 5);
  EXPECT_EQ(requests[3], requestLine(196, FG::calRefPointBlock(7, {{1, 2, 10}, {3, 4, 11}, {5, 6, 12}})));
  EXPECT_EQ(requests[4], requestLine(117, FG::shutterParameterRecord(1, 2, 3, 4)));
}

TEST(OnlineSensorData, KeptUntilReplaced)
{
  Grabber grabber{QString()};
  Time time(5, 6);
  FG::SensorPosition position;
  std::vector<BaPoint3d<double>> points{{1, 2, 3, 4}};
  std::vector<std::vector<BaVec2d<double>>> imagePoints{{{1, 2}}};
  EXPECT_FALSE(grabber.getSensorOnlineData(&time, &position, &points, &imagePoints));
  EXPECT_EQ(points.size(), 1u);
  position.value1 = 42;
  grabber.setSensorOnlineData(Time(7, 8), position, {}, {{}, {{3, 4}}});
  ASSERT_TRUE(grabber.getSensorOnlineData(&time, &position, &points, &imagePoints));
  EXPECT_EQ(time, Time(7, 8));
  EXPECT_EQ(position.value1, 42);
  EXPECT_TRUE(points.empty());
  ASSERT_EQ(imagePoints.size(), 2u);
  EXPECT_EQ(imagePoints[1][0].y, 4.0);
}

TEST(OnlineSensorDeathTest, SwitchesNeedAnInitialisedServer)
{
  Grabber grabber{QString()};
  ErrorLog log;
  EXPECT_DEATH(grabber.setServerOnlineMovementCheck(true, &log), "Internal program error: Server is not initialized!");
}

} // namespace
