#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
TEST(ConvertTo8Bit, StretchesThePresentValuesOfDeepImages)
{
  auto image = makeImage<Image16>({{1000, 1999, 1500}}, 12);
  image->setComment("deep");
  const std::unique_ptr<Image8> result(convertTo8Bit(image.get()));
  // (v - 1000) * 256 / 1000, truncated.
  EXPECT_EQ(pixelsOf(*result), (Values{{0, 255, 128}}));
  EXPECT_EQ(result->getFileName(), "");
  EXPECT_EQ(result->getComment(), "");

  const auto full32 = makeImage<Image32>({{0, 4294967295u, 2147483648u}});
  const std::unique_ptr<Image8> result32(convertTo8Bit(full32.get()));
  EXPECT_EQ(pixelsOf(*result32), (Values{{0, 255, 128}}));

  const auto flat = makeImage<Image16>({{7, 7}, {7, 7}});
  const std::unique_ptr<Image8> flatResult(convertTo8Bit(flat.get()));
  EXPECT_EQ(pixelsOf(*flatResult), (Values{{0, 0}, {0, 0}}));
}

TEST(ConvertTo8Bit, LargeSixteenBitImagesAgreeWithTheFormula)
{
  const auto image = noiseImage<Image16>(400, 300, 40000, 12);
  const std::unique_ptr<Image8> result(convertTo8Bit(image.get()));
  const Values in = pixelsOf(*image), out = pixelsOf(*result);
  std::uint32_t lo = in[0][0], hi = lo;
  for (const auto& row : in)
    for (std::uint32_t v : row)
    {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  const double factor = 256.0 / (hi - lo + 1);
  for (std::size_t y = 0; y < in.size(); ++y)
    for (std::size_t x = 0; x < in[y].size(); ++x)
      ASSERT_EQ(out[y][x], static_cast<std::uint32_t>((in[y][x] - lo) * factor));
}

TEST(ConvertTo8Bit, EightBitImagesAreCopiedWithTheirAttributes)
{
  auto image = makeImage<Image8>({{1, 2, 3}});
  image->setComment("kept");
  const std::unique_ptr<Image8> result(convertTo8Bit(image.get()));
  EXPECT_EQ(pixelsOf(*result), (Values{{1, 2, 3}}));
  EXPECT_EQ(result->getComment(), "kept");
  EXPECT_EQ(result->getFileName(), "source.tif");
}

TEST(ConvertTo8Bit, ColourBecomesItsGreyValue)
{
  ImageColor image(3, 1);
  image.setPixel(0, 0, Color(255, 255, 255, 0));
  image.setPixel(1, 0, Color(255, 0, 0));
  image.setPixel(2, 0, Color(0, 0, 255));
  const std::unique_ptr<Image8> result(convertTo8Bit(&image));
  EXPECT_EQ(pixelsOf(*result), (Values{{255, 75, 44}}));
}

} // namespace
