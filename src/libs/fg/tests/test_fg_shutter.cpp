#include "fg_grabber_support.h"

#include <gtest/gtest.h>

using namespace Kyb;
using FGTest::wordsHex;

namespace
{
Time us(std::uint32_t microseconds)
{
  return Time(microseconds / 1000000, microseconds % 1000000);
}

std::uint64_t inMicroseconds(const Time& time)
{
  return std::uint64_t(time.getSec()) * 1000000 + time.getUSec();
}

TEST(FGShutter, LimitsAreNarrowedForMeasurementsOfTheFringeSensors)
{
  using namespace Kyb::FG;
  const auto fwx = CameraTypes_t(11);
  const auto other = CameraTypes_t(3);
  struct MinCase
  {
    DriverType_t driver;
    Grabber::LimitShutter_t kind;
    CameraTypes_t camera;
    std::uint32_t server;
    std::uint32_t expected;
  };
  for (const MinCase& item : {MinCase{DEV_TOLVIK_HETERODYNE, Grabber::LIMIT_MEASUREMENT, other, 200, 1000},
                              MinCase{DEV_TOLVIK_HETERODYNE, Grabber::LIMIT_CAMERA, other, 200, 200},
                              MinCase{DEV_TOLVIK_HETERODYNE, Grabber::LIMIT_EXTENDED, other, 200, 200},
                              MinCase{DEV_TOLVIK_HETERODYNE_HR, Grabber::LIMIT_MEASUREMENT, fwx, 2000, 10000},
                              MinCase{DEV_TOLVIK_HETERODYNE_HR, Grabber::LIMIT_REFERENCE, fwx, 2000, 2000},
                              MinCase{DEV_BRENN_HETERODYNE_SO4M, Grabber::LIMIT_MEASUREMENT, other, 200, 1000},
                              MinCase{DEV_VEXO2, Grabber::LIMIT_MEASUREMENT, other, 200, 200},
                              MinCase{DEV_BRENN_GRAYCODE, Grabber::LIMIT_REFERENCE, other, 5000, 5000}})
    EXPECT_EQ(inMicroseconds(Grabber::getCorrectedMinShutterTime(item.driver, item.kind, item.camera, us(item.server))),
              item.expected)
        << item.driver << " " << item.kind;

  struct MaxCase
  {
    DriverType_t driver;
    Grabber::LimitShutter_t kind;
    std::uint32_t server;
    std::uint32_t expected;
  };
  for (const MaxCase& item : {MaxCase{DEV_BRENN_HETERODYNE, Grabber::LIMIT_REFERENCE, 2500000, 1000000},
                              MaxCase{DEV_BRENN_HETERODYNE, Grabber::LIMIT_REFERENCE, 800000, 800000},
                              MaxCase{DEV_BRENN_HETERODYNE, Grabber::LIMIT_CAMERA, 2500000, 2500000},
                              MaxCase{DEV_VEXO2, Grabber::LIMIT_MEASUREMENT, 2500000, 2500000}})
    EXPECT_EQ(inMicroseconds(Grabber::getCorrectedMaxShutterTime(item.driver, item.kind, us(item.server))),
              item.expected)
        << item.driver << " " << item.kind;
}

TEST(FGShutter, DefaultAndExtendedMaximumFollowTheDriver)
{
  using namespace Kyb::FG;
  struct Case
  {
    DriverType_t driver;
    std::uint32_t server;
    std::uint32_t expected;
  };
  Grabber grabber{QString()};
  GrabberTestAccess::initialize(&grabber, {{0, 0}}, 8, 4, 8);
  for (const Case& item :
       {Case{DEV_TOLVIK_HETERODYNE_HR, 5000, 10000}, Case{DEV_TOLVIK_HETERODYNE_HR, 3000000, 1000000},
        Case{DEV_BRENN_GRAYCODE_SE, 500, 1000}, Case{DEV_VEXO2, 500, 500}})
  {
    GrabberTestAccess::setShutterLimits(&grabber, item.driver, us(100), us(2500000), us(2700000), us(item.server));
    EXPECT_EQ(inMicroseconds(grabber.getDefaultShutterTime(Grabber::LIMIT_MEASUREMENT)), item.expected)
        << item.driver << " " << item.server;
    EXPECT_EQ(inMicroseconds(grabber.getMaxShutterTime(Grabber::LIMIT_EXTENDED)), 2700000u);
  }
}

TEST(FGShutterDeathTest, ShutterOperationsNeedAnInitialisedServerWithShutters)
{
  Grabber grabber{QString()};
  ErrorLog log;
  Time time;
  EXPECT_DEATH(grabber.getShutterTime(&time, &log), "Internal program error: Server is not initialized!");
  GrabberTestAccess::initialize(&grabber, {{0, 0}}, 8, 4, 8);
  EXPECT_DEATH(grabber.getMinShutterTime(Grabber::LIMIT_CAMERA), "Internal program error: No shutter available");
}

class FGShutterTest : public FGTest::GrabberTest
{
protected:
  void startWithLimits(const QString& scenario, const Time& minimum, const Time& maximum, const Time& extended)
  {
    start(scenario);
    GrabberTestAccess::setShutterLimits(grabber.get(), FG::DEV_VEXO2, minimum, maximum, extended, minimum);
  }

  // The exposures the search set, in microseconds.
  QStringList setExposures()
  {
    QStringList exposures;
    for (const QString& line : finish())
      if (line.startsWith(QStringLiteral("31 8 ")))
        exposures << line.mid(5);
    return exposures;
  }

  static QString exposureHex(std::uint32_t microseconds)
  {
    return wordsHex({microseconds / 1000000, microseconds % 1000000});
  }
};

TEST_F(FGShutterTest, SetShutterTimeTakesOnlyWholeSecondsOfTheExtendedMaximum)
{
  startWithLimits(QString(), us(100), us(1000000), us(2700000));
  EXPECT_TRUE(grabber->setShutterTime(Time(2, 0), &log));
  EXPECT_DEATH(grabber->setShutterTime(Time(2, 500000), &log),
               "shutter: 2.500000(.|\n)*Internal program error: invalid shutter time");
  EXPECT_DEATH(grabber->setShutterTime(us(99), &log), "Internal program error: invalid shutter time");
  EXPECT_EQ(setExposures(), QStringList{exposureHex(2000000)});
}

TEST_F(FGShutterTest, SearchFollowsTheBrightestPixelIntoTheBand)
{
  // Saturated, then too dark, then inside [100, 200].
  startWithLimits(QStringLiteral("123 @1 record ff000000\n123 @2 record 32000000\n123 @3 record 96000000\n"), us(100),
                  us(1000000), us(2000000));
  Time found;
  EXPECT_TRUE(grabber->computeShutterTime({0, 1}, {0, 0}, {7, 3}, us(40000), 1.0, 100, 200, Grabber::LIMIT_CAMERA,
                                          &found, &log))
      << log.getLog().toStdString();
  EXPECT_EQ(inMicroseconds(found), 26000u);
  EXPECT_EQ(setExposures(), (QStringList{exposureHex(40000), exposureHex(10000), exposureHex(26000)}));
}

TEST_F(FGShutterTest, SearchReportsTheExposureWithoutItsFactor)
{
  startWithLimits(QStringLiteral("123 record 96000000\n"), us(100), us(1000000), us(2000000));
  Time found;
  EXPECT_TRUE(grabber->computeShutterTime({0, 1}, {0, 0}, {7, 3}, us(8000), 0.5, 100, 200, Grabber::LIMIT_CAMERA,
                                          &found, &log));
  EXPECT_EQ(inMicroseconds(found), 8000u);
  EXPECT_EQ(setExposures(), QStringList{exposureHex(4000)});
}

TEST_F(FGShutterTest, SearchThatCannotReachTheBandSucceedsWithZero)
{
  startWithLimits(QStringLiteral("123 record 00000000\n"), us(100), us(1000000), us(2000000));
  Time found(5, 5);
  EXPECT_TRUE(grabber->computeShutterTime({0, 1}, {0, 0}, {7, 3}, us(1000000), 1.0, 100, 200, Grabber::LIMIT_CAMERA,
                                          &found, &log));
  EXPECT_EQ(inMicroseconds(found), 0u);
  EXPECT_EQ(setExposures(), QStringList{exposureHex(1000000)});
}

// A probe above the whole seconds the server takes ends the search instead of the process.
TEST_F(FGShutterTest, ProbeBeyondTheSettableWindowEndsTheSearchWithZero)
{
  startWithLimits(QString(), us(100), us(2700000), us(2700000));
  Time found(5, 5);
  EXPECT_TRUE(grabber->computeShutterTime({0, 1}, {0, 0}, {7, 3}, us(2500000), 1.0, 100, 200, Grabber::LIMIT_CAMERA,
                                          &found, &log));
  EXPECT_EQ(inMicroseconds(found), 0u);
  EXPECT_TRUE(setExposures().isEmpty());
}

// 0.25 * 300 µs clamps to the 249 µs minimum, which a truncating conversion would turn into 248 µs.
TEST_F(FGShutterTest, ProbesAreRoundedToWholeMicroseconds)
{
  startWithLimits(QStringLiteral("123 @1 record ff000000\n123 @2 record 96000000\n"), us(249), us(1000000),
                  us(2000000));
  Time found;
  EXPECT_TRUE(
      grabber->computeShutterTime({0, 1}, {0, 0}, {7, 3}, us(300), 1.0, 100, 200, Grabber::LIMIT_CAMERA, &found, &log));
  EXPECT_EQ(inMicroseconds(found), 249u);
  EXPECT_EQ(setExposures(), (QStringList{exposureHex(300), exposureHex(249)}));
}

TEST_F(FGShutterTest, ReadMaxGrayValueSnapsOnceAndFreesItsBuffer)
{
  startWithLimits(QString(), us(100), us(1000000), us(2000000));
  grabber->setMinSnapImageBuffer(6);
  unsigned int gray = 0;
  EXPECT_TRUE(grabber->readMaxGrayValue({1, 0}, {0, 0}, {7, 3}, us(5000), &gray, &log));
  EXPECT_EQ(gray, (7u + 9u + 42u) % 256u);
  EXPECT_DEATH(grabber->readMaxGrayValue({1, 0}, {0, 0}, {7, 3}, us(3000000), &gray, &log),
               "Internal program error: shutter out of range");
  EXPECT_TRUE(finish().contains(QStringLiteral("55 4 06000000")));
}

} // namespace
