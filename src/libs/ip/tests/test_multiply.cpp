#include "ip_test_images.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::IP::Test;

namespace
{
Rows multiplied8(const Rows& rows, double factor)
{
  const auto image = makeImage<Image8>(rows);
  const std::unique_ptr<Image> result(phaseCorrectMultiplication(image.get(), factor));
  return pixelsOf<Image8>(result.get());
}

TEST(PhaseCorrectMultiplication, WrapsTheTruncatedProductAroundTheRange)
{
  EXPECT_EQ(multiplied8({{10, 100, 255}}, 2.0), (Rows{{20, 200, 254}}));
  EXPECT_EQ(multiplied8({{10, 3}}, -1.0), (Rows{{246, 253}}));
  EXPECT_EQ(multiplied8({{10, 3}}, 0.55), (Rows{{5, 1}}));
  EXPECT_EQ(multiplied8({{10, 3}}, -0.55), (Rows{{251, 255}})); // -5.5 -> -5, -1.65 -> -1

  const auto depth12 = makeImage<Image16>({{4000}}, 12);
  const std::unique_ptr<Image> result12(phaseCorrectMultiplication(depth12.get(), 1.5));
  EXPECT_EQ(pixelsOf<Image16>(result12.get()), (Rows{{1904}})); // 6000 - 4096
}

TEST(PhaseCorrectMultiplication, ThirtyTwoBitProductsKeepTheirLowBits)
{
  const auto image = makeImage<Image32>({{4000000000u, 3}});
  const std::unique_ptr<Image> result(phaseCorrectMultiplication(image.get(), 2.0));
  EXPECT_EQ(pixelsOf<Image32>(result.get()), (Rows{{3705032704u, 6}})); // 8e9 - 2^32
}

TEST(PhaseCorrectMultiplication, ProductsBeyondAnyIntegerGiveZero)
{
  EXPECT_EQ(multiplied8({{10, 0}}, std::numeric_limits<double>::infinity()), (Rows{{0, 0}}));
  EXPECT_EQ(multiplied8({{10}}, std::numeric_limits<double>::quiet_NaN()), (Rows{{0}}));
}

} // namespace
