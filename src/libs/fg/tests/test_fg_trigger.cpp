#include "fg_trigger.h"

#include "fg_bytes.h"

#include <cstring>

#include <gtest/gtest.h>

namespace
{
using namespace Kyb::FG;

TEST(TriggerBox, SignalRecordPutsTheFifthArgumentFirst)
{
  const auto record = triggerSignalRecord(0x01020304, 0x05060708, true, false, 0x0A0B0C0D);
  const std::array<unsigned char, TRIGGER_SIGNAL_SIZE> expected{0x0D, 0x0C, 0x0B, 0x0A, 0x04, 0x03, 0x02, 0x01,
                                                                0x08, 0x07, 0x06, 0x05, 1,    0,    0,    0};
  EXPECT_EQ(std::memcmp(record.data(), expected.data(), TRIGGER_SIGNAL_SIZE), 0);
  EXPECT_EQ(triggerSignalRecord(0, 0, false, true, 0)[13], 1);
}

std::array<char, TRIGGER_RESULT_SIZE> resultRecord(std::uint32_t count)
{
  std::array<char, TRIGGER_RESULT_SIZE> record{};
  char* at = record.data();
  for (int i = 0; i < 16; ++i)
    at = putValue(at, 0.5 * i);
  putValue(at, count);
  return record;
}

TEST(TriggerBox, ResultTakesTheValidValues)
{
  EXPECT_EQ(triggerResultValues(resultRecord(3)), (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_TRUE(triggerResultValues(resultRecord(0)).empty());
  // A count beyond the record's slots reads no further than the record.
  EXPECT_EQ(triggerResultValues(resultRecord(1000)).size(), 16u);
  EXPECT_EQ(triggerResultValues(resultRecord(1000)).back(), 7.5);
}

TEST(TriggerBox, FileNameRecordStaysTerminated)
{
  const auto shortName = fileNameRecord(QString::fromUtf8("/tmp/m\xc3\xa4ssung/tbox.tl"));
  EXPECT_STREQ(shortName.data(), "/tmp/m\xc3\xa4ssung/tbox.tl");
  EXPECT_EQ(shortName.back(), '\0');

  const auto longName = fileNameRecord(QString(3000, QLatin1Char('a')));
  EXPECT_EQ(std::string(longName.data()), std::string(2047, 'a'));
}

} // namespace
