#include "kyb_compress.h"

#include "kyb_error.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Bytes = Kyb::StructVector<unsigned char>;

std::vector<unsigned char> toStd(const Bytes& v)
{
  return std::vector<unsigned char>(v.begin(), v.end());
}

// Half random, half repetitive: compresses, but not to nothing.
std::vector<unsigned char> sampleData(size_t size, unsigned seed = 1)
{
  std::mt19937 random(seed);
  std::vector<unsigned char> data(size);
  for (size_t i = 0; i < size; ++i)
    data[i] = (i / 64) % 2 ? uint8_t(random()) : uint8_t(i % 13);
  return data;
}

Bytes compressed(Kyb::Compress::Format format, const std::vector<unsigned char>& data)
{
  Bytes out;
  Kyb::Compress compress(format, &out);
  compress.write(data.data(), unsigned(data.size()));
  compress.flush();
  return out;
}
} // namespace

TEST(Compress, WithoutDataTheOutputStaysEmpty)
{
  Bytes out(5, 1);
  {
    Kyb::Compress compress(&out);
    EXPECT_TRUE(out.empty()); // emptied at construction
    compress.flush();
  }
  EXPECT_TRUE(out.empty());
}

TEST(Compress, DestructorFinishesTheStream)
{
  const std::vector<unsigned char> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  Bytes out;
  {
    Kyb::Compress compress(&out);
    compress.write(data.data(), 10);
  }
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], 0x78); // zlib framing
  Bytes back;
  Kyb::Decompress decompress(out);
  EXPECT_TRUE(decompress.read(&back));
  EXPECT_EQ(toStd(back), data);
}

TEST(Compress, RoundTripsLargeDataInBothFramings)
{
  const auto data = sampleData(3'000'000);
  for (const auto format : {Kyb::Compress::ZLIB, Kyb::Compress::GZIP})
  {
    const Bytes out = compressed(format, data);
    ASSERT_GT(out.size(), 0x40000u); // spans several output windows
    if (format == Kyb::Compress::GZIP)
    {
      EXPECT_EQ(out[0], 0x1f);
      EXPECT_EQ(out[1], 0x8b);
    }
    Bytes back;
    Kyb::Decompress decompress(Kyb::Decompress::Format(format), out);
    EXPECT_TRUE(decompress.read(&back));
    EXPECT_EQ(toStd(back), data);
  }
}

TEST(Compress, ManySmallWritesMakeOneStream)
{
  const auto data = sampleData(100'000, 2);
  Bytes out;
  Kyb::Compress compress(Kyb::Compress::GZIP, &out);
  for (size_t at = 0; at < data.size(); at += 777)
    compress.write(data.data() + at, unsigned(std::min<size_t>(777, data.size() - at)));
  compress.flush();
  compress.flush(); // a second flush changes nothing
  Bytes back;
  Kyb::Decompress decompress(Kyb::Decompress::GZIP, out);
  EXPECT_TRUE(decompress.read(&back));
  EXPECT_EQ(toStd(back), data);
}

TEST(Compress, DataAfterTheEndIsRefusedAndTheOutputKept)
{
  Bytes out;
  Kyb::Compress compress(&out);
  const char text[] = "text";
  compress.write(text, 4);
  compress.flush();
  const auto before = toStd(out);
  EXPECT_THROW(compress.write(text, 4), Kyb::Exception);
  EXPECT_EQ(toStd(out), before);
}

TEST(Decompress, TruncatedStreamAppendsWhatItCouldDecode)
{
  const auto data = sampleData(200'000, 3);
  Bytes out = compressed(Kyb::Compress::ZLIB, data);
  out.resize(out.size() / 2);
  Bytes back(3, 42); // appended to, not replaced
  Kyb::Decompress decompress(out);
  EXPECT_FALSE(decompress.read(&back));
  ASSERT_GT(back.size(), 3u + 10240u);
  EXPECT_EQ(back[0], 42);
  EXPECT_TRUE(std::equal(back.begin() + 3, back.end(), data.begin()));
}

TEST(Decompress, CorruptOrForeignDataIsReportedByTheResult)
{
  const auto data = sampleData(5000, 4);
  Bytes gzip = compressed(Kyb::Compress::GZIP, data);
  Bytes back;
  Kyb::Decompress wrongFraming(gzip);
  EXPECT_FALSE(wrongFraming.read(&back));

  gzip[gzip.size() - 5] ^= 0xff; // checksum trailer
  Bytes back2;
  Kyb::Decompress damaged(Kyb::Decompress::GZIP, gzip);
  EXPECT_FALSE(damaged.read(&back2));
}

TEST(Decompress, ReadIntoBufferNeedsTheWholeLength)
{
  const auto data = sampleData(1000, 5);
  const Bytes out = compressed(Kyb::Compress::ZLIB, data);
  Kyb::Decompress decompress(out);
  std::vector<unsigned char> part(600);
  EXPECT_TRUE(decompress.read(part.data(), 600));
  EXPECT_TRUE(std::equal(part.begin(), part.end(), data.begin()));
  EXPECT_FALSE(decompress.read(part.data(), 600)); // only 400 left
}

TEST(Decompress, StopsAtTheSizeLimit)
{
  const std::vector<unsigned char> zeros(1'000'000, 0);
  const Bytes bomb = compressed(Kyb::Compress::GZIP, zeros);
  Bytes back;
  Kyb::Decompress limited(Kyb::Decompress::GZIP, bomb);
  EXPECT_FALSE(limited.read(&back, 100'000));
  EXPECT_LE(back.size(), 100'000u);

  Bytes all;
  Kyb::Decompress exact(Kyb::Decompress::GZIP, bomb);
  EXPECT_TRUE(exact.read(&all, 1'000'000));
  EXPECT_EQ(all.size(), 1'000'000u);
}
