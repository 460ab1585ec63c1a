#include "kyb_time.h"

#include "kyb_error.h"
#include "kyb_tstring.h"

#include <gtest/gtest.h>

#include <ctime>
#include <thread>

using Kyb::Time;

TEST(Time, DefaultIsZero)
{
  const Time t;
  EXPECT_EQ(t.getSec(), 0u);
  EXPECT_EQ(t.getUSec(), 0u);
}

TEST(Time, DifferencesBorrowMicroseconds)
{
  const Time a(10, 200000);
  const Time b(12, 100000);
  EXPECT_EQ(a.absoluteDifference(b), Time(1, 900000));
  EXPECT_EQ(b.absoluteDifference(a), Time(1, 900000));
  EXPECT_DOUBLE_EQ(a.difference(b), -1.9);
  EXPECT_DOUBLE_EQ(b.difference(a), 1.9);
  EXPECT_EQ(a.absoluteDifference(a), Time());
  // Seconds near the top of the range must not wrap in the signed difference.
  EXPECT_DOUBLE_EQ(Time(0, 0).difference(Time(4294967295u, 0)), -4294967295.0);
}

TEST(Time, SecondsAsDouble)
{
  struct Case
  {
    double seconds;
    Time expected;
  };
  const Case cases[] = {
      {2.5, Time(2, 500000)},
      {0.0, Time(0, 0)},
      {1234567890.25, Time(1234567890, 250000)},
      {-3.5, Time(0, 0)},                // before 1970: not representable
      {1e12, Time(4294967295u, 999999)}, // beyond 2106: not representable
  };
  for (const Case& c : cases)
  {
    Time t;
    t.setSeconds(c.seconds);
    EXPECT_EQ(t, c.expected) << c.seconds;
    EXPECT_EQ(Time(c.seconds), c.expected) << c.seconds;
  }
  EXPECT_DOUBLE_EQ(Time(2, 500000).getSeconds(), 2.5);
}

TEST(Time, OrderIsBySecondsThenMicroseconds)
{
  EXPECT_LT(Time(5, 10), Time(5, 11));
  EXPECT_LT(Time(4, 999999), Time(5, 0));
  EXPECT_GT(Time(6, 0), Time(5, 999999));
  EXPECT_FALSE(Time(5, 10) < Time(5, 10));
  EXPECT_NE(Time(5, 10), Time(5, 11));
  EXPECT_NE(Time(5, 10), Time(6, 10));
}

TEST(Time, NowAdvancesWithMillisecondResolution)
{
  const Time before = Time::currentTime();
  EXPECT_GT(before.getSec(), 1500000000u);
  EXPECT_EQ(before.getUSec() % 1000, 0u);

  Time stopwatch = Time::actualTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(stopwatch.elapsed(), 0.015);
  const Time started = stopwatch;
  const double passed = stopwatch.restart();
  EXPECT_GE(passed, 0.015);
  EXPECT_GT(stopwatch, started);
  EXPECT_LT(stopwatch.elapsed(), passed);
}

TEST(Time, TimeStringAddsMicroseconds)
{
  const Time t(86400, 5);
  const QString plain = t.getTimeString(false);
  EXPECT_FALSE(plain.contains(QLatin1Char('\n')));
  EXPECT_TRUE(plain.contains(QStringLiteral("1970")));
  EXPECT_EQ(t.getTimeString(true), plain + QStringLiteral(", 5 us"));
}

TEST(Time, DateStringIsTheLocalDate)
{
  const Time t(86400 * 400, 0);
  EXPECT_FALSE(t.getDateString().isEmpty());
  EXPECT_NE(t.getDateString(), QStringLiteral("unknown"));
}

namespace
{
std::tm localTime(const Time& t)
{
  const std::time_t seconds = t.getSec();
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}
} // namespace

TEST(Time, CameraTimeIsLocalTime)
{
  for (const char* text : {"2007:05:14 10:22:31", " 2007 : 05 :\t14  10 : 22 : 31", "2007:5:14 10:22:31 trailing"})
  {
    Time t(1, 2);
    t.convertDCSTime(Kyb::TString(text));
    const std::tm local = localTime(t);
    EXPECT_EQ(local.tm_year + 1900, 2007) << text;
    EXPECT_EQ(local.tm_mon + 1, 5) << text;
    EXPECT_EQ(local.tm_mday, 14) << text;
    EXPECT_EQ(local.tm_hour, 10) << text;
    EXPECT_EQ(local.tm_min, 22) << text;
    EXPECT_EQ(local.tm_sec, 31) << text;
    EXPECT_EQ(t.getUSec(), 0u) << text;
  }
}

TEST(Time, CameraTimeBefore1970FallsBackToThatDayIn1970)
{
  Time early;
  early.convertDCSTime(Kyb::TString("1960:03:04 12:00:00"));
  Time in1970;
  in1970.convertDCSTime(Kyb::TString("1970:03:04 12:00:00"));
  EXPECT_EQ(early, in1970);
  EXPECT_LT(early.getSec(), 365u * 86400);
}

TEST(Time, WrongCameraTimeThrowsAndKeepsTheTime)
{
  for (const char* text : {"2007-05-14 10:22:31", "2007:05-14 10:22:31", "2007:05:14 10.22:31", "2007:05:14 10:22-31",
                           "2007:13:14 10:22:31", "2007:00:14 10:22:31", "2007:05:32 10:22:31", "2007:05:00 10:22:31",
                           "2007:05:14 24:22:31", "2007:05:14 10:60:31", "2007:05:14 10:22:60", "2007:05:14 10:22",
                           "2007:05:14 10:22:", "", "    ", "yyyy:mm:dd hh:mm:ss", "99999999999:05:14 10:22:31"})
  {
    Time t(7, 8);
    try
    {
      t.convertDCSTime(Kyb::TString(text));
      ADD_FAILURE() << "accepted: " << text;
    }
    catch (const Kyb::Exception& e)
    {
      EXPECT_EQ(e.getText(), QStringLiteral("Wrong timeformat")) << text;
    }
    EXPECT_EQ(t, Time(7, 8)) << text;
  }
}
