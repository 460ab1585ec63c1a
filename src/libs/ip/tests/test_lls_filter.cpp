#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
template <class I>
Values planeFiltered(const I& image, std::uint32_t size)
{
  const std::unique_ptr<Image> result(LLSFilter(&image, size));
  return pixelsOf<I>(result.get());
}

Values plane(std::uint32_t width, std::uint32_t height, std::int64_t p, std::int64_t q, std::int64_t r)
{
  Values rows(height, std::vector<std::uint32_t>(width));
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      rows[y][x] = static_cast<std::uint32_t>(p + q * x + r * y);
  return rows;
}

// The plane's value at the centre from moments summed over the window's
// pixels one by one.
Values directly(const Values& pixels, std::uint32_t size, double largest)
{
  const std::int64_t height = pixels.size(), width = pixels[0].size(), h = size / 2;
  Values out = pixels;
  for (std::int64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x)
    {
      double n = 0, Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0, G = 0, Gx = 0, Gy = 0;
      for (std::int64_t dy = -h; dy <= h; ++dy)
        for (std::int64_t dx = -h; dx <= h; ++dx)
        {
          if (y + dy < 0 || y + dy >= height || x + dx < 0 || x + dx >= width)
            continue;
          const double g = pixels[y + dy][x + dx];
          n += 1;
          Sx += dx, Sy += dy, Sxx += dx * dx, Syy += dy * dy, Sxy += dx * dy;
          G += g, Gx += g * dx, Gy += g * dy;
        }
      const double D = ((n * Syy * Sxx - Syy * Sx * Sx) - n * Sxy * Sxy) + 2 * Sxy * Sy * Sx - Sy * Sy * Sxx;
      const double A =
          ((Gy * Sxy * Sx + (Syy * Sxx * G - Syy * Sx * Gx)) - Gy * Sy * Sxx) + Gx * Sxy * Sy - G * Sxy * Sxy;
      const double v = D == 0 ? (A == 0 ? G / n : 0) : A / D;
      out[y][x] = static_cast<std::uint32_t>(v < 0 ? 0 : v > largest ? largest : v);
    }
  return out;
}

TEST(LLSFilter, PlanesComeBackUnchangedBorderIncluded)
{
  const auto image = makeImage<Image16>(plane(9, 7, 100, 30, 7));
  for (std::uint32_t size : {3u, 4u, 5u, 11u})
    EXPECT_EQ(planeFiltered(*image, size), pixelsOf(*image)) << size;
  const auto tiny = makeImage<Image8>(plane(2, 2, 1, 2, 3));
  EXPECT_EQ(planeFiltered(*tiny, 3), pixelsOf(*tiny));
}

TEST(LLSFilter, SizeOneAndOnePixelWideImagesGiveTheMeanOrACopy)
{
  const auto image = noiseImage<Image8>(6, 5, 255, 30);
  EXPECT_EQ(planeFiltered(*image, 1), pixelsOf(*image));
  EXPECT_EQ(planeFiltered(*image, 0), pixelsOf(*image));
  // One column: all positions on a line, so the window's mean rounded down when A is 0.
  const auto column = makeImage<Image8>({{10}, {20}, {40}});
  EXPECT_EQ(planeFiltered(*column, 3), directly(pixelsOf(*column), 3, 255));
}

TEST(LLSFilter, ExtrapolatedValuesAreClampedToTheRange)
{
  // A steep plane whose corner values lie beyond 0..255 once the windows are fitted.
  const auto image = makeImage<Image8>({{0, 0, 0}, {0, 0, 0}, {0, 0, 255}});
  EXPECT_EQ(planeFiltered(*image, 3), directly(pixelsOf(*image), 3, 255));
  const auto deep = makeImage<Image32>({{4294967295u, 4294967295u}, {4294967295u, 0}});
  const Values result = planeFiltered(*deep, 3);
  EXPECT_EQ(result[0][0], 4294967295u); // the plane reaches above 2^32 - 1 at that corner
  EXPECT_EQ(result, directly(pixelsOf(*deep), 3, 4294967295.0));
}

TEST(LLSFilter, AgreesWithSumsOverTheWindowForEveryPixelType)
{
  const auto image8 = noiseImage<Image8>(23, 17, 255, 31);
  const auto image16 = noiseImage<Image16>(17, 23, 4095, 32);
  image16->setBpp(12);
  const auto image32 = noiseImage<Image32>(11, 9, 4294967295u, 33);
  for (std::uint32_t size : {2u, 3u, 7u, 30u})
  {
    SCOPED_TRACE(size);
    EXPECT_EQ(planeFiltered(*image8, size), directly(pixelsOf(*image8), size, 255));
    EXPECT_EQ(planeFiltered(*image16, size), directly(pixelsOf(*image16), size, 4095));
    EXPECT_EQ(planeFiltered(*image32, size), directly(pixelsOf(*image32), size, 4294967295.0));
  }
}

TEST(LLSFilterDeathTest, RefusedClasses)
{
  EXPECT_DEATH(delete LLSFilter(nullptr, 3),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::LLSFilter", "lls_filter"));
}

} // namespace
