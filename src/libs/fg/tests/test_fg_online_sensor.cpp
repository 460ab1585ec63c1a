#include "fg_online_sensor.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "fg_bytes.h"
#include "fg_ref_point_id.h"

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
