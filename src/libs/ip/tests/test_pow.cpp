#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
TEST(PowerByConstant, RaisesModuloTheRange)
{
  struct Case
  {
    std::uint32_t exponent;
    Values expected;
  };
  const Values input{{16, 3, 2, 0, 1}};
  const Case cases[] = {
      {0, input}, {1, input}, {2, {{0, 9, 4, 0, 1}}}, {5, {{0, 243, 32, 0, 1}}}, {7, {{0, 139, 128, 0, 1}}},
  };
  const auto image = makeImage<Image8>(input);
  for (const Case& c : cases)
  {
    const std::unique_ptr<Image> result(powerByConstant(image.get(), c.exponent));
    EXPECT_EQ(pixelsOf<Image8>(result.get()), c.expected) << "exponent " << c.exponent;
  }
}

TEST(PowerByConstant, ThirtyTwoBitPowersWrapModulo2To32)
{
  const auto image = makeImage<Image32>({{3, 65536}});
  const std::unique_ptr<Image> result(powerByConstant(image.get(), 21));
  // 3^21 = 10460353203 = 2 * 2^32 + 1870418611.
  EXPECT_EQ(pixelsOf<Image32>(result.get()), (Values{{1870418611u, 0}}));
}

} // namespace
