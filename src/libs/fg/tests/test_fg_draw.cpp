#include "fg_grabber_support.h"

#include "ext_shared_memory.h"

#include <gtest/gtest.h>

#include <array>

using namespace Kyb;
using FGTest::wordsHex;

namespace
{
QString doublesHex(std::initializer_list<double> values)
{
  QByteArray bytes;
  for (double value : values)
    bytes += QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
  return QString::fromLatin1(bytes.toHex());
}

class FGDrawTest : public FGTest::GrabberTest
{
protected:
  void startBoards(const QString& scenario = QString())
  {
    start(scenario, 8, 4, 8, {{2, 0}, {3, 0}, {3, 1}});
    memory.setKey(("fgdraw-" + std::to_string(::getpid())).c_str());
    ASSERT_TRUE(memory.create());
  }

  void prepareBoard(unsigned int board)
  {
    ASSERT_TRUE(grabber->setZoom({0.5, 1.5}, {100.0, 80.0}, {1, 2}, {320, 240}, 320, board, &log));
    ASSERT_TRUE(grabber->setDrawSharedMemory(memory, board, &log));
  }

  void setLut()
  {
    std::array<unsigned int, 256> table{};
    for (unsigned int i = 0; i < 256; ++i)
      table[i] = i;
    ASSERT_TRUE(grabber->setLutTables(2, table.data(), table.data(), table.data(), table.data(), &log, true));
  }

  ExtModule::SharedMemory memory{64};
};

TEST_F(FGDrawTest, BoardSetUpAndLiveVideoRequests)
{
  startBoards();
  setLut();
  prepareBoard(2);
  EXPECT_TRUE(grabber->startLiveVideo({{2, 0}}, &log));
  EXPECT_TRUE(grabber->isLiveVideoRunning());
  EXPECT_TRUE(grabber->getLiveVideo(memory, {1.0, 2.0}, {3.0, 4.0}, {64, 48}, 2, &log));
  const QString key = QString::fromLatin1(QByteArray::fromStdString(memory.getKey()).toHex());
  const QString keySlot = key + QString(4096 - key.size(), u'0');
  const QStringList requests = finish();
  ASSERT_EQ(requests.size(), 5);
  EXPECT_TRUE(requests[0].startsWith(QStringLiteral("63 4104 02000000") + wordsHex({0, 1, 2})));
  EXPECT_TRUE(requests[0].endsWith(wordsHex({254, 255, 1})));
  EXPECT_EQ(requests[1],
            QStringLiteral("64 56 ") + doublesHex({0.5, 1.5, 100.0, 80.0}) + wordsHex({1, 2, 320, 240, 320, 2}));
  EXPECT_EQ(requests[2], QStringLiteral("61 2056 ") + wordsHex({2, 64}) + keySlot);
  EXPECT_EQ(requests[3], QStringLiteral("59 388 ") + wordsHex({2, 0}) + QString(47 * 16, u'0') + wordsHex({1}));
  EXPECT_EQ(requests[4], QStringLiteral("87 2112 ") + wordsHex({2, 64}) + keySlot + doublesHex({1.0, 2.0, 3.0, 4.0}) +
                             wordsHex({0, 0, 64, 48, 64, 2}));
}

TEST_F(FGDrawTest, DrawingNeedsZoomMemoryAndTables)
{
  startBoards(QStringLiteral("61 @2 status 5\n"));
  EXPECT_DEATH(grabber->startLiveVideo({{3, 0}, {3, 1}}, &log),
               "Internal program error: Grab is impossible for two identical boards");
  EXPECT_DEATH(grabber->clearLiveVideos({{2, 0}}, &log),
               "Board: 2(.|\n)*Internal program error: No zoom for board set!");
  prepareBoard(2);
  EXPECT_DEATH(grabber->startLiveVideo({{2, 0}}, &log), "Internal program error: No lut table was set!");
  setLut();
  // The second drawing memory (board 3) is refused: board 3 has none.
  ASSERT_TRUE(grabber->setZoom({0, 0}, {1, 1}, {0, 0}, {1, 1}, 1, 3, &log));
  EXPECT_FALSE(grabber->setDrawSharedMemory(memory, 3, &log));
  EXPECT_DEATH(grabber->drawOnlineImage(3, &log),
               "Board: 3(.|\n)*Internal program error: No drawing shared memory for board set!");
  EXPECT_TRUE(grabber->drawOnlineImage(2, &log));
  EXPECT_TRUE(grabber->deleteDrawSharedMemory(2, &log));
  EXPECT_DEATH(grabber->drawOnlineImage(2, &log), "Internal program error: No drawing shared memory for board set!");
  EXPECT_DEATH(grabber->setZoom({0, 0}, {1, 1}, {0, 0}, {1, 1}, 1, 9, &log),
               "Internal program error: Board is not initialized");
  finish();
}

TEST_F(FGDrawTest, ClearWithNoCamerasSendsAnEmptyList)
{
  startBoards();
  EXPECT_TRUE(grabber->clearLiveVideos({}, &log));
  EXPECT_EQ(finish(), QStringList{QStringLiteral("58 388 ") + QString(776, u'0')});
}

TEST_F(FGDrawTest, StoppingClearsTheLiveFlagEvenWhenRefused)
{
  startBoards(QStringLiteral("60 status 8\n"));
  setLut();
  prepareBoard(2);
  ASSERT_TRUE(grabber->startLiveVideo({{2, 0}}, &log));
  EXPECT_FALSE(grabber->stopLiveVideo(&log));
  EXPECT_FALSE(grabber->isLiveVideoRunning());
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("can't stop live video!")));
  finish();
}

TEST_F(FGDrawTest, LiveImageCountsKeepToTheirSlots)
{
  const QString counts = wordsHex({3, 4, 5}) + QString(189 * 8, u'0');
  startBoards(QStringLiteral("161 @1 record %1 02000000\n161 @2 record %1 f4010000\n").arg(counts));
  std::vector<unsigned int> live;
  EXPECT_TRUE(grabber->getNumImagesLiveVideo(&live, &log));
  EXPECT_EQ(live, (std::vector<unsigned int>{3, 4}));
  EXPECT_TRUE(grabber->getNumImagesLiveVideo(&live, &log));
  EXPECT_EQ(live.size(), 192u);
  EXPECT_TRUE(grabber->resetNumImagesLiveVideo(&log));
  EXPECT_EQ(finish().last(), QStringLiteral("160 0 "));
}

} // namespace
