#include "fg_grabber_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Kyb;
using FGTest::wordsHex;

namespace
{
class FGBufferTest : public FGTest::GrabberTest
{};

TEST_F(FGBufferTest, BufferRequestsAsTheServerReadsThem)
{
  start(QString());
  unsigned int value = 0;
  EXPECT_TRUE(grabber->allocateBuffer(10, 8, 4, 12, 1, &log));
  EXPECT_TRUE(grabber->lockBuffer(10, true, &log));
  EXPECT_TRUE(grabber->lockBuffer(10, false, &log));
  EXPECT_TRUE(grabber->snapBuffer(10, {1, 0}, false, &log, true));
  EXPECT_TRUE(grabber->readPixel(10, {1, 1}, {2, 3}, &value, &log));
  EXPECT_TRUE(grabber->freeBuffer(10, &log));
  EXPECT_TRUE(log.getLog().isEmpty()) << log.getLog().toStdString();
  // The stand-in's ramp: x + 3y + 7 * buffer, brightest at (2, 3).
  EXPECT_EQ(value, 2u + 9u + 70u);

  QString snap = wordsHex({10, 1, 0}) + QString(191 * 16, u'0') + wordsHex({1}) + QStringLiteral("00010000");
  EXPECT_EQ(finish(),
            (QStringList{QStringLiteral("54 24 ") + wordsHex({10, 8, 4, 12, 1, 0}),
                         QStringLiteral("56 8 ") + wordsHex({10, 1}), QStringLiteral("56 8 ") + wordsHex({10, 0}),
                         QStringLiteral("57 1548 ") + snap, QStringLiteral("123 20 ") + wordsHex({10, 1, 1, 2, 3}),
                         QStringLiteral("55 4 ") + wordsHex({10})}));
}

TEST_F(FGBufferTest, MultiSnapSendsTheFirstBufferAndTheCamerasInOrder)
{
  start(QString());
  for (unsigned int buffer : {10u, 11u, 12u})
    ASSERT_TRUE(grabber->allocateBuffer(buffer, 8, 4, 8, 0, &log));
  EXPECT_TRUE(grabber->multiSnapBuffers(10, {{1, 0}, {0, 0}, {0, 1}}, false, &log, false));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 4);
  EXPECT_EQ(requests[3],
            QStringLiteral("57 1548 ") + wordsHex({10, 1, 0, 0, 0, 0, 1}) + QString(189 * 16, u'0') + wordsHex({3, 0}));
}

TEST_F(FGBufferTest, SnapIsRetriedOnlyForTheSnapError)
{
  struct Case
  {
    const char* scenario;
    bool success;
    int calls;
    const char* log;
  };
  const Case cases[] = {
      {"57 @1 status 6\n57 @2 status 6\n", true, 3, ""},
      {"57 status 6\n", false, 3, ""},
      // A refusal reports the detail code briefly, then the code itself.
      {"57 @1 code 7\n57 @1 record 15000000\n", false, 1, "(7) image snap failed!\ninternal errorcode: 21"},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.scenario);
    start(QLatin1String(item.scenario));
    grabber->allocateBuffer(0, 8, 4, 8, 0, &log);
    log.clear();
    EXPECT_EQ(grabber->snapBuffer(0, {0, 1}, false, &log, false), item.success);
    EXPECT_TRUE(log.getLog().contains(QLatin1String(item.log))) << log.getLog().toStdString();
    if (!*item.log)
    {
      EXPECT_TRUE(log.getLog().isEmpty()) << log.getLog().toStdString();
    }
    EXPECT_EQ(finish().filter(QRegularExpression(QStringLiteral("^57 "))).size(), item.calls);
  }
}

TEST_F(FGBufferTest, RefusedCallsAreTranslatedIntoTheLog)
{
  start(QStringLiteral("55 status 5\n123 code 5\n"));
  unsigned int value = 99;
  EXPECT_FALSE(grabber->freeBuffer(3, &log));
  EXPECT_FALSE(grabber->readPixel(3, {0, 0}, {1, 1}, &value, &log));
  EXPECT_EQ(value, 99u);
  EXPECT_EQ(log.getLog().count(QStringLiteral("no image to copy found!")), 2);
  finish();
}

TEST_F(FGBufferTest, CameraTemperatureFlagsComeInServerOrder)
{
  start(QStringLiteral("170 record 00010000 05000000 faffffff\n"));
  bool first = false;
  bool second = true;
  int a = 0;
  int b = 0;
  EXPECT_TRUE(grabber->getCameraTemperature(&first, &second, &a, &b, &log));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, -6);
  finish();
}

TEST(FGBufferDeathTest, SnappingNeedsAnInitialisedServerAndKnownCameras)
{
  Grabber grabber{QString()};
  ErrorLog log;
  EXPECT_DEATH(grabber.snapBuffer(0, {0, 0}, false, &log, false), "Internal program error: Server is not initialized!");
  EXPECT_DEATH(grabber.allocateBuffer(0, 1, 1, 8, 0, &log), "Internal program error: Server is not initialized!");
  GrabberTestAccess::initialize(&grabber, {{0, 0}}, 8, 4, 8);
  EXPECT_DEATH(grabber.multiSnapBuffers(0, {{0, 0}, {3, 1}}, false, &log, false),
               "Board: 3Camera: 1(.|\n)*Internal program error: invalid camera");
}

} // namespace
