#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
template <class I>
Values medianOf(const I& image, std::uint32_t size)
{
  const std::unique_ptr<Image> result(medianFilter(&image, size));
  return pixelsOf<I>(result.get());
}

// Element floor(N / 2) of the sorted clipped window.
Values directly(const Values& pixels, std::uint32_t size)
{
  const std::int64_t height = pixels.size(), width = pixels[0].size(), reach = size / 2;
  Values out = pixels;
  for (std::int64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x)
    {
      std::vector<std::uint32_t> window;
      for (std::int64_t v = std::max<std::int64_t>(0, y - reach); v <= std::min(height - 1, y + reach); ++v)
        for (std::int64_t u = std::max<std::int64_t>(0, x - reach); u <= std::min(width - 1, x + reach); ++u)
          window.push_back(pixels[v][u]);
      std::sort(window.begin(), window.end());
      out[y][x] = window[window.size() / 2];
    }
  return out;
}

TEST(MedianFilter, CornersTakeTheUpperMiddleOfTheirFourPixels)
{
  const auto image = makeImage<Image8>({{1, 7, 5}, {3, 9, 2}, {8, 4, 6}});
  const Values result = medianOf(*image, 3);
  EXPECT_EQ(result[0][0], 7u); // 1 3 7 9 -> index 2
  EXPECT_EQ(result[1][1], 5u); // the fifth of nine
  EXPECT_EQ(result[0][1], 5u); // 1 2 3 5 7 9 -> index 3
}

TEST(MedianFilter, AgreesWithTheSortedWindowForEveryPixelType)
{
  const auto image8 = noiseImage<Image8>(31, 23, 255, 25);
  const auto image16 = noiseImage<Image16>(19, 29, 65535, 26);
  const auto image32 = noiseImage<Image32>(17, 13, 4294967295u, 27);
  const auto narrow8 = noiseImage<Image8>(6, 9, 255, 35); // too narrow for whole vectors of windows
  const auto narrow16 = noiseImage<Image16>(12, 4, 65535, 36);
  for (std::uint32_t size : {0u, 2u, 3u, 5u, 8u, 15u, 40u, 0xFFFFFFFFu})
  {
    SCOPED_TRACE(size);
    EXPECT_EQ(medianOf(*image8, size), directly(pixelsOf(*image8), size));
    EXPECT_EQ(medianOf(*image16, size), directly(pixelsOf(*image16), size));
    EXPECT_EQ(medianOf(*image32, size), directly(pixelsOf(*image32), size));
    EXPECT_EQ(medianOf(*narrow8, size), directly(pixelsOf(*narrow8), size));
    EXPECT_EQ(medianOf(*narrow16, size), directly(pixelsOf(*narrow16), size));
  }
}

TEST(MedianFilter, WindowsOfMoreThan65535PixelsCoverTheWholeImage)
{
  const auto image = noiseImage<Image8>(260, 260, 255, 37);
  std::vector<std::uint32_t> all;
  for (const auto& row : pixelsOf(*image))
    all.insert(all.end(), row.begin(), row.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(medianOf(*image, 600), Values(260, std::vector<std::uint32_t>(260, all[all.size() / 2])));
}

template <class I>
void expectInteriorLikeOpenCV(const I& image, int size)
{
  cv::Mat expected;
  cv::medianBlur(toMat(image), expected, size);
  const Values result = medianOf(image, size), oracle = valuesOf<typename I::Pixel>(expected);
  for (int y = size / 2; y < expected.rows - size / 2; ++y)
    for (int x = size / 2; x < expected.cols - size / 2; ++x)
      ASSERT_EQ(result[y][x], oracle[y][x]) << size << " at " << x << ", " << y;
}

TEST(MedianFilter, InteriorMatchesOpenCV)
{
  const auto image8 = noiseImage<Image8>(64, 48, 255, 28);
  const auto image16 = noiseImage<Image16>(64, 48, 65535, 29);
  for (int size : {3, 5, 7, 15})
    expectInteriorLikeOpenCV(*image8, size);
  for (int size : {3, 5})
    expectInteriorLikeOpenCV(*image16, size);
}

TEST(MedianFilterDeathTest, RefusedClasses)
{
  const ImageColor color(2, 2);
  EXPECT_DEATH(delete medianFilter(&color, 3),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::medianFilter", "median"));
}

} // namespace
