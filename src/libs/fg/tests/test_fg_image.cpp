#include "fg_grabber_support.h"

#include "fg_server_images.h"
#include "image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Kyb;
using FGTest::wordsHex;

namespace
{
class FGImageTest : public FGTest::GrabberTest
{
protected:
  // Allocates and snaps one buffer of the stand-in with its ramp.
  void snapped(unsigned int buffer, unsigned int width, unsigned int height, unsigned int bpp, std::uint32_t type)
  {
    ASSERT_TRUE(grabber->allocateBuffer(buffer, width, height, bpp, type, &log));
    ASSERT_TRUE(grabber->snapBuffer(buffer, {0, 0}, false, &log, false));
  }

  std::unique_ptr<Image> fetch(unsigned int buffer)
  {
    return std::unique_ptr<Image>(grabber->getImage(buffer, QStringLiteral("left"), &log));
  }

  int pieceCalls() { return finish().filter(QStringLiteral("34 0 ")).size(); }
};

template <typename T>
T pixel(const Image& image, unsigned int x, unsigned int y)
{
  T value;
  std::memcpy(&value, static_cast<const char*>(image.getRawData()) + (y * image.getWidth() + x) * sizeof(T), sizeof(T));
  return value;
}

TEST_F(FGImageTest, SixteenBitImageArrivesInPiecesOfTheTransferMemory)
{
  start(QString(), 8, 4); // transfer memory 32 bytes: 16 pixels of 16 bits a piece
  snapped(5, 8, 4, 12, Image::TYPE_IMAGE16);
  std::unique_ptr<Image> image = fetch(5);
  ASSERT_TRUE(image) << log.getLog().toStdString();
  EXPECT_EQ(image->getType(), Image::TYPE_IMAGE16);
  EXPECT_EQ(image->getBpp(), 12u);
  EXPECT_EQ(image->getTime().getSec(), 100u);
  EXPECT_EQ(image->getTime().getUSec(), 250u);
  for (unsigned int y = 0; y < 4; ++y)
    for (unsigned int x = 0; x < 8; ++x)
      ASSERT_EQ(pixel<std::uint16_t>(*image, x, y), FGStandIn::ImageStore::rampValue(5, x, y, 12)) << x << " " << y;
  EXPECT_EQ(pieceCalls(), 2);
}

TEST_F(FGImageTest, ElementsNeverStraddleTwoPieces)
{
  start(QString(), 3, 1); // three bytes carry one 16-bit pixel
  snapped(1, 4, 2, 16, Image::TYPE_IMAGE16);
  std::unique_ptr<Image> image = fetch(1);
  ASSERT_TRUE(image);
  EXPECT_EQ(pixel<std::uint16_t>(*image, 3, 1), FGStandIn::ImageStore::rampValue(1, 3, 1, 16));
  EXPECT_EQ(pieceCalls(), 8);
}

TEST_F(FGImageTest, EachImageTypeGetsItsClassAndDepth)
{
  start(QString(), 16, 16);
  struct Case
  {
    std::uint32_t type;
    unsigned int bpp;
    unsigned int expectedBpp;
  };
  for (const Case& item : {Case{0, 8, 8}, Case{2, 20, 20}, Case{3, 24, 32}})
  {
    snapped(item.type, 5, 3, item.bpp, item.type);
    std::unique_ptr<Image> image = fetch(item.type);
    ASSERT_TRUE(image) << item.type;
    EXPECT_EQ(image->getType(), Image::Type(item.type));
    EXPECT_EQ(image->getBpp(), item.expectedBpp);
    EXPECT_EQ(image->getWidth(), 5u);
    EXPECT_EQ(image->getHeight(), 3u);
  }
  EXPECT_EQ(pieceCalls(), 3);
}

TEST_F(FGImageTest, FailingPieceLeavesNoImageAndReportsTheCode)
{
  start(QStringLiteral("34 @2 status 40\n"), 8, 4);
  snapped(5, 8, 4, 16, Image::TYPE_IMAGE16);
  EXPECT_FALSE(fetch(5));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("image transfer failed!"))) << log.getLog().toStdString();
  finish();
}

TEST_F(FGImageTest, BrokenHeadersGiveNoImageInsteadOfEndingTheProcess)
{
  struct Case
  {
    std::initializer_list<std::uint32_t> header; // bpp, seconds, microseconds, width, height, type
    const char* log;
  };
  const Case cases[] = {{{8, 0, 0, 4, 4, 7}, "unknown image type (7)"},
                        {{16, 0, 0, 65536, 65536, 1}, "invalid image size (65536 x 65536)"},
                        {{8, 0, 0, 0, 10, 0}, "invalid image size (0 x 10)"}};
  QString scenario;
  for (unsigned int i = 0; i < std::size(cases); ++i)
    scenario += QStringLiteral("33 @%1 record %2\n").arg(i + 1).arg(wordsHex(cases[i].header));
  start(scenario);
  for (const Case& item : cases)
  {
    log.clear();
    EXPECT_FALSE(fetch(0));
    EXPECT_TRUE(log.getLog().contains(QLatin1String(item.log))) << log.getLog().toStdString();
  }
  EXPECT_EQ(pieceCalls(), 0);
}

TEST_F(FGImageTest, TransferMemoryBelowOnePixelIsRefused)
{
  start(QStringLiteral("33 record ") + wordsHex({16, 0, 0, 2, 2, 1}) + QStringLiteral("\n"), 1, 1);
  EXPECT_FALSE(fetch(0));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("cannot hold one pixel"))) << log.getLog().toStdString();
  EXPECT_EQ(pieceCalls(), 0);
}

TEST(FGImageDeathTest, ImagesNeedAnInitialisedServer)
{
  Grabber grabber{QString()};
  ErrorLog log;
  EXPECT_DEATH(grabber.getImage(0, QString(), &log), "Internal program error: Server is not initialized!");
}

} // namespace
