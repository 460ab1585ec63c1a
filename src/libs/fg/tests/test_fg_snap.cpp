#include "fg_grabber_support.h"

#include "fg_server_images.h"
#include "image.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cstring>

using namespace Kyb;
using FGTest::wordsHex;

namespace
{
// The buffer an 8-bit ramp image came from: the ramp at (0, 0) is 7 * buffer.
unsigned int sourceBuffer(const Image* image)
{
  return static_cast<const unsigned char*>(image->getRawData())[0] / 7u;
}

QStringList matching(const QStringList& lines, const char* pattern)
{
  return lines.filter(QRegularExpression(QLatin1String(pattern)));
}

class FGSnapTest : public FGTest::GrabberTest
{
protected:
  void TearDown() override
  {
    for (Image* image : images)
      delete image;
    for (const std::vector<Image*>& camera : fetched)
      for (Image* image : camera)
        delete image;
  }

  std::vector<Image*> images;
  std::vector<std::vector<Image*>> fetched;
};

TEST_F(FGSnapTest, MultiSnapImagesUsesOneBufferPerCameraAndFreesThem)
{
  start(QString(), 4, 2);
  grabber->setMinSnapImageBuffer(20);
  ASSERT_TRUE(grabber->multiSnapImages({{0, 1}, {1, 0}}, false, {QStringLiteral("L"), QStringLiteral("R")}, &images,
                                       &log, true));
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(sourceBuffer(images[0]), 20u);
  EXPECT_EQ(sourceBuffer(images[1]), 21u);
  const QStringList requests = finish();
  EXPECT_EQ(matching(requests, "^54 ").size(), 2);
  EXPECT_EQ(matching(requests, "^57 ").size(), 1);
  EXPECT_EQ(matching(requests, "^55 "),
            (QStringList{QStringLiteral("55 4 14000000"), QStringLiteral("55 4 15000000")}));
}

TEST_F(FGSnapTest, MultiSnapImagesThatCannotReadAnImageLeavesNothing)
{
  start(QStringLiteral("33 @2 status 5\n"), 4, 2);
  grabber->setMinSnapImageBuffer(40);
  EXPECT_FALSE(grabber->multiSnapImages({{0, 1}, {1, 0}}, false, {QStringLiteral("L"), QStringLiteral("R")}, &images,
                                        &log, false));
  EXPECT_TRUE(images.empty());
  EXPECT_EQ(matching(finish(), "^55 "),
            (QStringList{QStringLiteral("55 4 28000000"), QStringLiteral("55 4 29000000")}));
}

TEST_F(FGSnapTest, FetchedImagesComeFromEachCamerasOwnBuffers)
{
  start(QString(), 4, 2);
  grabber->setMinSnapImageBuffer(10);
  EXPECT_TRUE(grabber->fetchSnapImagesExtTrigger(2, 3, &fetched, &log, true));
  ASSERT_EQ(fetched.size(), 2u);
  for (unsigned int k = 0; k < 2; ++k)
  {
    ASSERT_EQ(fetched[k].size(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
      EXPECT_EQ(sourceBuffer(fetched[k][i]), 10 + 3 * k + i) << k << " " << i;
  }
  const QStringList requests = finish();
  EXPECT_EQ(matching(requests, "^54 ").size(), 6);
  EXPECT_EQ(matching(requests, "^19 ").value(0),
            QStringLiteral("19 204 ") + wordsHex({10, 13}) + QString(46 * 8, u'0') + wordsHex({2, 3, 1}));
  EXPECT_EQ(matching(requests, "^55 ").size(), 6);
}

// The server may report another count than asked for: each camera keeps to
// its own buffers and every buffer is freed.
TEST_F(FGSnapTest, FetchWithAnotherCountReadsOnlyEachCamerasOwnBuffers)
{
  for (auto [reply, perCamera] : {std::pair{"02000000", 2u}, std::pair{"09000000", 3u}})
  {
    SCOPED_TRACE(reply);
    start(QStringLiteral("19 record %1\n").arg(QLatin1String(reply)), 4, 2);
    EXPECT_TRUE(grabber->fetchSnapImagesExtTrigger(2, 3, &fetched, &log, false));
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(fetched[0].size(), perCamera);
    EXPECT_EQ(fetched[1].size(), perCamera);
    EXPECT_EQ(matching(finish(), "^55 ").size(), 6);
    TearDown();
    fetched.clear();
  }
}

TEST_F(FGSnapTest, DirectoryListsAreLimitedAndCut)
{
  start(QString());
  const std::vector<QString> tooMany(49, QStringLiteral("d"));
  EXPECT_FALSE(grabber->setupSnapImagesExtTrigger({{0, 0}}, 2, false, FG::TriggerMode_t(1), tooMany, &log));
  EXPECT_EQ(log.getLog(), QStringLiteral("too much directories"));
  unsigned int number = 0;
  EXPECT_FALSE(grabber->fetchSequenceModeImages(tooMany, &number, &log));

  EXPECT_TRUE(grabber->setupSnapImagesExtTrigger({{1, 0}, {0, 1}}, 2, true, FG::TriggerMode_t(3),
                                                 {QString(3000, u'a'), QStringLiteral("b")}, &log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 1);
  const QString expected =
      QStringLiteral("20 99860 ") + wordsHex({1, 0, 0, 1}) + QString(190 * 16, u'0') + wordsHex({2, 2}) +
      QString(2047 * 2, u'6').replace(QStringLiteral("66"), QStringLiteral("61")) + QStringLiteral("00") +
      QStringLiteral("62") + QString(2047 * 2, u'0') + QString(46 * 4096, u'0') + wordsHex({2, 1, 3});
  EXPECT_EQ(requests[0], expected);
}

TEST_F(FGSnapTest, SaveOffsetIsKeptOnlyWhenAccepted)
{
  start(QStringLiteral("22 @2 status 1\n"));
  EXPECT_TRUE(grabber->setSaveOffset(4, &log));
  EXPECT_FALSE(grabber->setSaveOffset(9, &log));
  EXPECT_EQ(grabber->getSaveOffset(), 4u);
  finish();
}

TEST_F(FGSnapTest, SequenceCountsCarryTheServersError)
{
  start(QStringLiteral("126 record %1 02000000 05000000\n").arg(wordsHex({3, 3}) + QString(190 * 8, u'0')));
  std::vector<unsigned int> counts;
  bool error = false;
  EXPECT_FALSE(grabber->getNumImagesSequenceMode(&counts, &error, &log));
  EXPECT_EQ(counts, (std::vector<unsigned int>{3, 3}));
  EXPECT_TRUE(error);
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("internal errorcode: 5"))) << log.getLog().toStdString();
  finish();
}

TEST_F(FGSnapTest, SequenceStartRequest)
{
  start(QString());
  GrabberTestAccess::setSequenceMode(grabber.get(), true);
  EXPECT_TRUE(grabber->allocateSequenceBuffer(26, &log));
  EXPECT_TRUE(grabber->allocateSequenceBufferImageList(7, &log));
  EXPECT_TRUE(grabber->startSequenceMode({{1, 0}}, {Time(0, 5000), Time(1, 2)}, {13, 1}, &log));
  EXPECT_TRUE(grabber->stopSequenceMode(&log));
  EXPECT_TRUE(grabber->releaseSequenceModeImages(&log));
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 5);
  EXPECT_EQ(requests[0], QStringLiteral("127 4 1a000000"));
  EXPECT_EQ(requests[1], QStringLiteral("54 24 ") + wordsHex({7, 0, 0, 8, 0, 1}));
  EXPECT_EQ(requests[2], QStringLiteral("124 1784 ") + wordsHex({1, 0}) + QString(191 * 16, u'0') +
                             wordsHex({1, 0, 5000, 1, 2}) + QString(18 * 16, u'0') + wordsHex({13, 1}) +
                             QString(18 * 8, u'0') + wordsHex({2}));
  EXPECT_EQ(requests[3], QStringLiteral("125 0 "));
  EXPECT_EQ(requests[4], QStringLiteral("130 0 "));
}

TEST(FGSnapDeathTest, ProgrammingErrorsOfSeriesAndSequences)
{
  Grabber grabber{QString()};
  ErrorLog log;
  std::vector<std::vector<Image*>> images;
  EXPECT_DEATH(grabber.stopSequenceMode(&log), "Internal program error: Server is not initialized!");
  GrabberTestAccess::initialize(&grabber, {{0, 0}}, 8, 4, 8);
  EXPECT_DEATH(grabber.fetchSnapImagesExtTrigger(49, 1, &images, &log, false),
               "Internal program error: Too much cameras for fetch");
  EXPECT_DEATH(grabber.startSequenceMode({{0, 0}}, {Time(), Time(), Time()}, {1, 1}, &log),
               "Internal program error: Different sizes for shutter_list and repeats");
  EXPECT_DEATH(grabber.allocateSequenceBuffer(1, &log), "Internal program error: Sequence mode not possible");
  EXPECT_DEATH(grabber.setupSnapImagesExtTrigger({{5, 0}}, 1, false, FG::TriggerMode_t(0), {}, &log),
               "Internal program error: Board is not initialized");
}

} // namespace
