#include "opencv_mats.h"

#include "kyb_ip.h"

#include "KybStorageMatrix.h"
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
std::unique_ptr<StorageMatrix<int>> kernelOf(const std::vector<std::vector<int>>& weights)
{
  auto kernel =
      std::make_unique<StorageMatrix<int>>(weights.empty() ? 0 : static_cast<std::uint32_t>(weights[0].size()),
                                           static_cast<std::uint32_t>(weights.size()), false);
  for (std::size_t y = 0; y < weights.size(); ++y)
    for (std::size_t x = 0; x < weights[y].size(); ++x)
      (*kernel)[static_cast<std::uint32_t>(y)][x] = weights[y][x];
  return kernel;
}

template <class I>
Values filtered(const I& image, const StorageMatrix<int>& kernel, int divisor, int offset, bool absolute)
{
  const std::unique_ptr<Image> result(userDefinedFilter(&image, kernel, divisor, offset, absolute));
  return pixelsOf<I>(result.get());
}

TEST(UserDefinedFilter, BorderCellsAddNothingAndTheDivisorStays)
{
  const auto image = makeImage<Image8>(Values(4, std::vector<std::uint32_t>(4, 10)));
  const Values result = filtered(*image, *kernelOf({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 9, 0, false);
  EXPECT_EQ(result[0][0], 4u); // 40 / 9
  EXPECT_EQ(result[0][1], 6u); // 60 / 9
  EXPECT_EQ(result[1][1], 10u);
}

TEST(UserDefinedFilter, TheKernelIsNotMirroredAndEvenKernelsReachOneLessToTheRight)
{
  const auto image = makeImage<Image16>({{1, 2, 3, 4}});
  EXPECT_EQ(filtered(*image, *kernelOf({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}), 1, 0, false), (Values{{0, 1, 2, 3}}));
  EXPECT_EQ(filtered(*image, *kernelOf({{0, 0}, {1, 0}}), 1, 0, false), (Values{{0, 1, 2, 3}}));
  EXPECT_EQ(filtered(*image, *kernelOf({{0, 0}, {0, 1}}), 1, 0, false), (Values{{1, 2, 3, 4}}));
}

TEST(UserDefinedFilter, DivisionOffsetAbsoluteAndClamping)
{
  const auto image = makeImage<Image8>({{30, 0}});
  const auto minusOne = kernelOf({{-1}});
  EXPECT_EQ(filtered(*image, *minusOne, 1, 0, true), (Values{{30, 0}}));
  EXPECT_EQ(filtered(*image, *minusOne, 1, 0, false), (Values{{0, 0}}));
  EXPECT_EQ(filtered(*image, *minusOne, -7, 3, false), (Values{{7, 3}})); // -30 / -7 = 4
  EXPECT_EQ(filtered(*image, *kernelOf({{100}}), 1, 0, false), (Values{{255, 0}}));
  EXPECT_EQ(filtered(*image, *kernelOf({}), 1, 9, false), (Values{{9, 9}}));

  const auto deep = makeImage<Image32>({{4000000000u}});
  EXPECT_EQ(filtered(*deep, *kernelOf({{2}}), 1, 0, false), (Values{{4294967295u}}));
  EXPECT_EQ(filtered(*deep, *kernelOf({{-1}}), -1, 0, false), (Values{{4000000000u}}));
}

TEST(UserDefinedFilter, MatchesOpenCVFilter2DWithAZeroBorder)
{
  const auto image = noiseImage<Image8>(47, 31, 255, 34);
  const std::vector<std::vector<int>> weights{
      {1, -2, 0, 1, 3}, {0, 4, -1, 2, 0}, {-3, 1, 5, 1, -1}, {2, 0, -4, 0, 1}, {1, 1, 0, -2, 2}};
  cv::Mat cvKernel(5, 5, CV_32F);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      cvKernel.at<float>(y, x) = static_cast<float>(weights[y][x]);
  cv::Mat expected;
  cv::filter2D(toMat(*image), expected, CV_8U, cvKernel, cv::Point(-1, -1), 0, cv::BORDER_CONSTANT);
  EXPECT_EQ(filtered(*image, *kernelOf(weights), 1, 0, false), valuesOf<std::uint8_t>(expected));
}

TEST(UserDefinedFilterDeathTest, NonSquareKernelsComeFirstThenClassThenDivisor)
{
  const ImageColor color(2, 2);
  const auto image = makeImage<Image8>({{1}});
  const char* const function = "Kyb::IP::userDefinedFilter";
  EXPECT_DEATH(delete userDefinedFilter(&color, *kernelOf({{1, 1, 1}, {1, 1, 1}}), 1, 0, false),
               report("Filtermatrix muß quadratisch sein", function, "user_filter"));
  EXPECT_DEATH(delete userDefinedFilter(&color, *kernelOf({{1}}), 0, 0, false),
               report("Image8, Image16 or Image32 needed for img", function, "user_filter"));
  EXPECT_DEATH(delete userDefinedFilter(image.get(), *kernelOf({{1}}), 0, 0, false),
               report("divisor must not be 0", function, "user_filter"));
}

} // namespace
