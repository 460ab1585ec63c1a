#include "fg_online_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Kyb::FG;

namespace
{
template <typename T>
T at(const char* bytes, std::size_t offset)
{
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

TEST(FGOnlineRecords, DefaultsAtTheirOffsets)
{
  char params[CalPositionParams::SIZE];
  CalPositionParams().toBytes(params);
  EXPECT_EQ(at<std::int32_t>(params, 0), 4);
  EXPECT_EQ(at<std::int32_t>(params, 4), 0);
  EXPECT_EQ(at<double>(params, 8), 1.0);
  EXPECT_EQ(at<double>(params, 24), 1.5707963267948966);
  EXPECT_EQ(at<std::int32_t>(params, 36), 0);

  char info[CalPositionInfo::SIZE];
  CalPositionInfo().toBytes(info);
  for (std::size_t offset : {16, 40, 56, 80})
    EXPECT_EQ(at<std::int32_t>(info, offset), 2) << offset;
  EXPECT_EQ(at<double>(info, 48), 1.0);

  char position[SensorPosition::SIZE];
  SensorPosition().toBytes(position);
  for (std::size_t k = 0; k < 16; ++k)
    EXPECT_EQ(at<double>(position, 232 + 8 * k), k % 5 == 0 ? 1.0 : 0.0) << k;
  EXPECT_EQ(at<double>(position, 176 + 16), 0.0);
}

TEST(FGOnlineRecords, ByteFormsRoundTrip)
{
  CalPositionInfo info;
  info.center = {1.5, -2.5};
  info.angleStatus = 4;
  info.tiltAngle2 = 0.25;
  info.tiltStatus = 3;
  char bytes[CalPositionInfo::SIZE];
  info.toBytes(bytes);
  EXPECT_EQ(at<double>(bytes, 8), -2.5);
  EXPECT_EQ(at<double>(bytes, 72), 0.25);
  CalPositionInfo back;
  back.fromBytes(bytes);
  EXPECT_EQ(back.center.y, -2.5);
  EXPECT_EQ(back.angleStatus, 4);
  EXPECT_EQ(back.tiltStatus, 3);

  SensorPosition position;
  position.value2 = -7;
  position.vectors[2] = {1, 2, 3};
  position.opaque[31] = 9;
  const double matrix[4][4] = {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}};
  position.transformation = Kyb::Transformation(matrix);
  char raw[SensorPosition::SIZE];
  position.toBytes(raw);
  EXPECT_EQ(at<double>(raw, 56 + 16), 3.0);
  EXPECT_EQ(raw[231], 9);
  EXPECT_EQ(at<double>(raw, 232 + 3 * 8), 5.0); // row-major: the translation closes the first row
  SensorPosition copy;
  copy.fromBytes(raw);
  EXPECT_EQ(copy.value2, -7);
  EXPECT_EQ(copy.vectors[2].z, 3.0);
  EXPECT_EQ(copy.transformation.getMatrix(3, 1), 6.0);
}

TEST(FGOnlineRecords, AngleDifferenceStaysWithinHalfATurn)
{
  struct Case
  {
    double angle;
    double nominal;
    double expected;
  };
  for (const Case& item : {Case{3.5, -3.0, 6.5 - 2 * M_PI}, Case{0.1, 0.3, -0.2}, Case{-3.0, 3.5, 2 * M_PI - 6.5},
                           Case{10.0, 0.0, 10.0 - 4 * M_PI}})
    EXPECT_NEAR(normalizedAngleDifference(item.angle, item.nominal), item.expected, 1e-12) << item.angle;
}

TEST(FGOnlineRecords, PositionCheckOfAnUnknownObjectDeterminesNothing)
{
  CalPositionInfo info;
  info.centerStatus = info.angleStatus = info.distanceRatioStatus = info.tiltStatus = 1;
  checkCalObjectPosition(CalPositionParams(), 0, 1000, {{1, 2, 0}, {3, 4, 1}}, {}, &info);
  for (std::int32_t status : {info.centerStatus, info.angleStatus, info.distanceRatioStatus, info.tiltStatus})
    EXPECT_EQ(status, CalPositionInfo::STATUS_NOT_DETERMINED);
}

TEST(FGOnlineRecords, PositionCheckWithoutMarksDeterminesNothingButTheRatio)
{
  CalPositionInfo info;
  info.centerStatus = info.angleStatus = info.tiltStatus = 1;
  CalPositionParams params;
  params.objectType = 0; // a panel
  checkCalObjectPosition(params, 0, 1000, {}, {}, &info);
  EXPECT_EQ(info.centerStatus, CalPositionInfo::STATUS_NOT_DETERMINED);
  EXPECT_EQ(info.angleStatus, CalPositionInfo::STATUS_NOT_DETERMINED);
  EXPECT_EQ(info.distanceRatio, 1.0);
  EXPECT_EQ(info.distanceRatioStatus, CalPositionInfo::STATUS_DETERMINED);
  EXPECT_NE(info.tiltStatus, CalPositionInfo::STATUS_DETERMINED);
}

} // namespace
