#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

// Result pixel (x, y) is input pixel (x - dx, y - dy), or 0 outside.
template <class Img>
Rows<Img> shiftedRows(const Rows<Img>& rows, int dx, int dy)
{
  Rows<Img> out(rows.size(), std::vector<Pixel<Img>>(rows[0].size(), Pixel<Img>{}));
  for (long y = 0; y < long(rows.size()); ++y)
    for (long x = 0; x < long(rows[0].size()); ++x)
    {
      const long sx = x - dx, sy = y - dy;
      if (sx >= 0 && sy >= 0 && sx < long(rows[0].size()) && sy < long(rows.size()))
        out[y][x] = rows[sy][sx];
    }
  return out;
}

TEST(Shift, MovesContentAndClearsWhatItUncovers)
{
  const Rows<Image16> rows = noiseRows<Image16>(7, 5, 8);
  const auto image = imageFromRows<Image16>(rows, 16);
  const std::pair<int, int> shifts[] = {{0, 0},  {1, -1}, {-3, 2}, {6, 4},       {7, 0},
                                        {-7, 0}, {0, 5},  {0, -9}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
  for (const auto& [dx, dy] : shifts)
  {
    const Owned result(shiftImage(image.get(), dx, dy));
    EXPECT_EQ(rowsOf<Image16>(result.get()), shiftedRows<Image16>(rows, dx, dy)) << dx << "," << dy;
  }
}

TEST(Shift, DiagonalShiftByHand)
{
  const auto image = imageFromRows<Image32>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  const Owned result(shiftImage(image.get(), 1, -1));
  EXPECT_EQ(rowsOf<Image32>(result.get()), (Rows<Image32>{{0, 4, 5}, {0, 7, 8}, {0, 0, 0}}));
}

TEST(Shift, ColourPixelsKeepTheirAlphaAndUncoveredOnesAreTransparent)
{
  const auto image = imageFromRows<ImageColor>({{Color(1, 2, 3, 4), Color(5, 6, 7, 8)}});
  const Owned result(shiftImage(image.get(), 1, 0));
  EXPECT_EQ(rowsOf<ImageColor>(result.get()), (Rows<ImageColor>{{Color(0, 0, 0, 0), Color(1, 2, 3, 4)}}));
}

TEST(ShiftDeath, NamesTheGreyClassesForUnknownImages)
{
  EXPECT_DEATH(shiftImage(nullptr, 1, 1),
               "Image8, Image16 or Image32 needed for img\nin function Kyb::IP::shiftImage\nin file shift");
}

} // namespace
} // namespace Kyb::IP::Test
