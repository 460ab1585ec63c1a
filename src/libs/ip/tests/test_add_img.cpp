#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values added8(const Values& a, const Values& b, Add_t mode)
{
  const auto first = makeImage<Image8>(a), second = makeImage<Image8>(b);
  const std::unique_ptr<Image> result(addImages(first.get(), second.get(), mode));
  return pixelsOf<Image8>(result.get());
}

TEST(AddImages, ScaleStretchesTheSumsOntoTheRangeAndTruncates)
{
  // Sums 20, 147, 275: (147 - 20) * 255 / 255 = 127.
  EXPECT_EQ(added8({{10, 100, 200}}, {{10, 47, 75}}, ADD_SCALE), (Values{{0, 127, 255}}));
  // Sums 0, 1, 3: 1 * 255 / 3 = 85.
  EXPECT_EQ(added8({{0, 1, 3}}, {{0, 0, 0}}, ADD_SCALE), (Values{{0, 85, 255}}));
  EXPECT_EQ(added8({{4, 4}}, {{6, 6}}, ADD_SCALE), (Values{{0, 0}}));
}

TEST(AddImages, MeanRoundsDownWithoutOverflow)
{
  EXPECT_EQ(added8({{3, 255}}, {{4, 255}}, ADD_MEAN), (Values{{3, 255}}));
  const auto a = makeImage<Image32>({{4294967295u, 3, 4294967295u}});
  const auto b = makeImage<Image32>({{4294967295u, 5, 4294967294u}});
  const std::unique_ptr<Image> mean(addImages(a.get(), b.get(), ADD_MEAN));
  EXPECT_EQ(pixelsOf<Image32>(mean.get()), (Values{{4294967295u, 4, 4294967294u}}));
}

TEST(AddImages, ClipAndModuloAtTheDepthsRange)
{
  const auto a = makeImage<Image16>({{4000, 100, 5000}}, 12);
  const auto b = makeImage<Image16>({{200, 100, 1}}, 12);
  const std::unique_ptr<Image> clipped(addImages(a.get(), b.get(), ADD_CLIP));
  const std::unique_ptr<Image> wrapped(addImages(a.get(), b.get(), ADD_MODULO));
  EXPECT_EQ(pixelsOf<Image16>(clipped.get()), (Values{{4095, 200, 4095}}));
  EXPECT_EQ(pixelsOf<Image16>(wrapped.get()), (Values{{104, 200, 905}}));

  // A 32-bit pixel above the range does not saturate: the room above it is unsigned.
  const auto c = makeImage<Image32>({{5000}}, 12);
  const auto d = makeImage<Image32>({{1}}, 12);
  const std::unique_ptr<Image> clipped32(addImages(c.get(), d.get(), ADD_CLIP));
  EXPECT_EQ(pixelsOf<Image32>(clipped32.get()), (Values{{5001}}));
}

TEST(AddImages, ClipMatchesOpenCVSaturatingAdd)
{
  const auto a8 = noiseImage<Image8>(64, 48, 255, 1), b8 = noiseImage<Image8>(64, 48, 255, 2);
  const std::unique_ptr<Image> sum8(addImages(a8.get(), b8.get(), ADD_CLIP));
  cv::Mat expected8;
  cv::add(toMat(*a8), toMat(*b8), expected8);
  EXPECT_EQ(pixelsOf<Image8>(sum8.get()), valuesOf<std::uint8_t>(expected8));

  const auto a16 = noiseImage<Image16>(64, 48, 65535, 3), b16 = noiseImage<Image16>(64, 48, 65535, 4);
  const std::unique_ptr<Image> sum16(addImages(a16.get(), b16.get(), ADD_CLIP));
  cv::Mat expected16;
  cv::add(toMat(*a16), toMat(*b16), expected16);
  EXPECT_EQ(pixelsOf<Image16>(sum16.get()), valuesOf<std::uint16_t>(expected16));
}

TEST(AddImagesDeathTest, UnknownModeIsRefusedAfterTheChecks)
{
  const auto a = makeImage<Image8>({{1}});
  EXPECT_DEATH(delete addImages(a.get(), a.get(), static_cast<Add_t>(4)),
               report("Nicht implementierte Addition", "Kyb::IP::IPNS::_addImages", "add_img"));
}

} // namespace
