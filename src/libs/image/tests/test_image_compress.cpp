#include "../image16.h"
#include "../image32.h"
#include "../image8.h"
#include "../imagecolor.h"

#include "kyb_compress.h"
#include "kyb_error.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using namespace Kyb;

namespace
{
std::vector<unsigned char> inflate(const StructVector<unsigned char>& payload)
{
  Decompress decompress(payload);
  StructVector<unsigned char> out;
  EXPECT_TRUE(decompress.read(&out));
  return std::vector<unsigned char>(out.data(), out.data() + out.size());
}

template <class V>
V at(const std::vector<unsigned char>& bytes, std::size_t offset)
{
  V value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

StructVector<unsigned char> deflate(const std::vector<unsigned char>& bytes)
{
  StructVector<unsigned char> out;
  Compress compress(&out);
  compress.write(bytes.data(), unsigned(bytes.size()));
  compress.flush();
  return out;
}

template <class V>
void append(std::vector<unsigned char>& bytes, V value)
{
  const auto* p = reinterpret_cast<const unsigned char*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// A payload header with the fields given; pixels follow as raw bytes.
std::vector<unsigned char> header(bool current, std::int32_t type, std::uint32_t width, std::uint32_t height,
                                  std::uint32_t bpp, std::uint32_t maxValidGray)
{
  std::vector<unsigned char> bytes;
  if (current)
  {
    append(bytes, std::uint32_t(4));
    append(bytes, std::uint32_t(1));
  }
  append(bytes, type);
  append(bytes, width);
  append(bytes, height);
  append(bytes, bpp);
  append(bytes, std::uint32_t(11));
  append(bytes, std::uint32_t(12));
  append(bytes, 0.5);
  if (current)
    append(bytes, maxValidGray);
  append(bytes, std::uint32_t(0));
  return bytes;
}

template <class I>
void fillNoise(I& image)
{
  auto* raw = static_cast<unsigned char*>(image.getRawData());
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < image.getRawSize(); ++i)
  {
    state = state * 1103515245u + 12345u;
    raw[i] = std::uint8_t(state >> 24);
  }
}

template <class I>
class Compression : public testing::Test
{};
using ImageClasses = testing::Types<Image8, Image16, Image32, ImageColor>;
TYPED_TEST_SUITE(Compression, ImageClasses);
} // namespace

TEST(ImageCompress, PayloadHeaderAndRowDifferences)
{
  Image8 image(3, 1);
  image.setPixel(0, 0, 10);
  image.setPixel(1, 0, 12);
  image.setPixel(2, 0, 7);
  image.setComment(QStringLiteral("ab"));
  image.setTime(Time(3, 4));
  image.setShutter(0.25);
  image.setMaxValidGray(250);
  StructVector<unsigned char> payload;
  image.compressImage(&payload);
  const std::vector<unsigned char> bytes = inflate(payload);
  ASSERT_EQ(bytes.size(), 48u + 2u + 3u);
  const std::uint32_t words[] = {4, 1, 0, 3, 1, 8, 3, 4};
  for (std::size_t i = 0; i < 8; ++i)
    EXPECT_EQ(at<std::uint32_t>(bytes, 4 * i), words[i]) << "word " << i;
  EXPECT_EQ(at<double>(bytes, 32), 0.25);
  EXPECT_EQ(at<std::uint32_t>(bytes, 40), 250u);
  EXPECT_EQ(at<std::uint32_t>(bytes, 44), 2u);
  EXPECT_EQ(bytes[48], 'a');
  EXPECT_EQ((std::vector<unsigned char>(bytes.begin() + 50, bytes.end())), (std::vector<unsigned char>{10, 254, 5}));

  Image8 loaded;
  ASSERT_TRUE(loaded.uncompressImage(payload));
  EXPECT_EQ(loaded.getPixel(1, 0), 12);
  EXPECT_EQ(loaded.getPixel(2, 0), 7);
  EXPECT_EQ(loaded.getMaxValidGray(), 250u);
  EXPECT_EQ(loaded.getComment(), QStringLiteral("ab"));
}

TEST(ImageCompress, ColourBytesAreCodedSeparatelyAlphaIncluded)
{
  ImageColor image(2, 1);
  image.setPixel(0, 0, Color(1, 2, 3, 4));
  image.setPixel(1, 0, Color(2, 2, 1, 255));
  StructVector<unsigned char> payload;
  image.compressImage(&payload);
  const std::vector<unsigned char> bytes = inflate(payload);
  EXPECT_EQ((std::vector<unsigned char>(bytes.end() - 8, bytes.end())),
            (std::vector<unsigned char>{1, 2, 3, 4, 255, 0, 2, 5}));
}

TYPED_TEST(Compression, FileRoundTripAcrossBatchBoundaries)
{
  QTemporaryDir dir;
  for (const auto& [width, height] : {std::pair{5u, 64u}, std::pair{3u, 65u}, std::pair{1u, 130u}, std::pair{0u, 0u}})
  {
    TypeParam image(width, height);
    fillNoise(image);
    image.setComment(QStringLiteral("Kommentar ä"));
    image.setTime(Time(99, 7));
    image.setShutter(1.5);
    image.setMaxValidGray(123);
    if constexpr (std::is_same_v<TypeParam, ImageColor>)
      image.setHasAlphaChannel(true);
    const QString name = dir.filePath(QStringLiteral("image.kci"));
    ErrorLog log;
    ASSERT_TRUE(image.saveCompressed(name, &log)) << log.getLog().toStdString();

    TypeParam loaded(2, 2);
    std::ifstream in(name.toStdString(), std::ios::binary);
    ASSERT_TRUE(loaded.loadStream(&in, &log, -1, -1)) << log.getLog().toStdString();
    ASSERT_EQ(loaded.getWidth(), width);
    ASSERT_EQ(loaded.getHeight(), height);
    EXPECT_EQ(std::memcmp(loaded.getRawData(), image.getRawData(), image.getRawSize()), 0) << width << "x" << height;
    EXPECT_EQ(loaded.getComment(), image.getComment());
    EXPECT_EQ(loaded.getTime(), Time(99, 7));
    EXPECT_EQ(loaded.getShutter(), 1.5);
    EXPECT_EQ(loaded.getMaxValidGray(), 123u);
    EXPECT_EQ(loaded.hasAlphaChannel(), image.hasAlphaChannel());
  }
}

TEST(ImageCompress, CompressedFileOfAnotherClassIsRefused)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("deep.kci"));
  Image16 image(2, 2);
  ErrorLog log;
  ASSERT_TRUE(image.saveCompressed(name, &log));
  Image8 other;
  std::ifstream in(name.toStdString(), std::ios::binary);
  EXPECT_FALSE(other.loadStream(&in, &log, -1, -1));
  EXPECT_TRUE(log.getLog().contains(QStringLiteral("cannot uncompress image data")));
}

TEST(ImageCompress, BitDepthIsTakenByDeepImagesOnly)
{
  Image16 twelve(1, 1);
  twelve.setBpp(12);
  StructVector<unsigned char> payload;
  twelve.compressImage(&payload);
  Image16 loaded;
  ASSERT_TRUE(loaded.uncompressImage(payload));
  EXPECT_EQ(loaded.getBpp(), 12u);

  std::vector<unsigned char> bytes = header(true, 1, 1, 1, 40, 0);
  append(bytes, std::uint16_t(0));
  EXPECT_FALSE(loaded.uncompressImage(deflate(bytes)));
}

TEST(ImageCompress, OlderHeaderHasNoMaxValidGray)
{
  std::vector<unsigned char> bytes = header(false, 0, 2, 1, 8, 0);
  bytes.push_back(10);
  bytes.push_back(3);
  Image8 image;
  image.setMaxValidGray(222);
  ASSERT_TRUE(image.uncompressImage(deflate(bytes)));
  EXPECT_EQ(image.getMaxValidGray(), 222u);
  EXPECT_EQ(image.getPixel(1, 0), 7);
  EXPECT_EQ(image.getTime(), Time(11, 12));
  EXPECT_EQ(image.getShutter(), 0.5);
}

TEST(ImageCompress, DamagedPayloadsAreRefused)
{
  std::vector<unsigned char> truncatedPixels = header(true, 0, 4, 4, 8, 254);
  truncatedPixels.resize(truncatedPixels.size() + 15);
  std::vector<unsigned char> hugeSize = header(true, 0, 65536, 65536, 8, 254);
  hugeSize.resize(hugeSize.size() + 64);
  const std::vector<unsigned char> hugeHeight = header(true, 0, 0, 0x80000000u, 8, 254);
  std::vector<unsigned char> truncatedHeader = header(true, 0, 4, 4, 8, 254);
  truncatedHeader.resize(20);
  for (const auto& bytes : {truncatedPixels, hugeSize, hugeHeight, truncatedHeader})
  {
    Image8 image;
    EXPECT_FALSE(image.uncompressImage(deflate(bytes)));
  }
  StructVector<unsigned char> notZlib;
  for (unsigned char byte : {1, 2, 3, 4, 5})
    notZlib.push_back(byte);
  Image8 image;
  EXPECT_FALSE(image.uncompressImage(notZlib));
}
