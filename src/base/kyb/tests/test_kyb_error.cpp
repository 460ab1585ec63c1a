#include "kyb_error.h"

#include <gtest/gtest.h>

using Kyb::END_LOG;

TEST(ErrorLog, FilesNewestFirstByDefaultAndNewestLastOnRequest)
{
  Kyb::ErrorLog newestFirst;
  newestFirst << "a" << END_LOG << "b" << END_LOG;
  EXPECT_EQ(newestFirst.getLog(), QStringLiteral("b\na"));

  Kyb::ErrorLog newestLast(true);
  newestLast << "a" << END_LOG << "b" << END_LOG;
  EXPECT_EQ(newestLast.getLog(), QStringLiteral("a\nb"));
}

TEST(ErrorLog, EmptyEntriesAndOpenText)
{
  Kyb::ErrorLog log;
  log << END_LOG;
  EXPECT_FALSE(log.isLog());

  log << "x" << END_LOG << END_LOG;
  EXPECT_EQ(log.getLog(), QStringLiteral("\nx"));

  log << "pending";
  EXPECT_EQ(log.getLog(), QStringLiteral("\nx"));
  log.clear();
  log << END_LOG;
  EXPECT_FALSE(log.isLog());
}

TEST(ErrorLog, NumbersCharactersAndPointers)
{
  Kyb::ErrorLog log;
  log << static_cast<unsigned char>(65) << 'A' << ' ' << -12 << ' ' << 0.5 << ' ' << 1234567.0 << ' '
      << reinterpret_cast<const void*>(0x1234) << END_LOG;
  EXPECT_EQ(log.getLog(), QStringLiteral("65A -12 0.5 1.23457e+06 0x00001234"));
}

TEST(OutputErrorLog, KeepsNothing)
{
  Kyb::OutputErrorLog quiet(false);
  quiet << "gone" << END_LOG;
  EXPECT_FALSE(quiet.isLog());

  Kyb::OutputErrorLog loud(true);
  testing::internal::CaptureStderr();
  loud << "shown" << END_LOG;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown\n");
  EXPECT_FALSE(loud.isLog());
}

TEST(Exception, RoundTripsUnicodeThroughUtf8)
{
  const QString text = QStringLiteral("Länge µm ° \U0001F600");
  const Kyb::Exception e(text);
  EXPECT_EQ(e.getText(), text);
  EXPECT_EQ(QByteArray(e.what()), text.toUtf8());
}

TEST(ProgErrorDeathTest, FourArgumentReport)
{
  EXPECT_DEATH(throw Kyb::ProgError("f", "x.cpp", 12, "bad"),
               "\nInternal program error: bad\nin function f\nin file x.cpp line 12\n\n");
}

TEST(ProgErrorDeathTest, NonCrashingFormExitsWithOne)
{
  EXPECT_EXIT(throw Kyb::ProgError("stop", false), testing::ExitedWithCode(1), "Internal program error: stop\n\n");
}

TEST(ProgErrorDeathTest, OtherForms)
{
  EXPECT_DEATH(throw Kyb::ProgError(QStringLiteral("text form")), "Internal program error: text form\n\n");
  EXPECT_DEATH(throw Kyb::ProgError(), "Internal program error: Unknown error\n\n");
  EXPECT_DEATH(KYB_PROG_ERROR("via macro"), "via macro\nin function .*\nin file test_kyb_error.cpp line");
}
