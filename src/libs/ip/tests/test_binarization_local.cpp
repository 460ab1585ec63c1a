#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values binarized(const Image& image, std::uint32_t xSize, std::uint32_t ySize, double factor, std::int32_t offset,
                 std::uint32_t blockSize)
{
  const std::unique_ptr<Image8> result(localBinarization(&image, xSize, ySize, factor, offset, blockSize));
  EXPECT_EQ(result->getBpp(), 8u);
  return pixelsOf(*result);
}

Values filled(std::uint32_t width, std::uint32_t height, std::uint32_t value)
{
  return Values(height, std::vector<std::uint32_t>(width, value));
}

// The rule written out directly: every pixel's cell, the cut window of cells
// around it, its extremes over all the window's pixels, one threshold.
Values directly(const Values& pixels, std::uint32_t largest, std::uint32_t xSize, std::uint32_t ySize, double factor,
                std::int32_t offset, std::uint32_t blockSize)
{
  const std::int64_t height = pixels.size(), width = pixels[0].size();
  const std::int64_t cw = xSize / blockSize, ch = ySize / blockSize, reach = blockSize / 2;
  const std::int64_t nx = (width + cw - 1) / cw, ny = (height + ch - 1) / ch;
  Values out = filled(width, height, 0);
  for (std::int64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x)
    {
      const std::int64_t cx = x / cw, cy = y / ch;
      std::int64_t lo = largest, hi = 0;
      for (std::int64_t wy = std::max<std::int64_t>(cy - reach, 0) * ch;
           wy < std::min(std::min(cy + reach, ny - 1) * ch + ch, height); ++wy)
        for (std::int64_t wx = std::max<std::int64_t>(cx - reach, 0) * cw;
             wx < std::min(std::min(cx + reach, nx - 1) * cw + cw, width); ++wx)
        {
          lo = std::min<std::int64_t>(lo, pixels[wy][wx]);
          hi = std::max<std::int64_t>(hi, pixels[wy][wx]);
        }
      const double t = static_cast<double>(hi - lo) * factor + static_cast<double>(lo + offset);
      out[y][x] = pixels[y][x] >= t ? 255 : 0;
    }
  return out;
}

TEST(LocalBinarization, UniformImagesSitExactlyOnTheThreshold)
{
  const auto image = makeImage<Image8>(filled(9, 7, 100));
  EXPECT_EQ(binarized(*image, 6, 6, 0.5, 0, 3), filled(9, 7, 255));
  EXPECT_EQ(binarized(*image, 6, 6, 0.5, 1, 3), filled(9, 7, 0));
}

TEST(LocalBinarization, FactorAndOffsetPlaceTheThresholdInTheWindowsRange)
{
  const auto image = noiseImage<Image8>(13, 11, 255, 14);
  EXPECT_EQ(binarized(*image, 4, 4, 0.0, 0, 2), filled(13, 11, 255));
  EXPECT_EQ(binarized(*image, 4, 4, 1.0, 1, 2), filled(13, 11, 0));
  // A threshold far below 0 keeps everything, for every pixel type.
  const auto image32 = makeImage<Image32>({{10, 200}, {0, 4294967295u}});
  EXPECT_EQ(binarized(*image32, 1, 1, 0.5, -2147483647 - 1, 1), filled(2, 2, 255));
}

TEST(LocalBinarization, TwelveBitWindowFromTheNotes)
{
  // Window values 100..4000, factor 0.5, offset -50: t = 1950 + 50 = 2000.
  const auto image = makeImage<Image16>({{100, 1999, 2000, 4000}}, 12);
  EXPECT_EQ(binarized(*image, 4, 4, 0.5, -50, 1), (Values{{0, 0, 255, 255}}));
}

TEST(LocalBinarization, AgreesWithTheRuleWrittenOutForAnyGrid)
{
  struct Case
  {
    std::uint32_t xSize, ySize, blockSize;
    double factor;
    std::int32_t offset;
  };
  const Case cases[] = {
      {15, 15, 7, 0.5, 5},
      {15, 15, 7, 0.5, -5},
      {16, 16, 4, 0.3, 0},
      {5, 9, 5, 0.7, 2},
      {3, 3, 1, 0.5, 0},
      {40, 2, 2, 0.25, -3},
      {7, 7, 7, 0.5, 0},
      {200, 200, 3, 0.5, 1},
      {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.5, 0}, // one-pixel cells, a window over all of them
  };
  const auto image8 = noiseImage<Image8>(37, 29, 255, 15);
  const auto image16 = noiseImage<Image16>(23, 31, 4095, 16);
  image16->setBpp(12);
  const auto image32 = noiseImage<Image32>(19, 17, 4294967295u, 17);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.xSize << " x " << c.ySize << " / " << c.blockSize);
    EXPECT_EQ(binarized(*image8, c.xSize, c.ySize, c.factor, c.offset, c.blockSize),
              directly(pixelsOf(*image8), 255, c.xSize, c.ySize, c.factor, c.offset, c.blockSize));
    EXPECT_EQ(binarized(*image16, c.xSize, c.ySize, c.factor, c.offset, c.blockSize),
              directly(pixelsOf(*image16), 4095, c.xSize, c.ySize, c.factor, c.offset, c.blockSize));
    EXPECT_EQ(binarized(*image32, c.xSize, c.ySize, c.factor, c.offset, c.blockSize),
              directly(pixelsOf(*image32), 4294967295u, c.xSize, c.ySize, c.factor, c.offset, c.blockSize));
  }
}

TEST(LocalBinarization, CarriesNoAttributes)
{
  auto image = makeImage<Image8>(filled(4, 4, 1));
  image->setComment("marks");
  const std::unique_ptr<Image8> result(localBinarization(image.get(), 2, 2, 0.5, 0, 2));
  EXPECT_EQ(result->getFileName(), "");
  EXPECT_EQ(result->getComment(), "");
}

TEST(LocalBinarizationDeathTest, WindowSmallerThanTheCellCountAndWrongClasses)
{
  const auto image = makeImage<Image8>(filled(4, 4, 1));
  const ImageColor color(4, 4);
  const char* const function = "Kyb::IP::localBinarization";
  EXPECT_DEATH(delete localBinarization(&color, 6, 7, 0.5, 0, 7),
               report("x_size und y_size dürfen block_size nicht unterschreiten", function, "binarization_local"));
  EXPECT_DEATH(delete localBinarization(&color, 15, 15, 0.5, 0, 7),
               report("Image8, Image16 or Image32 needed for src", function, "binarization_local"));
  EXPECT_DEATH(delete localBinarization(image.get(), 15, 15, 0.5, 0, 0),
               report("block_size must be greater than 0", function, "binarization_local"));
}

} // namespace
