#include "KybConfigNum.h"

#include "kyb_unit.h"

#include "cfg_item_line.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>
#include <string>

using namespace Kyb;
using CfgTest::nextToken;
using CfgTest::savedLine;

namespace
{
// A locale that writes "1.234,5": numbers in the file must not follow it.
struct CommaPunct : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(CfgNum, TolerantLoadDropsWhatItCannotUse)
{
  struct Case
  {
    const char* line;
    int value;
    bool modified;
  };
  const Case cases[] = {
      {"8\n", 8, true},         {"40\n", 4, false}, {"0\n", 4, false},           {"letters\n", 4, false},
      {"32 words\n", 32, true}, {"1\n", 1, true},   {"99999999999\n", 4, false},
  };
  for (const Case& c : cases)
  {
    CfgInt item("Root/N", "", 1, 32, 4, 1, 0);
    std::istringstream in(std::string(c.line) + "Next = 1\n");
    EXPECT_TRUE(item.load(in, 2)) << c.line;
    EXPECT_EQ(item.getValue(), c.value) << c.line;
    EXPECT_EQ(item.getModified(), c.modified) << c.line;
    EXPECT_EQ(nextToken(in), "Next") << c.line;
  }
}

TEST(CfgNum, NumberOnALastLineWithoutLineEndIsKept)
{
  CfgInt item("N", "", 1, 32, 4, 1, 0);
  std::istringstream in("8");
  EXPECT_TRUE(item.load(in, 2));
  EXPECT_EQ(item.getValue(), 8);
}

TEST(CfgNum, TypesCompareInTheirOwnWay)
{
  CfgUInt uint("U", "", 0, 4294967295u, 7, 1, 0);
  std::istringstream minusOne("-1\n");
  EXPECT_TRUE(uint.load(minusOne, 2));
  EXPECT_EQ(uint.getValue(), 7u) << "a minus sign never wraps to a large unsigned number";

  CfgShort shortItem("S", "", -100, 100, 0, 1, 0);
  std::istringstream tooLarge("40000\n");
  EXPECT_TRUE(shortItem.load(tooLarge, 2));
  EXPECT_EQ(shortItem.getValue(), 0);

  const qint64 big = std::numeric_limits<qint64>::max();
  CfgInt64 int64("I", "", std::numeric_limits<qint64>::min(), big, -5, 1, 0);
  int64.setValue(big);
  EXPECT_EQ(savedLine(int64), "I = 9223372036854775807\n");
  std::istringstream in("-9223372036854775808\n");
  EXPECT_TRUE(int64.load(in, 2));
  EXPECT_EQ(int64.getValue(), std::numeric_limits<qint64>::min());
}

TEST(CfgNum, FloatingPointValuesHaveSixSignificantDigits)
{
  struct Case
  {
    double value;
    const char* text;
    double readBack;
  };
  const Case cases[] = {
      {0.123456789, "0.123457", 0.123457},   {1e6, "1e+06", 1e6}, {1e-7, "1e-07", 1e-7}, {-2.5, "-2.5", -2.5},
      {1234567.0, "1.23457e+06", 1234570.0},
  };
  for (const Case& c : cases)
  {
    CfgDbl item("Root/D", "", -1e9, 1e9, 0, 0.1, 1, 0);
    item.setValue(c.value);
    std::ostringstream out;
    out.imbue(std::locale(std::locale::classic(), new CommaPunct));
    ASSERT_TRUE(item.save(out));
    EXPECT_EQ(out.str(), std::string("D = ") + c.text + "\n");

    std::istringstream in(std::string(c.text) + "\n");
    item.reset();
    EXPECT_TRUE(item.load(in, 2));
    EXPECT_DOUBLE_EQ(item.getValue(), c.readBack);
  }

  CfgInt64 grouped("I", "", 0, 10000000, 1234567, 1, 0);
  std::ostringstream out;
  out.imbue(std::locale(std::locale::classic(), new CommaPunct));
  ASSERT_TRUE(grouped.save(out));
  EXPECT_EQ(out.str(), "I = 1234567\n");

  CfgFloat floatItem("F", "", 0, 1, 0.1f, 0.01f, 3, 0);
  EXPECT_EQ(savedLine(floatItem), "F = 0.1\n");
  EXPECT_EQ(floatItem.getDigits(), 3u);
  std::istringstream outOfFloat("1e+40\n");
  EXPECT_TRUE(floatItem.load(outOfFloat, 2));
  EXPECT_FLOAT_EQ(floatItem.getValue(), 0.1f);
}

TEST(CfgNum, CharIsOneTokenForEveryValue)
{
  struct Case
  {
    char value;
    const char* text;
  };
  const Case cases[] = {{'A', "A"}, {'\\', "\\"}, {' ', "\\_"}, {'\n', "\\n"}, {'\0', "\\x00"}, {char(-61), "\\xc3"}};
  for (const Case& c : cases)
  {
    CfgChar item("C", "", -128, 127, c.value, 1, 0);
    EXPECT_EQ(savedLine(item), std::string("C = ") + c.text + "\n");
  }

  for (int value = -128; value <= 127; ++value)
  {
    CfgChar item("C", "", -128, 127, static_cast<char>(value), 1, 0);
    std::string line = savedLine(item);
    CfgChar read("C", "", -128, 127, 'z' == value ? 'y' : 'z', 1, 0);
    std::istringstream in(line.substr(4) + "Next = 1\n");
    EXPECT_TRUE(read.load(in, 2));
    EXPECT_EQ(read.getValue(), static_cast<char>(value)) << line;
    EXPECT_EQ(nextToken(in), "Next") << line;
  }

  CfgChar item("C", "", 0, 100, 'a', 1, 0);
  std::istringstream twoBytes("ab\n");
  EXPECT_TRUE(item.load(twoBytes, 2));
  EXPECT_EQ(item.getValue(), 'a');
  EXPECT_FALSE(item.getModified());
}

TEST(CfgNum, AccessorsAndUnit)
{
  const CfgUnit item("L", "Length", uLength, -10, 10, 2.5, 0.5, 3, 1);
  EXPECT_EQ(item.getMin(), -10);
  EXPECT_EQ(item.getMax(), 10);
  EXPECT_EQ(item.getStep(), 0.5);
  EXPECT_EQ(item.getDigits(), 3u);
  const CfgUnit copy(item);
  EXPECT_EQ(&copy.getUnit(), &uLength);
  EXPECT_EQ(savedLine(copy), "L = 2.5\n");
}

TEST(CfgNum, ResetReturnsToTheDefault)
{
  CfgInt item("N", "", 0, 10, 3, 1, 0);
  item.setValue(7);
  item.setDefault(5);
  EXPECT_EQ(item.getValue(), 7);
  item.reset();
  EXPECT_EQ(item.getValue(), 5);
}

TEST(CfgNumDeathTest, RangeErrorsAreFatal)
{
  EXPECT_DEATH(CfgInt("N", "", 5, 5, 5, 1, 0), "Internal program error: Range error: Data value");
  EXPECT_DEATH(CfgInt("N", "", 10, 1, 5, 1, 0), "Kyb::CfgNum<int>::CfgNum");
  EXPECT_DEATH(CfgUInt("N", "", 1, 10, 0, 1, 0), "Kyb::CfgNum<unsigned int>::CfgNum");
  EXPECT_DEATH(CfgShort("N", "", -1, 10, 11, 1, 0), "Kyb::CfgNum<short>::CfgNum");

  CfgInt64 int64("N", "", 0, 10, 5, 1, 0);
  EXPECT_DEATH(int64.setValue(11), "Range error: Data value");
  EXPECT_DEATH(int64.setValue(-1), "Kyb::CfgNum<__int64>::setValue");
  EXPECT_DEATH(int64.setDefault(11), "Kyb::CfgNum<__int64>::setDefault");

  CfgDbl dbl("D", "", 0, 1, 0.5, 0.1, 2, 0);
  EXPECT_DEATH(dbl.setValue(1.0000001), "Kyb::CfgNum<double>::setValue");
  CfgFloat flt("F", "", 0, 1, 0.5f, 0.1f, 2, 0);
  EXPECT_DEATH(flt.setValue(-0.5f), "Kyb::CfgNum<float>::setValue");
  CfgChar chr("C", "", 'a', 'z', 'b', 1, 0);
  EXPECT_DEATH(chr.setValue('A'), "Kyb::CfgNum<char>::setValue.*\n.*KybConfigNum");
}
