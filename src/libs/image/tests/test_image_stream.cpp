#include "../image16.h"
#include "../image32.h"
#include "../image8.h"
#include "../imagecolor.h"

#include "io_ostream.h"
#include "kyb_error.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace Kyb;

namespace
{
constexpr std::size_t CONTENT = 80; // main header (72) and block header (8)

std::string saved(const Image& image)
{
  std::ostringstream out;
  ErrorLog log;
  EXPECT_TRUE(image.saveStreamConst(&out, &log, -1, -1)) << log.getLog().toStdString();
  return out.str();
}

template <class V>
V at(const std::string& bytes, std::size_t offset)
{
  V value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool load(Image& image, const std::string& bytes, ErrorLog& log)
{
  std::istringstream in(bytes);
  return image.loadStream(&in, &log, -1, -1);
}

// An Image8 stream written field by field, with the block version given.
std::string handMade(std::uint32_t blockVersion, std::uint32_t width, std::uint32_t height, bool withAlpha)
{
  std::ostringstream bytes;
  IO::OutStream out(&bytes, Image::FILETYPE_ZUV_IMAGE, 1);
  const std::uint32_t pixels = width <= 16 && height <= 16 ? width * height : 0;
  out.beginBlock((withAlpha ? 1 : 0) + 33 + pixels, blockVersion);
  if (withAlpha)
    out.writeBool(true);
  out.writeInt(0);
  out.writeUInt(width);
  out.writeUInt(height);
  out.writeTime(Time(5, 6));
  out.writeBool(false);
  out.writeDouble(2.0);
  out.writeString(QString());
  for (std::uint32_t i = 0; i < pixels; ++i)
    out.writeByte(std::uint8_t(i));
  out.endBlock();
  out.close();
  return bytes.str();
}

template <class I>
class StreamRoundTrip : public testing::Test
{};
using ImageClasses = testing::Types<Image8, Image16, Image32, ImageColor>;
TYPED_TEST_SUITE(StreamRoundTrip, ImageClasses);
} // namespace

TEST(ImageStream, Image8LayoutOfTheBlock)
{
  Image8 image(2, 1);
  image.setPixel(0, 0, 7);
  image.setPixel(1, 0, 9);
  image.setComment(QStringLiteral("abc"));
  image.setTime(Time(100, 25));
  const std::string bytes = saved(image);
  ASSERT_EQ(bytes.size(), CONTENT + 42 + 2); // content 1 + info (29 + 4 + 6) + 2 pixels, checksum
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT - 4), 42u);
  EXPECT_EQ(bytes.substr(16, 9), "KYB-IMAGE");
  EXPECT_EQ(at<std::int32_t>(bytes, CONTENT + 1), 0);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 5), 2u);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 9), 1u);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 13), 100u);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 17), 25u);
  EXPECT_EQ(at<double>(bytes, CONTENT + 22), -1.0);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 30), 0x80000003u);
  EXPECT_EQ(bytes[CONTENT + 40], 7);
  EXPECT_EQ(bytes[CONTENT + 41], 9);
}

TEST(ImageStream, Image16PutsItsBitDepthBeforeTheType)
{
  Image16 image(1, 1);
  image.setBpp(12);
  const std::string bytes = saved(image);
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT - 4), 1u + 4u + 33u + 2u); // alpha, bpp, info, one pixel
  EXPECT_EQ(at<std::uint32_t>(bytes, CONTENT + 1), 12u);
  EXPECT_EQ(at<std::int32_t>(bytes, CONTENT + 5), 1);
}

TYPED_TEST(StreamRoundTrip, PixelsAndStoredAttributesComeBack)
{
  TypeParam image(3, 2);
  auto* raw = static_cast<unsigned char*>(image.getRawData());
  for (std::size_t i = 0; i < image.getRawSize(); ++i)
    raw[i] = std::uint8_t(i * 37 + 1);
  image.setComment(QStringLiteral("Grüße"));
  image.setTime(Time(1234, 5678));
  image.setShutter(0.125);
  image.setCompressed(true);
  image.setAperture(5.6);
  image.setMaxValidGray(100);

  TypeParam loaded(7, 7);
  ErrorLog log;
  ASSERT_TRUE(load(loaded, saved(image), log)) << log.getLog().toStdString();
  EXPECT_EQ(loaded.getWidth(), 3u);
  EXPECT_EQ(loaded.getHeight(), 2u);
  EXPECT_EQ(std::memcmp(loaded.getRawData(), image.getRawData(), image.getRawSize()), 0);
  EXPECT_EQ(loaded.getComment(), image.getComment());
  EXPECT_EQ(loaded.getTime(), Time(1234, 5678));
  EXPECT_EQ(loaded.getShutter(), 0.125);
  EXPECT_TRUE(loaded.getCompressed());
  EXPECT_EQ(loaded.getBpp(), image.getBpp());
  // Not part of the stream.
  EXPECT_EQ(loaded.getAperture(), -1.0);
  EXPECT_NE(loaded.getMaxValidGray(), 100u);
}

TEST(ImageStream, AlphaFlagAndBitDepthRoundTrip)
{
  ImageColor colour(1, 1);
  colour.setHasAlphaChannel(true);
  ImageColor loadedColour;
  ErrorLog log;
  ASSERT_TRUE(load(loadedColour, saved(colour), log));
  EXPECT_TRUE(loadedColour.hasAlphaChannel());

  Image32 deep(1, 1);
  deep.setBpp(20);
  Image32 loadedDeep;
  ASSERT_TRUE(load(loadedDeep, saved(deep), log));
  EXPECT_EQ(loadedDeep.getBpp(), 20u);
}

TEST(ImageStream, BlockVersionOneHasNoAlphaByte)
{
  Image8 image;
  image.setComment(QStringLiteral("old"));
  ErrorLog log;
  ASSERT_TRUE(load(image, handMade(1, 2, 2, false), log)) << log.getLog().toStdString();
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_EQ(image.getWidth(), 2u);
  EXPECT_EQ(image.getPixel(1, 1), 3);
  EXPECT_EQ(image.getTime(), Time(5, 6));
  EXPECT_EQ(image.getShutter(), 2.0);
}

TEST(ImageStream, RefusedStreams)
{
  struct Case
  {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::ostringstream foreign;
  {
    IO::OutStream out(&foreign, QStringLiteral("KYB-CAMERA"), 1);
    out.beginBlock(4, 1);
    out.writeInt(0);
    out.endBlock();
    out.close();
  }
  const std::string good = handMade(2, 2, 2, true);
  const Case cases[] = {
      {"block version 3", handMade(3, 2, 2, true), "invalid data block version"},
      {"foreign file type", foreign.str(), "invlid image file type"},
      {"not a stream", std::string(100, 'x'), ""},
      {"empty", std::string(), ""},
      {"truncated", good.substr(0, good.size() - 3), ""},
      // 65536 x 65536 pixels promised by a block of 34 bytes
      {"size beyond the block", handMade(2, 65536, 65536, true), "unsupported or corrupted image"},
      // no pixels, but a row table of 32 GiB
      {"height beyond the block", handMade(2, 0, 0xFFFFFFFFu, true), "unsupported or corrupted image"},
  };
  for (const Case& c : cases)
  {
    Image8 image;
    ErrorLog log;
    EXPECT_FALSE(load(image, c.bytes, log)) << c.name;
    EXPECT_TRUE(log.getLog().contains(QString::fromUtf8(c.message))) << c.name << ": " << log.getLog().toStdString();
    EXPECT_FALSE(log.getLog().isEmpty()) << c.name;
  }
}

TEST(ImageStream, Image16RefusesAnImpossibleBitDepth)
{
  Image16 image(1, 1);
  image.setBpp(17);
  Image16 loaded;
  ErrorLog log;
  EXPECT_FALSE(load(loaded, saved(image), log));
  EXPECT_FALSE(log.getLog().isEmpty());
}
