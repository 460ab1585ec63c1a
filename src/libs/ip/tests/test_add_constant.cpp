#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
struct Case
{
  std::uint32_t bpp, a;
  std::int32_t c;
  std::uint32_t clip, modulo;
};

TEST(AddConstant, ClipsAtTheGreyRangeOrWrapsAroundIt)
{
  const Case cases[] = {
      {8, 250, 10, 255, 4},       {8, 3, -5, 0, 254},        {8, 77, 0, 77, 77},
      {12, 4000, 200, 4095, 104}, {12, 5000, 10, 5010, 914}, // above the range: not saturated
      {16, 0, -1, 0, 65535},      {8, 5, INT32_MIN, 0, 5},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "bpp " << c.bpp << " a " << c.a << " c " << c.c);
    const auto source = makeImage<Image16>({{c.a}}, c.bpp);
    const std::unique_ptr<Image> clipped(addConstant(source.get(), c.c, CONSTADD_CLIP));
    const std::unique_ptr<Image> wrapped(addConstant(source.get(), c.c, CONSTADD_MODULO));
    const std::unique_ptr<Image> other(addConstant(source.get(), c.c, static_cast<ConstAdd_t>(7)));
    EXPECT_EQ(pixelsOf<Image16>(clipped.get()), Values{{c.clip}});
    EXPECT_EQ(pixelsOf<Image16>(wrapped.get()), Values{{c.modulo}});
    EXPECT_EQ(pixelsOf<Image16>(other.get()), Values{{c.modulo}});
  }
}

TEST(AddConstant, ClipsEightBitAndThirtyTwoBitPixels)
{
  const auto image8 = noiseImage<Image8>(300, 300, 255, 1); // large enough for the tabulated path
  const std::unique_ptr<Image> result(addConstant(image8.get(), 100, CONSTADD_CLIP));
  const Values in = pixelsOf(*image8), out = pixelsOf<Image8>(result.get());
  for (std::size_t y = 0; y < in.size(); ++y)
    for (std::size_t x = 0; x < in[y].size(); ++x)
      ASSERT_EQ(out[y][x], std::min(in[y][x] + 100, 255u));

  const auto image32 = makeImage<Image32>({{4294967290u, 3}});
  const std::unique_ptr<Image> clipped32(addConstant(image32.get(), 10, CONSTADD_CLIP));
  const std::unique_ptr<Image> wrapped32(addConstant(image32.get(), 10, CONSTADD_MODULO));
  EXPECT_EQ(pixelsOf<Image32>(clipped32.get()), (Values{{4294967295u, 13}}));
  EXPECT_EQ(pixelsOf<Image32>(wrapped32.get()), (Values{{4, 13}}));
}

} // namespace
