#include "kyb_ip.h"

#include "image16.h"
#include "image8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace
{

// One row of 200 pixels with the values f(0) ... f(199).
std::unique_ptr<Kyb::Image8> exposure(const std::function<unsigned(unsigned)>& f)
{
  auto img = std::make_unique<Kyb::Image8>(200, 1);
  for (unsigned x = 0; x < 200; ++x)
    img->setPixel(x, 0, static_cast<unsigned char>(f(x)));
  return img;
}

std::unique_ptr<Kyb::Image8> ramp()
{
  return exposure([](unsigned x) { return x; });
}

void expectPixels(const Kyb::Image16& img, const std::function<unsigned(unsigned)>& f)
{
  ASSERT_EQ(img.getWidth(), 200u);
  ASSERT_EQ(img.getHeight(), 1u);
  for (unsigned x = 0; x < 200; ++x)
    EXPECT_EQ(img.getPixel(x, 0), f(x)) << "pixel " << x;
}

TEST(Combine, OneImageGivesAnEightBitCopy)
{
  auto first = ramp();
  first->setComment("dark");
  const std::unique_ptr<Kyb::Image> result(Kyb::IP::combine({first.get()}));
  auto* copy = dynamic_cast<Kyb::Image8*>(result.get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, first.get());
  EXPECT_EQ(copy->getComment(), "dark");
  first->setPixel(7, 0, 99);
  for (unsigned x = 0; x < 200; ++x)
    EXPECT_EQ(copy->getPixel(x, 0), x);
}

TEST(Combine, TheFirstImageIsWidenedIntoADestinationOfItsSize)
{
  auto first = ramp();
  first->setMaxValidGray(200);
  Kyb::Image16 dst(3, 5);
  ASSERT_TRUE(Kyb::IP::combine({first.get()}, &dst));
  expectPixels(dst, [](unsigned x) { return x; });
  EXPECT_EQ(dst.getBpp(), 8u);
  EXPECT_EQ(dst.getMaxValidGray(), 200u);
}

TEST(Combine, AShiftedExposureMergesIntoItselfWithinTheBlendZone)
{
  // The second image is the first plus 10: the table maps level v to v - 10
  // and the blend zone becomes [209, 240] with T[240] = 199.
  const auto first = ramp();
  const auto second = exposure([](unsigned x) { return x + 10; });
  Kyb::Image16 dst;
  ASSERT_TRUE(Kyb::IP::combine({first.get(), second.get()}, &dst));
  expectPixels(dst, [](unsigned x) { return x + 10; });
  EXPECT_EQ(dst.getBpp(), 8u);
  EXPECT_EQ(dst.getMaxValidGray(), 254u + 41u);
}

TEST(Combine, SaturatedPixelsContinueAboveTheBrighterExposure)
{
  // Twice the exposure, saturating from x = 128 on. Smoothed, the table is
  // T[2k] = k - 1: T[230] = 114 < T[240] = 119, so levels above 240 are the
  // darker image's values shifted by 240 - 119 = 121.
  const auto first = ramp();
  const auto second = exposure([](unsigned x) { return std::min(255u, 2 * x); });
  const std::unique_ptr<Kyb::Image> result(Kyb::IP::combine({first.get(), second.get()}));
  auto* merged = dynamic_cast<Kyb::Image16*>(result.get());
  ASSERT_TRUE(merged);
  // Inside the zone: 230 + (s - 230)(1 - w) + w (d - 114), w = (s - 230) / 10.
  const std::map<unsigned, unsigned> blended = {{115, 230}, {117, 233}, {118, 234}, {119, 235}, {120, 236}};
  // x = 116 (s = 232) would come out at 232.0 up to rounding and is left out.
  for (unsigned x = 0; x < 200; ++x)
  {
    const unsigned s = std::min(255u, 2 * x);
    if (s < 230)
    {
      EXPECT_EQ(merged->getPixel(x, 0), s) << x;
    }
    else if (s > 240)
    {
      EXPECT_EQ(merged->getPixel(x, 0), x + 121) << x;
    }
    else if (blended.count(x))
    {
      EXPECT_EQ(merged->getPixel(x, 0), blended.at(x)) << x;
    }
  }
  EXPECT_EQ(merged->getBpp(), 9u); // largest value 320
  EXPECT_EQ(merged->getMaxValidGray(), 254u + 121u);
}

TEST(Combine, AnImageSaturatedEverywhereReplacesTheResult)
{
  const auto first = ramp();
  const auto white = exposure([](unsigned) { return 255; });
  Kyb::Image16 dst;
  ASSERT_TRUE(Kyb::IP::combine({first.get(), white.get()}, &dst));
  expectPixels(dst, [](unsigned) { return 255; });
  EXPECT_EQ(dst.getBpp(), 8u);
  // Also after a merge that widened the result to 9 bits.
  const auto doubled = exposure([](unsigned x) { return std::min(255u, 2 * x); });
  ASSERT_TRUE(Kyb::IP::combine({first.get(), doubled.get(), white.get()}, &dst));
  expectPixels(dst, [](unsigned) { return 255; });
  EXPECT_EQ(dst.getBpp(), 8u);
  EXPECT_EQ(dst.getMaxValidGray(), 254u + 121u);
}

TEST(Combine, AnImageBelowTheBlendFloorLeavesTheResultAsItIs)
{
  // All values below 100: the table is 197 from level 50 on.
  auto first = ramp();
  first->setMaxValidGray(180);
  const auto dim = exposure([](unsigned x) { return x / 4; });
  Kyb::Image16 dst;
  ASSERT_TRUE(Kyb::IP::combine({first.get(), dim.get()}, &dst));
  expectPixels(dst, [](unsigned x) { return x; });
  EXPECT_EQ(dst.getBpp(), 8u);
  EXPECT_EQ(dst.getMaxValidGray(), 180u);
}

TEST(Combine, ATableWithoutARisingZoneFailsTheMerge)
{
  // The second image falls where the first rises.
  const auto first = ramp();
  const auto reversed = exposure([](unsigned x) { return 255 - x; });
  Kyb::Image16 dst;
  EXPECT_FALSE(Kyb::IP::combine({first.get(), reversed.get()}, &dst));
  expectPixels(dst, [](unsigned x) { return x; });
  EXPECT_EQ(Kyb::IP::combine({first.get(), reversed.get()}), nullptr);
  // A failed merge ends the series.
  const auto shifted = exposure([](unsigned x) { return x + 10; });
  EXPECT_FALSE(Kyb::IP::combine({first.get(), reversed.get(), shifted.get()}, &dst));
  expectPixels(dst, [](unsigned x) { return x; });
}

TEST(Combine, TransferSumsDoNotWrapOnLargeImages)
{
  // 17.2 million pixels at 255 sum to more than 2^32 at one level. The
  // table must still map level 235 to 255, so that the maximum valid grey
  // value moves by 240 - 255.
  const unsigned width = 4200, height = 4100;
  Kyb::Image8 first(width, height), second(width, height);
  std::memset(first.getRawData(), 255, first.getRawSize());
  std::memset(second.getRawData(), 235, second.getRawSize());
  Kyb::Image16 dst;
  ASSERT_TRUE(Kyb::IP::combine({&first, &second}, &dst));
  EXPECT_EQ(dst.getMaxValidGray(), 239u);
  EXPECT_EQ(dst.getBpp(), 9u);
  // Halfway through the blend zone: 230 + 5 * 0.5 + 0.5 * (255 - 0).
  EXPECT_EQ(dst.getPixel(0, 0), 360);
  EXPECT_EQ(dst.getPixel(width - 1, height - 1), 360);
}

TEST(CombineDeathTest, MisfitListsAndDestinationsAreRefused)
{
  const auto first = ramp();
  Kyb::Image16 deep(200, 1);
  Kyb::Image8 other(199, 1);
  Kyb::Image8 tall(200, 2);
  Kyb::Image16 dst;
  Kyb::Image8 dst8;
  EXPECT_DEATH(Kyb::IP::combine({}, &dst),
               "Internal program error: Need at least one source image\nin function Kyb::IP::combine"
               "\nin file combine line");
  EXPECT_DEATH(Kyb::IP::combine({}), "Need at least one source image");
  EXPECT_DEATH(Kyb::IP::combine({&deep}), "source images must be of type Image8\nin function Kyb::IP::combine");
  EXPECT_DEATH(Kyb::IP::combine({first.get(), &deep}, &dst), "source images must be of type Image8");
  EXPECT_DEATH(Kyb::IP::combine({first.get(), nullptr}, &dst), "source images must be of type Image8");
  EXPECT_DEATH(Kyb::IP::combine({first.get(), &other}, &dst),
               "images have different size\nin function Kyb::IP::combine");
  EXPECT_DEATH(Kyb::IP::combine({first.get(), &tall}, &dst), "images have different size");
  EXPECT_DEATH(Kyb::IP::combine({first.get()}, &dst8), "destination image must be of type Image16");
  EXPECT_DEATH(Kyb::IP::combine({first.get()}, nullptr), "destination image must be of type Image16");
}

} // namespace
