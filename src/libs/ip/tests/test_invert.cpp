#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
TEST(Invert, MirrorsTheValuesInTheDepthsRange)
{
  const auto depth12 = makeImage<Image16>({{0, 4095, 100, 5000}}, 12);
  const std::unique_ptr<Image> inverted(invert(depth12.get()));
  // A pixel above the range wraps in the pixel width.
  EXPECT_EQ(pixelsOf<Image16>(inverted.get()), (Values{{4095, 0, 3995, 64631}}));

  const auto image32 = makeImage<Image32>({{0, 7}});
  const std::unique_ptr<Image> inverted32(invert(image32.get()));
  EXPECT_EQ(pixelsOf<Image32>(inverted32.get()), (Values{{4294967295u, 4294967288u}}));
}

TEST(Invert, MatchesOpenCVBitwiseNotAtFullDepth)
{
  const auto image = noiseImage<Image8>(300, 300, 255, 11);
  const std::unique_ptr<Image> inverted(invert(image.get()));
  cv::Mat expected;
  cv::bitwise_not(toMat(*image), expected);
  EXPECT_EQ(pixelsOf<Image8>(inverted.get()), valuesOf<std::uint8_t>(expected));
}

} // namespace
