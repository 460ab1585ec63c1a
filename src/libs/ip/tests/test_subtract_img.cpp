#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values subtracted8(const Values& a, const Values& b, Sub_t mode)
{
  const auto first = makeImage<Image8>(a), second = makeImage<Image8>(b);
  const std::unique_ptr<Image> result(subtractImages(first.get(), second.get(), mode));
  return pixelsOf<Image8>(result.get());
}

TEST(SubtractImages, EachModeOnEightBitPixels)
{
  const Values a{{5, 10, 20, 0, 255, 100}};
  const Values b{{10, 5, 20, 255, 0, 100}};
  EXPECT_EQ(subtracted8(a, b, SUB_ABS), (Values{{5, 5, 0, 255, 255, 0}}));
  EXPECT_EQ(subtracted8(a, b, SUB_CLIP), (Values{{0, 5, 0, 0, 255, 0}}));
  EXPECT_EQ(subtracted8(a, b, SUB_CLIP_REVERSE), (Values{{5, 0, 0, 255, 0, 0}}));
  // trunc(d / 2 + 127): -2.5 + 127 = 124.5, 129.5, 127, -0.5 -> 0, 254.5, 127.
  EXPECT_EQ(subtracted8(a, b, SUB_OFFSET), (Values{{124, 129, 127, 0, 254, 127}}));
  EXPECT_EQ(subtracted8(a, b, SUB_MODULO), (Values{{251, 5, 0, 1, 255, 0}}));
}

TEST(SubtractImages, ScaleStretchesTheDifferencesAndRounds)
{
  // d = -10, 0, 10: 0, trunc(127.5 + 0.5) = 128, 255.
  EXPECT_EQ(subtracted8({{0, 10, 20}}, {{10, 10, 10}}, SUB_SCALE), (Values{{0, 128, 255}}));
  EXPECT_EQ(subtracted8({{7, 8}}, {{2, 3}}, SUB_SCALE), (Values{{0, 0}}));
}

TEST(SubtractImages, ModuloAtTheDepthAndAtThirtyTwoBits)
{
  const auto a12 = makeImage<Image16>({{5, 0}}, 12), b12 = makeImage<Image16>({{10, 5000}}, 12);
  const std::unique_ptr<Image> wrapped12(subtractImages(a12.get(), b12.get(), SUB_MODULO));
  // -5 + 4096; -5000 + 4096 = -904 keeps its low 16 bits.
  EXPECT_EQ(pixelsOf<Image16>(wrapped12.get()), (Values{{4091, 64632}}));

  const auto a32 = makeImage<Image32>({{5}}), b32 = makeImage<Image32>({{10}});
  const std::unique_ptr<Image> wrapped32(subtractImages(a32.get(), b32.get(), SUB_MODULO));
  const std::unique_ptr<Image> offset32(subtractImages(b32.get(), a32.get(), SUB_OFFSET));
  EXPECT_EQ(pixelsOf<Image32>(wrapped32.get()), (Values{{4294967291u}}));
  EXPECT_EQ(pixelsOf<Image32>(offset32.get()), (Values{{2147483649u}})); // 2.5 + 2147483647
}

TEST(SubtractImages, ClipAndAbsMatchOpenCV)
{
  for (std::uint32_t size : {7u, 300u})
  {
    const auto a = noiseImage<Image8>(size, 50, 255, 7), b = noiseImage<Image8>(size, 50, 255, 8);
    const std::unique_ptr<Image> clipped(subtractImages(a.get(), b.get(), SUB_CLIP));
    const std::unique_ptr<Image> absolute(subtractImages(a.get(), b.get(), SUB_ABS));
    cv::Mat expectedClip, expectedAbs;
    cv::subtract(toMat(*a), toMat(*b), expectedClip);
    cv::absdiff(toMat(*a), toMat(*b), expectedAbs);
    EXPECT_EQ(pixelsOf<Image8>(clipped.get()), valuesOf<std::uint8_t>(expectedClip));
    EXPECT_EQ(pixelsOf<Image8>(absolute.get()), valuesOf<std::uint8_t>(expectedAbs));
  }
  const auto a16 = noiseImage<Image16>(70, 20, 65535, 9), b16 = noiseImage<Image16>(70, 20, 65535, 10);
  const std::unique_ptr<Image> clipped16(subtractImages(a16.get(), b16.get(), SUB_CLIP_REVERSE));
  cv::Mat expected16;
  cv::subtract(toMat(*b16), toMat(*a16), expected16);
  EXPECT_EQ(pixelsOf<Image16>(clipped16.get()), valuesOf<std::uint16_t>(expected16));
}

TEST(SubtractImages, DestinationMayBeOneOfTheInputsAndKeepsItsAttributes)
{
  auto a = makeImage<Image8>({{50, 10}, {200, 0}});
  const auto b = makeImage<Image8>({{20, 30}, {100, 1}});
  a->setComment("reference");
  subtractImages(a.get(), a.get(), b.get(), SUB_CLIP);
  EXPECT_EQ(pixelsOf(*a), (Values{{30, 0}, {100, 0}}));
  EXPECT_EQ(a->getComment(), "reference");

  auto c = makeImage<Image8>({{10, 0}});
  const auto d = makeImage<Image8>({{0, 10}});
  subtractImages(c.get(), d.get(), c.get(), SUB_SCALE); // d - c = -10, 10
  EXPECT_EQ(pixelsOf(*c), (Values{{0, 255}}));
}

TEST(SubtractImagesDeathTest, TheWorkerChecksDepthSizeAndMode)
{
  const auto a = makeImage<Image16>({{1, 2}}, 12);
  const auto b = makeImage<Image16>({{1, 2}}, 12);
  auto wrongDepth = makeImage<Image16>({{1, 2}}, 16);
  auto wrongSize = makeImage<Image16>({{1}, {2}}, 12);
  auto wrongClass = makeImage<Image8>({{1, 2}});
  auto tooDeep = makeImage<Image16>({{1, 2}}, 33);
  const char* const worker = "Kyb::IP::IPNS::_subtractImages";
  EXPECT_DEATH(subtractImages(wrongDepth.get(), a.get(), b.get(), SUB_ABS),
               report("img1, img2 and dts must have the same bit-depth", worker, "subtract_img"));
  EXPECT_DEATH(subtractImages(wrongSize.get(), a.get(), b.get(), SUB_ABS),
               report("img1, img2 and dst must have the same size", worker, "subtract_img"));
  EXPECT_DEATH(subtractImages(wrongClass.get(), a.get(), b.get(), SUB_ABS),
               report("Image8, Image16 or Image32 needed for img, and img1 and img2 must be of the same type",
                      "Kyb::IP::subtractImages", "subtract_img"));
  EXPECT_DEATH(delete subtractImages(tooDeep.get(), tooDeep.get(), SUB_ABS),
               report("can't handle images with this bit-depth", worker, "subtract_img"));
  EXPECT_DEATH(delete subtractImages(a.get(), b.get(), static_cast<Sub_t>(6)),
               report("Nicht implementierte Subtraktion", worker, "subtract_img"));
}

} // namespace
