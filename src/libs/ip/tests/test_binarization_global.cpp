#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
TEST(GlobalBinarization, PixelsAboveTheThresholdBecome255)
{
  const auto image = makeImage<Image16>({{99, 100, 101, 65535}});
  const std::unique_ptr<Image8> result(globalBinarization(image.get(), 100));
  EXPECT_EQ(pixelsOf(*result), (Values{{0, 0, 255, 255}}));
  EXPECT_EQ(result->getBpp(), 8u);

  const auto image32 = makeImage<Image32>({{4294967295u, 4294967294u}});
  const std::unique_ptr<Image8> result32(globalBinarization(image32.get(), 4294967294u));
  EXPECT_EQ(pixelsOf(*result32), (Values{{255, 0}}));
}

TEST(GlobalBinarization, MatchesOpenCVThreshold)
{
  const auto image = noiseImage<Image8>(320, 240, 255, 13);
  for (std::uint32_t threshold : {0u, 127u, 254u, 255u, 1000u})
  {
    const std::unique_ptr<Image8> result(globalBinarization(image.get(), threshold));
    cv::Mat expected;
    cv::threshold(toMat(*image), expected, std::min(threshold, 255u), 255, cv::THRESH_BINARY);
    EXPECT_EQ(pixelsOf(*result), valuesOf<std::uint8_t>(expected)) << "threshold " << threshold;
  }
}

TEST(GlobalBinarization, CarriesNameTimeAndCommentOnly)
{
  auto image = makeImage<Image16>({{1}}, 12);
  image->setComment("marks");
  image->setTime(Time(1234, 5));
  image->setShutter(0.5);
  const std::unique_ptr<Image8> result(globalBinarization(image.get(), 0));
  EXPECT_EQ(result->getFileName(), "source.tif");
  EXPECT_EQ(result->getComment(), "marks");
  EXPECT_EQ(result->getTime().getSec(), 1234u);
  EXPECT_EQ(result->getShutter(), -1.0);
  EXPECT_EQ(result->getMaxValidGray(), 254u);
}

TEST(GlobalBinarizationDeathTest, ColourImagesAreRefused)
{
  const ImageColor color(1, 1);
  EXPECT_DEATH(delete globalBinarization(&color, 1), report("Image8, Image16 or Image32 needed for img",
                                                            "Kyb::IP::globalBinarization", "binarization_global"));
}

} // namespace
