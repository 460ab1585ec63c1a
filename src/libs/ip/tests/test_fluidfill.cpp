#include "image_rows.h"
#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

const Rows<Image8> kRinged = {
    {5, 5, 5, 5, 5, 5}, {5, 9, 9, 9, 1, 5}, {5, 9, 5, 9, 5, 5}, {5, 9, 9, 5, 5, 5}, {1, 5, 5, 5, 5, 5}};

TEST(FluidFill, SpreadsThroughAxisNeighboursInRange)
{
  struct Case
  {
    const char* what;
    unsigned x, y, minimum, maximum, value;
    Rows<Image8> expected;
  };
  const Case cases[] = {
      {"ring of 9 stops the fill; its diagonal gap does not let it through",
       2,
       2,
       4,
       6,
       7,
       {{5, 5, 5, 5, 5, 5}, {5, 9, 9, 9, 1, 5}, {5, 9, 7, 9, 5, 5}, {5, 9, 9, 5, 5, 5}, {1, 5, 5, 5, 5, 5}}},
      {"outside of the ring",
       0,
       0,
       5,
       5,
       2,
       {{2, 2, 2, 2, 2, 2}, {2, 9, 9, 9, 1, 2}, {2, 9, 5, 9, 2, 2}, {2, 9, 9, 2, 2, 2}, {1, 2, 2, 2, 2, 2}}},
      {"start pixel out of range still spreads",
       1,
       1,
       9,
       9,
       3,
       {{5, 5, 5, 5, 5, 5}, {5, 3, 3, 3, 1, 5}, {5, 3, 5, 3, 5, 5}, {5, 3, 3, 5, 5, 5}, {1, 5, 5, 5, 5, 5}}},
      {"minimum above maximum changes the start only",
       2,
       2,
       6,
       4,
       7,
       {{5, 5, 5, 5, 5, 5}, {5, 9, 9, 9, 1, 5}, {5, 9, 7, 9, 5, 5}, {5, 9, 9, 5, 5, 5}, {1, 5, 5, 5, 5, 5}}},
      {"whole range fills everything",
       5,
       4,
       0,
       255,
       8,
       {{8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8}, {8, 8, 8, 8, 8, 8}}},
      {"fill value 0 keeps unreached pixels of value 1",
       0,
       0,
       5,
       5,
       0,
       {{0, 0, 0, 0, 0, 0}, {0, 9, 9, 9, 1, 0}, {0, 9, 5, 9, 0, 0}, {0, 9, 9, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}},
      {"fill value 256 stores its low bits and ends",
       0,
       0,
       5,
       5,
       256,
       {{0, 0, 0, 0, 0, 0}, {0, 9, 9, 9, 1, 0}, {0, 9, 5, 9, 0, 0}, {0, 9, 9, 0, 0, 0}, {1, 0, 0, 0, 0, 0}}},
      {"fill value with the low bits 1",
       0,
       0,
       5,
       5,
       257,
       {{1, 1, 1, 1, 1, 1}, {1, 9, 9, 9, 1, 1}, {1, 9, 5, 9, 1, 1}, {1, 9, 9, 1, 1, 1}, {1, 1, 1, 1, 1, 1}}},
  };
  const auto image = imageFromRows<Image8>(kRinged);
  for (const Case& c : cases)
  {
    const Owned result(fluidFill(image.get(), c.x, c.y, c.minimum, c.maximum, c.value));
    EXPECT_EQ(rowsOf<Image8>(result.get()), c.expected) << c.what;
  }
  EXPECT_EQ(rowsOf<Image8>(image.get()), kRinged) << "the source stays as it was";
}

TEST(FluidFill, ThirtyTwoBitBoundsCompareWholeValues)
{
  const auto image = imageFromRows<Image32>({{0xFFFFFFF0u, 0xFFFFFFFFu, 3}}, 32);
  const Owned result(fluidFill(image.get(), 0, 0, 0xFFFFFF00u, 0xFFFFFFFFu, 0x12345678u));
  EXPECT_EQ(rowsOf<Image32>(result.get()), (Rows<Image32>{{0x12345678u, 0x12345678u, 3}}));
}

TEST(FluidFillDeath, ChecksTheStartPointBeforeTheImageType)
{
  const auto image = filledImage<Image16>(4, 3, 1);
  EXPECT_DEATH(
      fluidFill(image.get(), 4, 0, 0, 9, 1),
      "Internal program error: Startpunkt ausserhalb des Bildes\nin function Kyb::IP::fluidFill\nin file fluidfill");
  EXPECT_DEATH(fluidFill(image.get(), 0, 3, 0, 9, 1), "Startpunkt ausserhalb des Bildes");
  const auto empty = std::make_unique<Image8>(0, 0, QString());
  EXPECT_DEATH(fluidFill(empty.get(), 0, 0, 0, 9, 1), "Startpunkt ausserhalb des Bildes");
  const auto color = filledImage<ImageColor>(4, 3, Color(1, 1, 1));
  EXPECT_DEATH(fluidFill(color.get(), 9, 9, 0, 9, 1), "Startpunkt ausserhalb des Bildes");
  EXPECT_DEATH(fluidFill(color.get(), 3, 2, 0, 9, 1), "Image8, Image16 or Image32 needed for img");
  EXPECT_DEATH(fluidFill(nullptr, 0, 0, 0, 9, 1), "Image8, Image16 or Image32 needed for img");
}

} // namespace
} // namespace Kyb::IP::Test
