#include "image_jpeg.h"

#include "kyb_struct_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using Kyb::StructVector;
using namespace Kyb::ImageNS;

namespace
{
// Grey or colour pixels of width × height, row after row.
std::vector<unsigned char> pattern(std::uint32_t width, std::uint32_t height, int components, bool noise)
{
  std::vector<unsigned char> pixels(std::size_t(width) * height * components);
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < pixels.size(); ++i)
  {
    seed = seed * 1103515245u + 12345u;
    pixels[i] = noise ? static_cast<unsigned char>(seed >> 24) : static_cast<unsigned char>((i * 7) & 0xFF);
  }
  return pixels;
}

std::vector<unsigned char> toBytes(const StructVector<unsigned char>& vector)
{
  return {vector.begin(), vector.end()};
}

// Compresses the pixels into a vector behind the raw prefix bytes.
StructVector<unsigned char> encode(const std::vector<unsigned char>& pixels, std::uint32_t width, std::uint32_t height,
                                   int components, int quality, const std::vector<unsigned char>& prefix = {})
{
  StructVector<unsigned char> vector;
  JPEGOutputBuffer buffer(&vector);
  buffer.writeBytes(prefix.data(), std::uint32_t(prefix.size()));
  JpegEncoder encoder;
  EXPECT_TRUE(encoder.setDestination(buffer));
  EXPECT_TRUE(encoder.start(width, height, components, quality));
  for (std::uint32_t y = 0; y < height; ++y)
    EXPECT_TRUE(encoder.writeScanline(&pixels[std::size_t(y) * width * components]));
  EXPECT_TRUE(encoder.finish());
  return vector;
}

struct Decoded
{
  bool header = false;
  bool complete = false;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  std::vector<unsigned char> pixels;
};

Decoded decode(const unsigned char* data, std::uint32_t length, J_COLOR_SPACE output)
{
  Decoded result;
  JPEGInputBuffer buffer(data, length);
  JpegDecoder decoder;
  EXPECT_TRUE(decoder.setSource(buffer));
  result.header = decoder.readHeader();
  if (!result.header)
    return result;
  result.space = decoder.colorSpace();
  if (!decoder.setOutput(output) || !decoder.start())
    return result;
  const std::size_t rowBytes = std::size_t(decoder.outputWidth()) * decoder.outputComponents();
  result.pixels.resize(rowBytes * decoder.outputHeight());
  for (std::uint32_t y = 0; y < decoder.outputHeight(); ++y)
    if (!decoder.readScanline(&result.pixels[y * rowBytes]))
      return result;
  result.complete = decoder.finish();
  return result;
}

int largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
  return largest;
}
} // namespace

TEST(JpegBuffer, GreyAndColourRoundTripBehindRawPrefix)
{
  struct Case
  {
    int components;
    J_COLOR_SPACE stored;
    J_COLOR_SPACE output;
  };
  for (const Case& c : {Case{1, JCS_GRAYSCALE, JCS_GRAYSCALE}, Case{4, JCS_YCbCr, JCS_RGB}})
  {
    SCOPED_TRACE(c.components);
    const auto pixels = pattern(40, 24, c.components, false);
    const std::vector<unsigned char> prefix{1, 2, 3, 4, 5, 6, 7};
    const auto vector = encode(pixels, 40, 24, c.components, 100, prefix);
    const auto bytes = toBytes(vector);
    ASSERT_GT(bytes.size(), prefix.size() + 2);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 7), prefix);
    EXPECT_EQ(bytes[7], 0xFF); // start of image follows the raw bytes
    EXPECT_EQ(bytes[8], 0xD8);

    JPEGInputBuffer skipPrefix(vector.data(), vector.size());
    unsigned char first[7];
    ASSERT_TRUE(skipPrefix.readBytes(first, 7));
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.setSource(skipPrefix));
    ASSERT_TRUE(decoder.readHeader());
    EXPECT_EQ(decoder.colorSpace(), c.stored);
    EXPECT_EQ(decoder.width(), 40u);
    EXPECT_EQ(decoder.height(), 24u);
  }
}

TEST(JpegBuffer, StreamLongerThanOneBlockKeepsEveryByte)
{
  // Noise at full quality compresses badly: several 65536-byte blocks.
  const auto pixels = pattern(400, 400, 1, true);
  const auto vector = encode(pixels, 400, 400, 1, 100);
  ASSERT_GT(vector.size(), 2u * 65536u);
  const auto bytes = toBytes(vector);
  EXPECT_EQ(bytes[bytes.size() - 2], 0xFF); // ends with the end-of-image marker
  EXPECT_EQ(bytes[bytes.size() - 1], 0xD9);

  const Decoded decoded = decode(vector.data(), vector.size(), JCS_GRAYSCALE);
  ASSERT_TRUE(decoded.complete);
  EXPECT_LE(largestDifference(decoded.pixels, pixels), 4);
}

TEST(JpegBuffer, OutputClearsTheVectorFirst)
{
  StructVector<unsigned char> vector(100, 0xAB);
  {
    JPEGOutputBuffer buffer(&vector);
    EXPECT_EQ(vector.size(), 0u);
    const std::uint32_t word = 0x04030201;
    buffer.write4(&word);
    const double value = 1.5;
    buffer.write8(&value);
  }
  ASSERT_EQ(vector.size(), 12u);
  EXPECT_EQ(vector[0], 1);
  EXPECT_EQ(vector[3], 4);
}

TEST(JpegBuffer, RawReadsFailWithoutConsumingWhenShort)
{
  const unsigned char data[6] = {1, 2, 3, 4, 5, 6};
  JPEGInputBuffer buffer(data, 6);
  unsigned char word[8] = {};
  ASSERT_TRUE(buffer.read4(word));
  EXPECT_EQ(word[3], 4);
  EXPECT_FALSE(buffer.read4(word));
  EXPECT_FALSE(buffer.read8(word));
  EXPECT_EQ(buffer.bytesLeft(), 2u);
  ASSERT_TRUE(buffer.readBytes(word, 2));
  EXPECT_EQ(word[1], 6);
  EXPECT_TRUE(buffer.readBytes(word, 0));
  EXPECT_EQ(buffer.bytesLeft(), 0u);
}

TEST(JpegBuffer, TruncatedStreamSuspendsInsteadOfSucceeding)
{
  const auto pixels = pattern(64, 64, 1, true);
  const auto vector = encode(pixels, 64, 64, 1, 90);
  const auto bytes = toBytes(vector);

  // Cut inside the headers: no header is found.
  EXPECT_FALSE(decode(bytes.data(), 100, JCS_GRAYSCALE).header);
  // Cut inside the scan: the header is read, the rows run out.
  const Decoded cut = decode(bytes.data(), std::uint32_t(bytes.size() / 2), JCS_GRAYSCALE);
  EXPECT_TRUE(cut.header);
  EXPECT_FALSE(cut.complete);
  // Without the end marker alone, every row decodes but finishing does not complete.
  const Decoded noEnd = decode(bytes.data(), std::uint32_t(bytes.size() - 2), JCS_GRAYSCALE);
  EXPECT_TRUE(noEnd.header);
  EXPECT_FALSE(noEnd.complete);
}

TEST(JpegBuffer, MarkersAreSkippedAndCutMarkersRefused)
{
  // A long comment marker, which the decoder skips through the source manager.
  const auto pixels = pattern(16, 16, 1, false);
  const auto vector = encode(pixels, 16, 16, 1, 90);
  std::vector<unsigned char> bytes = toBytes(vector);
  // Insert a COM segment of 3000 bytes right after the start-of-image marker.
  std::vector<unsigned char> comment{0xFF, 0xFE, 3002 >> 8, 3002 & 0xFF};
  comment.resize(comment.size() + 3000, 'x');
  bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
  const Decoded whole = decode(bytes.data(), std::uint32_t(bytes.size()), JCS_GRAYSCALE);
  EXPECT_TRUE(whole.complete);
  EXPECT_LE(largestDifference(whole.pixels, pixels), 24);
  EXPECT_FALSE(decode(bytes.data(), 1500, JCS_GRAYSCALE).header);
}

TEST(JpegDecoder, GarbageAndImpossibleConversionsFailQuietly)
{
  const unsigned char garbage[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0x13, 0x37, 0x00};
  EXPECT_FALSE(decode(garbage, sizeof garbage, JCS_GRAYSCALE).header);
  const unsigned char notJpeg[] = "no image here at all";
  EXPECT_FALSE(decode(notJpeg, sizeof notJpeg, JCS_GRAYSCALE).header);
  EXPECT_FALSE(decode(notJpeg, 0, JCS_GRAYSCALE).header);

  // A colour stream cannot be converted to CMYK: a fatal libjpeg error, answered as false.
  const auto pixels = pattern(8, 8, 4, false);
  const auto vector = encode(pixels, 8, 8, 4, 90);
  const Decoded decoded = decode(vector.data(), vector.size(), JCS_CMYK);
  EXPECT_TRUE(decoded.header);
  EXPECT_FALSE(decoded.complete);
}

TEST(JpegEncoder, ImpossibleSizeFailsQuietly)
{
  StructVector<unsigned char> vector;
  JPEGOutputBuffer buffer(&vector);
  JpegEncoder encoder;
  ASSERT_TRUE(encoder.setDestination(buffer));
  EXPECT_FALSE(encoder.start(0, 10, 1, 90));
  EXPECT_FALSE(encoder.start(70000, 10, 1, 90));
  const unsigned char row[4] = {};
  EXPECT_FALSE(encoder.writeScanline(row));
}

TEST(JpegDecoder, TruncatedFileDecodesWithWarnings)
{
  const auto pixels = pattern(64, 64, 1, true);
  const auto bytes = toBytes(encode(pixels, 64, 64, 1, 90));
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
  std::rewind(file);
  {
    JpegDecoder decoder;
    ASSERT_TRUE(decoder.setSource(file));
    ASSERT_TRUE(decoder.readHeader());
    ASSERT_TRUE(decoder.setOutput(JCS_GRAYSCALE));
    ASSERT_TRUE(decoder.start());
    std::vector<unsigned char> row(64);
    for (int y = 0; y < 64; ++y)
      ASSERT_TRUE(decoder.readScanline(row.data()));
    EXPECT_TRUE(decoder.hasWarnings());
  }
  std::fclose(file);
}
