#include "fg_measurement_records.h"

#include <gtest/gtest.h>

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
