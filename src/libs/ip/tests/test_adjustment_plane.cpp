#include "image_rows.h"
#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

Rows<Image8> maskOf(unsigned width, unsigned height, std::initializer_list<std::pair<unsigned, unsigned>> on)
{
  Rows<Image8> rows(height, std::vector<std::uint8_t>(width, 0));
  for (const auto& [x, y] : on)
    rows[y][x] = 1;
  return rows;
}

TEST(AdjustmentPlane, FitsTheMaskedPixelsAndWritesThePlaneEverywhere)
{
  // Masked pixels lie on 10 + 3x + 5y; the others hold noise.
  Rows<Image16> rows(5, std::vector<std::uint16_t>(6, 999));
  Rows<Image8> mask(5, std::vector<std::uint8_t>(6, 0));
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x)
      if ((x + y) % 2 == 0)
      {
        rows[y][x] = std::uint16_t(10 + 3 * x + 5 * y);
        mask[y][x] = 200;
      }
  const auto image = imageFromRows<Image16>(rows, 12);
  const auto mask8 = imageFromRows<Image8>(mask);
  const Owned result(createAdjustmentPlane(image.get(), mask8.get()));
  const Rows<Image16> out = rowsOf<Image16>(result.get());
  ASSERT_EQ(out.size(), 5u);
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x)
    {
      const int expected = 10 + 3 * int(x) + 5 * int(y);
      // Truncation may land a hair below an exact value.
      EXPECT_TRUE(out[y][x] == expected || out[y][x] == expected - 1) << x << "," << y << ": " << out[y][x];
    }
  EXPECT_EQ(dynamic_cast<const Image16&>(*result).getBpp(), 12u);
}

TEST(AdjustmentPlane, UndeterminedPlanesGiveZeros)
{
  const auto image = imageFromRows<Image8>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const std::vector<Rows<Image8>> masks = {maskOf(3, 3, {}), maskOf(3, 3, {{1, 1}}),
                                           maskOf(3, 3, {{0, 1}, {1, 1}, {2, 1}}), maskOf(3, 3, {{2, 0}, {2, 2}})};
  for (const Rows<Image8>& mask : masks)
  {
    const auto mask8 = imageFromRows<Image8>(mask);
    const Owned result(createAdjustmentPlane(image.get(), mask8.get()));
    EXPECT_EQ(rowsOf<Image8>(result.get()), (Rows<Image8>{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  }
}

TEST(AdjustmentPlane, ValuesOutsideThePixelRangeKeepTheirLowBits)
{
  // 50 x - 50 through the masked pixels (1, 0), (2, 0) and (2, 1): -50 at
  // x = 0 and 250 ... at larger x; the 8-bit result wraps.
  const auto image = imageFromRows<Image8>({{0, 0, 50, 100, 0, 0}, {0, 0, 50, 0, 0, 0}});
  const auto mask = imageFromRows<Image8>(maskOf(6, 2, {{1, 0}, {2, 0}, {2, 1}}));
  const Owned result(createAdjustmentPlane(image.get(), mask.get()));
  const Rows<Image8> out = rowsOf<Image8>(result.get());
  EXPECT_EQ(out[0][0], std::uint8_t(-50));
  EXPECT_EQ(out[0][1], 0);
  EXPECT_EQ(out[0][2], 50);
  EXPECT_EQ(out[0][5], 200);
  EXPECT_EQ(out[1][5], 200);
}

TEST(AdjustmentPlane, LargeThirtyTwoBitValuesAreSummedWithoutWrapping)
{
  const std::uint32_t big = 4000000000u;
  const auto image = imageFromRows<Image32>({{big, big, big}, {big, big, big}}, 32);
  const auto mask = imageFromRows<Image8>(maskOf(3, 2, {{0, 0}, {2, 0}, {1, 1}}));
  const Owned result(createAdjustmentPlane(image.get(), mask.get()));
  for (const auto& row : rowsOf<Image32>(result.get()))
    for (const std::uint32_t value : row)
      EXPECT_TRUE(value == big || value == big - 1) << value;
}

TEST(AdjustmentPlaneDeath, ChecksMaskSizeThenImageClass)
{
  const auto grey = filledImage<Image8>(3, 3, 1);
  const auto mask16 = filledImage<Image16>(3, 3, 1);
  EXPECT_DEATH(createAdjustmentPlane(grey.get(), mask16.get()),
               "Internal program error: Image8 needed for mask\nin function Kyb::IP::createAdjustmentPlane\nin file "
               "adjustment_plane");
  EXPECT_DEATH(createAdjustmentPlane(grey.get(), nullptr), "Image8 needed for mask");
  const auto color = filledImage<ImageColor>(3, 3, Color(1, 1, 1));
  const auto mask = filledImage<Image8>(3, 3, 1);
  const auto wrongSize = filledImage<Image8>(3, 4, 1);
  EXPECT_DEATH(createAdjustmentPlane(color.get(), mask.get()), "Image8, Image16 or Image32 needed for img");
  EXPECT_DEATH(createAdjustmentPlane(color.get(), wrongSize.get()), "img und mask müssen gleich groß sein");
  EXPECT_DEATH(createAdjustmentPlane(nullptr, mask.get()), "Image8, Image16 or Image32 needed for img");
}

} // namespace
} // namespace Kyb::IP::Test
