#include "fg_trigger.h"

#include "fg_bytes.h"
#include "fg_sensor_test_support.h"
#include "fg_software_trigger.h"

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

namespace
{
using namespace FGTest;

using TriggerRemote = GrabberTest;

TEST_F(TriggerRemote, LockIsSentOnlyOnChange)
{
  start(QStringLiteral("103 @2 code 5\n"));
  ASSERT_TRUE(grabber->setTriggerLock(true, &log));
  ASSERT_TRUE(grabber->setTriggerLock(true, &log));
  EXPECT_FALSE(grabber->setTriggerLock(false, &log));
  EXPECT_TRUE(grabber->getTriggerLock());
  EXPECT_EQ(finish(), (QStringList{QStringLiteral("103 1 01"), QStringLiteral("103 1 00")}));
}

TEST_F(TriggerRemote, ResultsAndStatusComeFromTheReplies)
{
  std::array<char, TRIGGER_RESULT_SIZE> result{};
  putValue(putValue(putValue(result.data(), 1.5), 2.5), 3.5);
  putValue(result.data() + 128, std::uint32_t{3});
  start(QStringLiteral("96 record %1\n94 record 0700000009000000\n95 record 2a000000\n").arg(hexOf(result)));
  std::vector<double> values(10, 9.0);
  ASSERT_TRUE(grabber->createTriggerSignal(1, 2, true, false, 5, &values, &log));
  EXPECT_EQ(values, (std::vector<double>{1.5, 2.5, 3.5}));
  TBoxStatus_t status{};
  int value = 0;
  ASSERT_TRUE(grabber->getTriggerListStatus(&status, &value, &log));
  EXPECT_EQ(static_cast<int>(status), 7);
  EXPECT_EQ(value, 9);
  unsigned int samples = 0;
  ASSERT_TRUE(grabber->getNumberOfSamples(&samples, &log));
  EXPECT_EQ(samples, 42u);
  ASSERT_TRUE(grabber->sendTriggerList(QStringLiteral("/t/tbox.tl"), &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[0], requestLine(96, triggerSignalRecord(1, 2, true, false, 5)));
  EXPECT_EQ(requests[3], requestLine(90, fileNameRecord(QStringLiteral("/t/tbox.tl"))));
}

TEST(TriggerBoxDeathTest, OperationsNeedAnInitialisedServer)
{
  Kyb::Grabber grabber{QString()};
  Kyb::ErrorLog log;
  EXPECT_DEATH(grabber.startTriggerList(&log), "Internal program error: Server is not initialized!");
  EXPECT_DEATH(grabber.setTriggerLock(true, &log), "Internal program error: Server is not initialized!");
}

using SoftwareTriggerRemote = GrabberTest;

TEST_F(SoftwareTriggerRemote, OwnCodesGetOwnMessagesOthersTheGrabbers)
{
  start(QStringLiteral("0x20000 record 19000000\n0x20002 record 01ffffff0300000004000000\n0x20001 @1 code 0x20000\n"
                       "0x20001 @2 code 22\n"));
  const Kyb::FG::SoftwareTriggerCommands& trigger = *grabber->getSoftwareTriggerCommands();
  unsigned int fps = 0;
  ASSERT_TRUE(trigger.queryMaxFPS(7, &fps, &log));
  EXPECT_EQ(fps, 25u);
  bool active = false;
  unsigned int first = 0;
  unsigned int second = 0;
  ASSERT_TRUE(trigger.queryStatus(&active, &first, &second, &log));
  EXPECT_TRUE(active);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(second, 4u);
  Kyb::ErrorLog own;
  EXPECT_FALSE(trigger.start(1, 2, &own));
  EXPECT_EQ(own.getLog(), "software trigger mode is active already.");
  Kyb::ErrorLog other;
  EXPECT_FALSE(trigger.start(1, 2, &other));
  EXPECT_TRUE(other.getLog().contains(QStringLiteral("(22) "))) << other.getLog().toStdString();
  EXPECT_EQ(finish(),
            (QStringList{QStringLiteral("131072 4 07000000"), QStringLiteral("131074 0 "),
                         QStringLiteral("131073 8 0100000002000000"), QStringLiteral("131073 8 0100000002000000")}));
}

TEST(SoftwareTriggerDeathTest, CommandsNeedAnInitialisedServer)
{
  Kyb::Grabber grabber{QString()};
  Kyb::ErrorLog log;
  EXPECT_DEATH(grabber.getSoftwareTriggerCommands()->stop(&log),
               "Internal program error: FG object is not initialized!");
}

} // namespace
