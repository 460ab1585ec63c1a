#include "image_rows.h"
#include "kyb_ip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

// Rows drawn with '#' for the value given and '.' for 0.
template <class Img>
Rows<Img> drawn(const std::vector<std::string>& lines, Pixel<Img> value)
{
  Rows<Img> rows;
  for (const std::string& line : lines)
  {
    rows.emplace_back();
    for (char c : line)
      rows.back().push_back(c == '#' ? value : Pixel<Img>(0));
  }
  return rows;
}

template <class Img>
Rows<Img> thinned(const Rows<Img>& rows, unsigned bpp = 0)
{
  const auto image = imageFromRows<Img>(rows, bpp);
  const Owned result(thinning(image.get()));
  return rowsOf<Img>(result.get());
}

TEST(Thinning, ShapesShrinkToTheirExpectedLines)
{
  struct Case
  {
    const char* what;
    std::vector<std::string> before, after;
  };
  const Case cases[] = {
      {"3x3 square keeps its middle row",
       {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."},
       {".......", ".......", ".......", "..###..", ".......", ".......", "......."}},
      {"2x2 square keeps its lower pixels",
       {"......", "......", "..##..", "..##..", "......", "......"},
       {"......", "......", "......", "..##..", "......", "......"}},
      {"single pixel stays",
       {".....", ".....", "..#..", ".....", "....."},
       {".....", ".....", "..#..", ".....", "....."}},
      {"border is cleared, the rows and columns next to it are protected",
       {"#####", "#####", "#####", "#####", "#####"},
       {".....", ".###.", ".###.", ".###.", "....."}},
      {"wide block keeps row 4 without its ends",
       {".............", ".............", "..#########..", "..#########..", "..#########..", "..#########..",
        "..#########..", ".............", "............."},
       {".............", ".............", ".............", ".............", "...#######...", ".............",
        ".............", ".............", "............."}},
      {"thin images become empty", {"####", "####"}, {"....", "...."}},
      {"single column becomes empty", {"#", "#", "#"}, {".", ".", "."}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thinned<Image8>(drawn<Image8>(c.before, 255)), drawn<Image8>(c.after, 255)) << c.what;
}

// Cycles of four passes, each from one whole buffer into the other, as long
// as a cycle removes something.
Rows<Image8> literalThinning(Rows<Image8> r)
{
  const int h = int(r.size()), w = int(r[0].size());
  const int dxs[8] = {1, 1, 0, -1, -1, -1, 0, 1}, dys[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  const int masks[4][4] = {
      {0xCE, 0xC0, 0x57, 0x50}, {0xEC, 0x0C, 0x75, 0x05}, {0x3B, 0x03, 0x5D, 0x41}, {0xB3, 0x30, 0xD5, 0x14}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (y == 0 || x == 0 || y == h - 1 || x == w - 1)
        r[y][x] = 0;
  Rows<Image8> t = r;
  for (bool changed = true; changed;)
  {
    changed = false;
    for (int d = 0; d < 4; ++d)
    {
      for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
        {
          int code = 0;
          for (int i = 0; i < 8; ++i)
            code |= (r[y + dys[i]][x + dxs[i]] == 255) << i;
          const bool kept =
              (d == 0 && y == 1) || (d == 1 && y == h - 2) || (d == 2 && x == 1) || (d == 3 && x == w - 2);
          const bool match = (code & masks[d][0]) == masks[d][1] || (code & masks[d][2]) == masks[d][3];
          t[y][x] = r[y][x] == 0 ? 0 : (!kept && match) ? 0 : 255;
          changed |= r[y][x] != 0 && !kept && match;
        }
      std::swap(r, t);
    }
  }
  return r;
}

TEST(Thinning, ThickRandomShapesThinAsWithWholePasses)
{
  std::mt19937 random(17);
  for (unsigned round = 0; round < 12; ++round)
  {
    // Overlapping filled discs and boxes, some pixels of other values.
    Rows<Image8> rows(48, std::vector<std::uint8_t>(57, 0));
    std::uniform_int_distribution<int> position(0, 56), radius(3, 14);
    for (unsigned shape = 0; shape < 4; ++shape)
    {
      const int cx = position(random), cy = position(random) % 48, r = radius(random);
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 57; ++x)
        {
          const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
          const bool box = std::abs(x - cx) <= r && std::abs(y - cy) <= r / 2;
          if (shape % 2 ? box : disc)
            rows[y][x] = (x * y) % 23 == 0 ? 17 : 255;
        }
    }
    EXPECT_EQ(thinned<Image8>(rows), literalThinning(rows)) << "round " << round;
  }
}

TEST(Thinning, ForegroundIsTheLargestGreyValueOfTheBitDepth)
{
  const std::vector<std::string> square = {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."};
  const std::vector<std::string> line = {".......", ".......", ".......", "..###..", ".......", ".......", "......."};
  EXPECT_EQ(thinned<Image16>(drawn<Image16>(square, 4095), 12), drawn<Image16>(line, 4095));
  EXPECT_EQ(thinned<Image32>(drawn<Image32>(square, 0xFFFFFFFFu), 32), drawn<Image32>(line, 0xFFFFFFFFu));
}

TEST(Thinning, OtherNonZeroValuesAreCandidatesButNoNeighbours)
{
  // A lone 100 has no foreground neighbour and becomes the foreground value.
  Rows<Image8> rows = drawn<Image8>({".....", ".....", "..#..", ".....", "....."}, 100);
  EXPECT_EQ(thinned<Image8>(rows), drawn<Image8>({".....", ".....", "..#..", ".....", "....."}, 255));
}

TEST(Thinning, EmptyImageStaysEmpty)
{
  const auto image = std::make_unique<Image8>(0, 5, QString());
  const Owned result(thinning(image.get()));
  EXPECT_EQ(result->getWidth(), 0u);
  EXPECT_EQ(result->getHeight(), 5u);
}

TEST(ThinningDeath, RejectsColourImages)
{
  const auto color = filledImage<ImageColor>(3, 3, Color(1, 2, 3));
  EXPECT_DEATH(thinning(color.get()),
               "Internal program error: Image8, Image16 or Image32 needed for img\nin function Kyb::IP::thinning");
}

} // namespace
} // namespace Kyb::IP::Test
