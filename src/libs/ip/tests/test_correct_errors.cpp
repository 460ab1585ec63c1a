#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
Values transposed(const Values& rows)
{
  Values out(rows[0].size(), std::vector<std::uint32_t>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      out[x][y] = rows[y][x];
  return out;
}

TEST(CorrectErrors, OnlyDarkPixelsWellBelowBothNeighboursAreRepaired)
{
  // Columns: repaired; differences not above 10; one neighbour darker; bright; exactly 10.
  const Values input{{100, 100, 100, 50, 60}, {50, 95, 50, 100, 50}, {120, 100, 40, 50, 60}};
  const Values expected{{100, 100, 100, 50, 60}, {110, 95, 50, 100, 50}, {120, 100, 40, 50, 60}};
  const auto image = makeImage<Image8>(input);
  const std::unique_ptr<Image> rows(correctRowErrors(image.get(), 10));
  EXPECT_EQ(pixelsOf<Image8>(rows.get()), expected);

  const auto turned = makeImage<Image8>(transposed(input));
  const std::unique_ptr<Image> columns(correctColumnErrors(turned.get(), 10));
  EXPECT_EQ(pixelsOf<Image8>(columns.get()), transposed(expected));
}

TEST(CorrectErrors, CorrectionsReadTheInputOnlyAndThirtyTwoBitMeansDoNotOverflow)
{
  // The middle two rows are both dark; each is judged against the input.
  const auto image = makeImage<Image32>({{4294967295u}, {0}, {0}, {4294967293u}});
  const std::unique_ptr<Image> result(correctRowErrors(image.get(), 5));
  EXPECT_EQ(pixelsOf<Image32>(result.get()), (Values{{4294967295u}, {0}, {0}, {4294967293u}}));
  const auto single = makeImage<Image32>({{4294967295u}, {0}, {4294967293u}});
  const std::unique_ptr<Image> repaired(correctRowErrors(single.get(), 5));
  EXPECT_EQ(pixelsOf<Image32>(repaired.get()), (Values{{4294967295u}, {4294967294u}, {4294967293u}}));
}

TEST(CorrectErrors, ImagesTooSmallComeBackUnchanged)
{
  const auto twoRows = makeImage<Image16>({{100, 0, 100}, {0, 100, 0}});
  const std::unique_ptr<Image> rows(correctRowErrors(twoRows.get(), 1));
  EXPECT_EQ(pixelsOf<Image16>(rows.get()), pixelsOf(*twoRows));
  const auto twoColumns = makeImage<Image16>({{100, 0}, {0, 100}, {100, 0}});
  const std::unique_ptr<Image> columns(correctColumnErrors(twoColumns.get(), 1));
  EXPECT_EQ(pixelsOf<Image16>(columns.get()), pixelsOf(*twoColumns));
}

TEST(CorrectErrorsDeathTest, RefusedClasses)
{
  EXPECT_DEATH(delete correctColumnErrors(nullptr, 3),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::correctColumnErrors", "correct_errors"));
}

} // namespace
