#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values averaged(const Image& image, std::uint32_t size)
{
  const std::unique_ptr<Image> result(averageFilter(&image, size));
  Values rows;
  if (const auto* image8 = dynamic_cast<const Image8*>(result.get()))
    rows = pixelsOf(*image8);
  else if (const auto* image16 = dynamic_cast<const Image16*>(result.get()))
    rows = pixelsOf(*image16);
  else
    rows = pixelsOf<Image32>(result.get());
  return rows;
}

// Rounded mean of the window clipped to the image, summed directly.
Values directly(const Values& pixels, std::uint32_t size)
{
  const std::int64_t height = pixels.size(), width = pixels[0].size(), reach = size / 2;
  Values out = pixels;
  for (std::int64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x)
    {
      std::uint64_t sum = 0, count = 0;
      for (std::int64_t v = std::max<std::int64_t>(0, y - reach); v <= std::min(height - 1, y + reach); ++v)
        for (std::int64_t u = std::max<std::int64_t>(0, x - reach); u <= std::min(width - 1, x + reach); ++u)
        {
          sum += pixels[v][u];
          ++count;
        }
      out[y][x] = static_cast<std::uint32_t>((sum + count / 2) / count);
    }
  return out;
}

TEST(AverageFilter, CornersEdgesAndInteriorUseTheirClippedWindows)
{
  const auto image = makeImage<Image8>({{1, 2, 9}, {2, 2, 9}, {9, 9, 9}});
  const Values result = averaged(*image, 3);
  EXPECT_EQ(result[0][0], 2u); // (7 + 2) / 4
  EXPECT_EQ(result[0][1], 4u); // (25 + 3) / 6
  EXPECT_EQ(result[1][1], 6u); // (52 + 4) / 9
}

TEST(AverageFilter, SizesZeroAndOneCopyAndEvenSizesActAsTheNextOdd)
{
  const auto image = noiseImage<Image16>(23, 19, 65535, 19);
  EXPECT_EQ(averaged(*image, 0), pixelsOf(*image));
  EXPECT_EQ(averaged(*image, 1), pixelsOf(*image));
  EXPECT_EQ(averaged(*image, 4), averaged(*image, 5));
}

TEST(AverageFilter, AgreesWithTheDirectSumForEveryPixelType)
{
  const auto image8 = noiseImage<Image8>(41, 17, 255, 20);
  const auto image16 = noiseImage<Image16>(17, 41, 65535, 21);
  const auto image32 = noiseImage<Image32>(13, 11, 4294967295u, 22);
  for (std::uint32_t size : {3u, 5u, 15u, 16u})
  {
    SCOPED_TRACE(size);
    EXPECT_EQ(averaged(*image8, size), directly(pixelsOf(*image8), size));
    EXPECT_EQ(averaged(*image16, size), directly(pixelsOf(*image16), size));
  }
  // 32-bit sums of a window exceed 32 bits.
  EXPECT_EQ(averaged(*image32, 5), directly(pixelsOf(*image32), 5));
}

TEST(AverageFilter, WindowsLargerThanTheImageAreClippedFurther)
{
  const auto image = noiseImage<Image8>(5, 3, 255, 23);
  EXPECT_EQ(averaged(*image, 9), directly(pixelsOf(*image), 9));
  EXPECT_EQ(averaged(*image, 0xFFFFFFFFu), directly(pixelsOf(*image), 9));
  const auto wide16 = noiseImage<Image16>(600, 2, 65535, 24); // window sums beyond 32 bits
  EXPECT_EQ(averaged(*wide16, 301), directly(pixelsOf(*wide16), 301));
}

TEST(AverageFilterDeathTest, RefusedClassesNameTheSource)
{
  EXPECT_DEATH(delete averageFilter(nullptr, 3),
               report("Image8, Image16 or Image32 needed for src ", "Kyb::IP::averageFilter", "average_filter"));
}

} // namespace
