#include "kyb_color.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using Kyb::Color;

TEST(Color, ConstructionGreyAndFade)
{
  const Color white(255, 255, 255);
  EXPECT_EQ(white.a, 255);
  EXPECT_EQ(white.toGray8(), 255);
  EXPECT_EQ(Color(255, 0, 0).toGray8(), 75);
  EXPECT_EQ(Color(0, 0, 0, 0).toGray8(), 0);

  EXPECT_EQ(Color(0, 0, 0, 17).fadeColor(), Color(85, 85, 85, 17));
  EXPECT_EQ(Color(255, 255, 255, 3).fadeColor(), Color(170, 170, 170, 3));
  EXPECT_EQ(Color(10, 100, 200).fadeColor(), Color(88, 118, 151));

  EXPECT_NE(Color(1, 2, 3, 4), Color(1, 2, 3, 5));
  EXPECT_EQ(Color(1, 2, 3), Color(1, 2, 3, 255));
}

TEST(Color, OrderingIsLexicographicOverUnsignedBytes)
{
  const Kyb::ColorCmp before;
  EXPECT_TRUE(before(Color(0, 255, 255, 255), Color(1, 0, 0, 0)));
  EXPECT_FALSE(before(Color(1, 0, 0, 0), Color(0, 255, 255, 255)));
  EXPECT_TRUE(before(Color(0, 0, 0, 0), Color(0, 0, 0, 1)));
  EXPECT_TRUE(before(Color(5, 127, 0, 0), Color(5, 128, 0, 0)));
  EXPECT_FALSE(before(Color(7, 7, 7, 7), Color(7, 7, 7, 7)));

  std::map<Color, int, Kyb::ColorCmp> byColor;
  byColor[Color(2, 0, 0)] = 2;
  byColor[Color(1, 200, 0)] = 1;
  byColor[Color(2, 0, 0)] = 3;
  ASSERT_EQ(byColor.size(), 2u);
  EXPECT_EQ(byColor.begin()->second, 1);
}

TEST(Color, TextFormRoundTrip)
{
  std::ostringstream out;
  out << Color(10, 20, 30, 255);
  EXPECT_EQ(out.str(), "10 20 30 255");

  Color read(0, 0, 0, 0);
  std::istringstream in(out.str()); // no separator after the last number
  in >> read;
  EXPECT_EQ(read, Color(10, 20, 30, 255));

  std::istringstream two("1 2 3 4\n256 257 -1 0");
  two >> read;
  EXPECT_EQ(read, Color(1, 2, 3, 4));
  two >> read;
  EXPECT_EQ(read, Color(0, 1, 255, 0)); // low eight bits
}

TEST(Color, IncompleteTextLeavesTheColourUnchanged)
{
  for (const char* text : {"10 20 30", "10 20 x 40", ""})
  {
    Color color(9, 8, 7, 6);
    std::istringstream in(text);
    in >> color;
    EXPECT_EQ(color, Color(9, 8, 7, 6)) << text;
    EXPECT_TRUE(in.fail()) << text;
  }
}
