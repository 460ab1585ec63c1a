#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values multiplied8(const Values& rows, double factor)
{
  const auto image = makeImage<Image8>(rows);
  const std::unique_ptr<Image> result(phaseCorrectMultiplication(image.get(), factor));
  return pixelsOf<Image8>(result.get());
}

TEST(PhaseCorrectMultiplication, WrapsTheTruncatedProductAroundTheRange)
{
  EXPECT_EQ(multiplied8({{10, 100, 255}}, 2.0), (Values{{20, 200, 254}}));
  EXPECT_EQ(multiplied8({{10, 3}}, -1.0), (Values{{246, 253}}));
  EXPECT_EQ(multiplied8({{10, 3}}, 0.55), (Values{{5, 1}}));
  EXPECT_EQ(multiplied8({{10, 3}}, -0.55), (Values{{251, 255}})); // -5.5 -> -5, -1.65 -> -1

  const auto depth12 = makeImage<Image16>({{4000}}, 12);
  const std::unique_ptr<Image> result12(phaseCorrectMultiplication(depth12.get(), 1.5));
  EXPECT_EQ(pixelsOf<Image16>(result12.get()), (Values{{1904}})); // 6000 - 4096
}

TEST(PhaseCorrectMultiplication, ThirtyTwoBitProductsKeepTheirLowBits)
{
  const auto image = makeImage<Image32>({{4000000000u, 3}});
  const std::unique_ptr<Image> result(phaseCorrectMultiplication(image.get(), 2.0));
  EXPECT_EQ(pixelsOf<Image32>(result.get()), (Values{{3705032704u, 6}})); // 8e9 - 2^32
}

TEST(PhaseCorrectMultiplication, ProductsBeyondAnyIntegerGiveZero)
{
  EXPECT_EQ(multiplied8({{10, 0}}, std::numeric_limits<double>::infinity()), (Values{{0, 0}}));
  EXPECT_EQ(multiplied8({{10}}, std::numeric_limits<double>::quiet_NaN()), (Values{{0}}));
}

} // namespace
