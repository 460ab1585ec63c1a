#include "decompress.h"
#include "lossless_jpeg_encoder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kyb::ImageNS;
using KybTest::LosslessEncoder;
using KybTest::LosslessFrame;

namespace
{
constexpr std::size_t FRAME_VALUES = std::size_t{DCS660_LINES} * DCS660_ROW_VALUES;

std::vector<std::uint16_t> sampleValues()
{
  std::vector<std::uint16_t> values(FRAME_VALUES);
  for (std::size_t i = 0; i < values.size(); ++i)
  {
    const std::size_t x = i % DCS660_ROW_VALUES, y = i / DCS660_ROW_VALUES;
    values[i] = static_cast<std::uint16_t>((x * 7 + y * 3 + (x * y) % 17) % 4096);
  }
  values[5] = 4095;
  values[6] = 0;
  return values;
}

// A curve that is no identity, so that a missed or shifted lookup shows.
std::vector<std::uint16_t> sampleCurve()
{
  std::vector<std::uint16_t> curve(DCS660_CURVE_SIZE);
  for (std::size_t v = 0; v < curve.size(); ++v)
    curve[v] = static_cast<std::uint16_t>((v * 13 + 1000) % 65536);
  return curve;
}

const std::vector<std::uint8_t>& standardStream()
{
  static const std::vector<std::uint8_t> stream =
      LosslessEncoder(KybTest::standardTable()).encode(sampleValues(), LosslessFrame{});
  return stream;
}

int decode(const std::vector<std::uint8_t>& stream, std::vector<std::uint16_t>& out)
{
  out.assign(FRAME_VALUES, 0);
  const auto curve = sampleCurve();
  return UncompressImage(stream, out, curve);
}

void expectDecodedValues(const std::vector<std::uint16_t>& out, const std::vector<std::uint16_t>& values)
{
  const auto curve = sampleCurve();
  for (std::size_t i = 0; i < values.size(); ++i)
    ASSERT_EQ(out[i], curve[values[i]]) << "value " << i;
}
} // namespace

TEST(UncompressImage, decodesEveryValueThroughTheCurve)
{
  std::vector<std::uint16_t> out;
  ASSERT_EQ(decode(standardStream(), out), 0);
  expectDecodedValues(out, sampleValues());
}

TEST(UncompressImage, categorySixteenReadsSixteenFurtherBits)
{
  const auto values = sampleValues();
  const auto stream = LosslessEncoder(KybTest::wideTable()).encode(values, LosslessFrame{2016, 1524, 3});
  std::vector<std::uint16_t> out;
  ASSERT_EQ(decode(stream, out), 0);
  expectDecodedValues(out, values);
}

TEST(UncompressImage, refusesValuesBeyondTwelveBits)
{
  auto values = sampleValues();
  values[10] = 5000;
  const auto stream = LosslessEncoder(KybTest::wideTable()).encode(values, LosslessFrame{2016, 1524, 1});
  std::vector<std::uint16_t> out;
  EXPECT_EQ(decode(stream, out), 512 + 3);
}

TEST(UncompressImage, refusesCodesLongerThanSixteenBits)
{
  auto stream = standardStream();
  stream.resize(64); // the headers only
  for (int i = 0; i < 8; ++i)
    stream.insert(stream.end(), {0xFF, 0x00});
  std::vector<std::uint16_t> out;
  EXPECT_EQ(decode(stream, out), 512 + 2);
}

TEST(UncompressImage, refusesBuffersSmallerThanTheFrame)
{
  std::vector<std::uint16_t> out(FRAME_VALUES - 1);
  std::vector<std::uint16_t> curve = sampleCurve();
  EXPECT_EQ(UncompressImage(standardStream(), out, curve), 1);
  out.resize(FRAME_VALUES);
  curve.pop_back();
  EXPECT_EQ(UncompressImage(standardStream(), out, curve), 1);
}

TEST(UncompressImage, namesTheFirstFailedHeaderCheck)
{
  struct Case
  {
    std::size_t offset;
    std::uint8_t value;
    int code;
  };
  // Offsets: start marker 0, Huffman table 2, frame header 36, scan header 52.
  const Case cases[] = {
      {0, 0x00, 256 + 16 + 1},  {1, 0xD9, 256 + 16 + 2},  {2, 0x00, 256 + 32 + 1},  {3, 0xC3, 256 + 32 + 2},
      {5, 0x21, 256 + 32 + 3},  {6, 0x01, 256 + 32 + 4},  {22, 0x01, 256 + 32 + 5}, {23, 17, 256 + 32 + 6},
      {36, 0x00, 256 + 48 + 1}, {37, 0xC0, 256 + 48 + 2}, {39, 0x0F, 256 + 48 + 3}, {40, 8, 256 + 48 + 4},
      {45, 3, 256 + 48 + 6},    {46, 1, 256 + 48 + 7},    {47, 0x21, 256 + 48 + 8}, {52, 0x00, 256 + 64 + 1},
      {53, 0xDB, 256 + 64 + 2}, {55, 0x0C, 256 + 64 + 3}, {56, 1, 256 + 64 + 4},    {59, 0, 256 + 64 + 5},
      {58, 1, 256 + 64 + 6},    {61, 2, 256 + 64 + 7},    {62, 1, 256 + 64 + 8},    {63, 0x01, 256 + 64 + 9},
  };
  for (const Case& c : cases)
  {
    auto stream = standardStream();
    stream[c.offset] = c.value;
    std::vector<std::uint16_t> out;
    EXPECT_EQ(decode(stream, out), c.code) << "offset " << c.offset;
  }
}

TEST(UncompressImage, refusesOverSubscribedCodeLengths)
{
  // Three codes of length 1 cannot exist.
  std::vector<std::uint8_t> stream{0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x20, 0x00, 3};
  stream.resize(stream.size() + 15, 0);
  stream.insert(stream.end(), {0, 1, 2});
  std::vector<std::uint16_t> out;
  EXPECT_EQ(decode(stream, out), 256 + 32 + 7);
}

TEST(UncompressImage, reportsOtherFrameSizesOnStandardOutput)
{
  const std::vector<std::uint16_t> values(std::size_t{16} * 2 * 8, 100);
  const auto stream = LosslessEncoder(KybTest::standardTable()).encode(values, LosslessFrame{16, 8, 0});
  std::vector<std::uint16_t> out;
  testing::internal::CaptureStdout();
  const int code = decode(stream, out);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: wrong image dimensions (16 8)!\n");
  EXPECT_EQ(code, 256 + 48 + 5);
}

TEST(UncompressImage, readsATruncatedStreamAsZeroBitsWithoutOverrun)
{
  auto stream = standardStream();
  stream.resize(stream.size() / 2);
  std::vector<std::uint16_t> out;
  const int code = decode(stream, out);
  EXPECT_TRUE(code == 0 || code >= 512) << code;
}
