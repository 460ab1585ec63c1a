#include "fg_measurement_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
using Kyb::FG::AbsPhaseCorrectionParams;

TEST(AbsPhaseCorrection, PresetsByCheckMode)
{
  struct Row
  {
    std::uint32_t check;
    std::int32_t value1;
    bool flag1, flag2;
    std::int32_t value2;
    bool flag3, flag4;
    std::int32_t value3;
  };
  for (const Row& row : {Row{0, 2, true, true, 1, true, true, 0}, Row{1, 0, true, false, 0, true, false, 1},
                         Row{2, 0, true, false, 0, true, false, 2}, Row{3, 1, true, true, 1, true, false, 2},
                         Row{4, 0, true, false, 0, true, false, 2}, Row{5, 2, true, true, 1, true, true, 0}})
  {
    const AbsPhaseCorrectionParams params(row.check);
    EXPECT_EQ(params.value1, row.value1) << row.check;
    EXPECT_EQ(params.flag1, row.flag1) << row.check;
    EXPECT_EQ(params.flag2, row.flag2) << row.check;
    EXPECT_EQ(params.value2, row.value2) << row.check;
    EXPECT_EQ(params.flag3, row.flag3) << row.check;
    EXPECT_EQ(params.flag4, row.flag4) << row.check;
    EXPECT_EQ(params.value3, row.value3) << row.check;
    EXPECT_EQ(params.checkPhaseParams, static_cast<std::int32_t>(row.check));
  }
  const AbsPhaseCorrectionParams defaults;
  EXPECT_EQ(defaults.value1, 2);
  EXPECT_EQ(defaults.checkPhaseParams, 0);
}

} // namespace

namespace
{
using namespace Kyb::FG;

template <typename Record>
bool allZero(const Record& record)
{
  const auto bytes = bytesOf(record);
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

TEST(MeasurementRecords, NewRecordsAreZeroToTheLastByte)
{
  EXPECT_TRUE(allZero(NetDarkReference{}));
  EXPECT_TRUE(allZero(NetModulation{}));
  EXPECT_TRUE(allZero(NetPhaseVexo2{}));
  EXPECT_TRUE(allZero(NetLightChange{}));
  EXPECT_TRUE(allZero(NetLightChangeResult{}));
  EXPECT_TRUE(allZero(NetSlideHeterodyne{}));
  EXPECT_TRUE(allZero(NetSlideCalibration{}));
  EXPECT_TRUE(allZero(NetSlideCalibrationResult{}));
}

TEST(MeasurementRecords, CorrectionTravelsInsideTheHeterodyneRequest)
{
  NetHeterodynePhase request;
  request.correction = AbsPhaseCorrectionParams(3);
  const auto bytes = bytesOf(request);
  const unsigned char expected[24] = {1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + 228, expected, 24), 0);
  EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + 228, [](char c) { return c == 0; }));
  EXPECT_TRUE(std::all_of(bytes.begin() + 252, bytes.end(), [](char c) { return c == 0; }));
}

} // namespace
