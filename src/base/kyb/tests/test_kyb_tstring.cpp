#include "kyb_tstring.h"

#include <QString>
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdint>
#include <stdexcept>

using Kyb::TString;

TEST(TString, ModifiersReturnTheTStringItself)
{
  TString s("ab");
  TString& r = s.append("cd").insert(0, 2, '-').replace(0, 1, "+").erase(1, 1).assign(s + "!");
  EXPECT_EQ(&r, &s);
  EXPECT_EQ(s, "+abcd!");
  s.replace(s.begin(), s.begin() + 1, 3, 'x');
  EXPECT_EQ(s, "xxxabcd!");
  const char* other = "12";
  s.replace(s.begin(), s.begin() + 3, other, other + 2);
  EXPECT_EQ(s, "12abcd!");
  EXPECT_THROW(s.insert(100, "x"), std::out_of_range);
  EXPECT_THROW(s.erase(100), std::out_of_range);
}

TEST(TString, Substrings)
{
  const TString s("abc");
  EXPECT_EQ(s.right(10), "abc");
  EXPECT_EQ(s.right(2), "bc");
  EXPECT_EQ(s.left(0), "");
  EXPECT_EQ(s.left(10), "abc");
  EXPECT_EQ(s.mid(1, 1), "b");
  EXPECT_EQ(s.mid(3, 1), "");
  EXPECT_THROW(s.mid(4, 1), std::out_of_range);
  EXPECT_THROW(s.substr(4, 1), std::out_of_range);
}

TEST(TString, Justification)
{
  const TString s("abc");
  EXPECT_EQ(s.leftJustified(5, '.'), "abc..");
  EXPECT_EQ(s.rightJustified(5, '.'), "..abc");
  EXPECT_EQ(s.leftJustified(2, '.'), "abc");
  EXPECT_EQ(s.rightJustified(2, '.'), "abc");
  EXPECT_EQ(s.leftJustified(2, '.', true), "ab");
  EXPECT_EQ(s.rightJustified(2, '.', true), "ab");
}

TEST(TString, ArgReplacesFirstOccurrenceOfLowestMarker)
{
  struct Case
  {
    const char* templ;
    int fieldWidth;
    const char* expected;
  };
  const Case cases[] = {
      {"%1 and %1", 0, "ab and %1"},
      {"%2 %1", 0, "%2 ab"},
      {"%1", 5, "   ab"},
      {"%1", -5, "ab   "},
      {"%1", 1, "ab"},
      {"%10", 0, "ab0"},
      {"no marker", 0, "no marker"},
      {"ends in %", 0, "ends in %"},
      {"", 0, ""},
      {"%%1%0", 0, "%%1ab"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TString(c.templ).arg("ab", c.fieldWidth), c.expected) << c.templ;

  EXPECT_EQ(TString("%1").arg("ab", 5, '*'), "***ab");
  EXPECT_EQ(TString("%1").arg("ab", -5, '*'), "ab***");
  EXPECT_EQ(TString("%1-%2").arg("x").arg("y"), "x-y");
}

TEST(TString, MultiArgFillsEveryOccurrence)
{
  EXPECT_EQ(TString("%1 and %1").arg("x", "y"), "x and x");
  EXPECT_EQ(TString("%2 %1 %2").arg("a", "b"), "b a b");
  EXPECT_EQ(TString("%3%5%7").arg("a", "b"), "ab%7");
  EXPECT_EQ(TString("%1%2%3%4").arg("a", "b", "c", "d"), "abcd");
  EXPECT_EQ(TString("%1 %2 %3").arg("%2", "b", "c"), "%2 b c");
  EXPECT_EQ(TString("").arg("a", "b"), "");
}

TEST(TString, ArgOfNumbersAndCharacters)
{
  EXPECT_EQ(TString("[%1]").arg(255, 4, 16), "[  ff]");
  EXPECT_EQ(TString("[%1]").arg(-3LL), "[-3]");
  EXPECT_EQ(TString("[%1]").arg(std::size_t(7)), "[7]");
  EXPECT_EQ(TString("[%1]").arg(std::int64_t(-7)), "[-7]");
  EXPECT_EQ(TString("[%1]").arg(static_cast<unsigned short>(65535)), "[65535]");
  EXPECT_EQ(TString("[%1]").arg(1.5, 6, 'f', 2), "[  1.50]");
  EXPECT_EQ(TString("[%1]").arg('c', -2), "[c ]");
}

TEST(TString, IntegerFormatting)
{
  EXPECT_EQ(TString::number(-255, 16), "-ff");
  EXPECT_EQ(TString::number(0, 2), "0");
  EXPECT_EQ(TString::number(10, 37), "10");
  EXPECT_EQ(TString::number(10, 1), "10");
  EXPECT_EQ(TString::number(35, 36), "z");
  EXPECT_EQ(TString::number(LLONG_MIN), "-9223372036854775808");
  EXPECT_EQ(TString::number(LLONG_MIN, 16), "-8000000000000000");
  EXPECT_EQ(TString::number(LLONG_MIN, 2), "-1" + std::string(63, '0'));
  EXPECT_EQ(TString::number(ULLONG_MAX), "18446744073709551615");
  EXPECT_EQ(TString::number(std::size_t(42)), "42");
  EXPECT_EQ(TString().setNum(static_cast<short>(-5)), "-5");
  EXPECT_EQ(TString("old").setNum(static_cast<unsigned short>(5), 2), "101");
}

TEST(TString, FloatFormatting)
{
  struct Case
  {
    double x;
    char format;
    int precision;
    std::string expected;
  };
  const Case cases[] = {
      {150000.0, 'e', 1, "1.5e+05"},     {1.0, 'x', 2, "1.00"},
      {1.5e-5, 'e', -1, "1.500000e-05"}, {1e10, 'g', 6, "1e+10"},
      {1e100, 'g', 6, "1e+100"},         {1e10, 'G', 6, "1E+10"},
      {0.5, 'E', 2, "5.00E-01"},         {2.0 / 3.0, 'f', 3, "0.667"},
      {-0.125, 'g', 2, "-0.12"},         {1.0, 'f', 200, "1." + std::string(99, '0')},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TString::number(c.x, c.format, c.precision), c.expected) << c.x << ' ' << c.format;
  EXPECT_EQ(TString().setNum(1.5f, 'f', 1), "1.5");
  EXPECT_EQ(TString::number(-1.7976931348623157e308, 'f', 99).size(), 1u + 309 + 1 + 99);
}

TEST(TString, NumberTextsIgnoreTheProcessLocale)
{
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "no German locale installed";
  bool ok = false;
  const double parsed = TString("1.5").toDouble(&ok);
  const TString formatted = TString::number(1.5, 'f', 1);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_TRUE(ok);
  EXPECT_EQ(parsed, 1.5);
  EXPECT_EQ(formatted, "1.5");
}

TEST(TString, IntegerParsing)
{
  struct Case
  {
    const char* text;
    int base;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {" 42 ", 10, true, 42},
      {"\t\n42\r\v\f", 10, true, 42},
      {"42x", 10, false, 0},
      {"", 10, false, 0},
      {"   ", 10, false, 0},
      {"+", 10, false, 0},
      {"-17", 10, true, -17},
      {"+17", 10, true, 17},
      {"--1", 10, false, 0},
      {"4 2", 10, false, 0},
      {"1:", 10, false, 0},
      {"12", 2, false, 0},
      {"101", 2, true, 5},
      {"fF", 16, true, 255},
      {"Zz", 36, true, 35 * 36 + 35},
      {"g", 16, false, 0},
      {"a", 10, false, 0},
      {"11", 99, true, 11},
      {"2147483647", 10, true, INT_MAX},
      {"-2147483648", 10, true, INT_MIN},
      {"2147483648", 10, false, 0},
      {"-2147483649", 10, false, 0},
  };
  for (const Case& c : cases)
  {
    bool ok = !c.ok;
    EXPECT_EQ(TString(c.text).toInt(&ok, c.base), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
  }
}

TEST(TString, IntegerParsingWithPosition)
{
  bool ok = false;
  unsigned int pos = 99;
  EXPECT_EQ(TString("42x").toInt(&ok, 10, &pos), 42);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pos, 2u);

  EXPECT_EQ(TString("  -7 rest").toInt(&ok, 10, &pos), -7);
  EXPECT_EQ(pos, 4u);

  pos = 99;
  EXPECT_EQ(TString("x").toInt(&ok, 10, &pos), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(pos, 99u);

  // Out of range for the type: pos still tells where the number ended.
  EXPECT_EQ(TString("70000;").toShort(&ok, 10, &pos), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(pos, 5u);

  EXPECT_EQ(TString("7").toInt(nullptr, 10, nullptr), 7);
}

TEST(TString, SixtyFourBitLimitsAndNarrowTypes)
{
  bool ok = false;
  EXPECT_EQ(TString("-9223372036854775808").toInt64(&ok), LLONG_MIN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("9223372036854775807").toInt64(&ok), LLONG_MAX);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("9223372036854775808").toInt64(&ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TString("-8000000000000000").toInt64(&ok, 16), LLONG_MIN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("18446744073709551615").toUInt64(&ok), ULLONG_MAX);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("18446744073709551616").toUInt64(&ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TString("-1").toUInt64(&ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TString("+1").toUInt(&ok), 1u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("4294967295").toUInt(&ok), UINT_MAX);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("4294967296").toUInt(&ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TString("-32768").toShort(&ok), SHRT_MIN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("32768").toShort(&ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(TString("65535").toUShort(&ok), USHRT_MAX);
  EXPECT_TRUE(ok);
  EXPECT_EQ(TString("65536").toUShort(&ok), 0);
  EXPECT_FALSE(ok);
}

TEST(TString, FloatParsing)
{
  struct Case
  {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"", true, 0.0},      {" \t ", true, 0.0},   {"1.5", true, 1.5},    {"1.5 ", true, 1.5},
      {"1.5\t", true, 1.5}, {"1.5\n", false, 0.0}, {"\n 2.5", true, 2.5}, {"-1e-3", true, -1e-3},
      {"1,5", false, 0.0},  {"x", false, 0.0},     {"\n", false, 0.0},    {"1.5x", false, 0.0},
  };
  for (const Case& c : cases)
  {
    bool ok = !c.ok;
    EXPECT_EQ(TString(c.text).toDouble(&ok), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
  }

  bool ok = false;
  EXPECT_EQ(TString(std::string("1.5\0", 4)).toDouble(&ok), 0.0);
  EXPECT_FALSE(ok);

  unsigned int pos = 99;
  EXPECT_EQ(TString("  2.25abc").toDouble(&ok, &pos), 2.25);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pos, 6u);
  pos = 99;
  EXPECT_EQ(TString("").toDouble(&ok, &pos), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(pos, 99u);

  EXPECT_EQ(TString("0.1").toFloat(&ok), 0.1f);
  EXPECT_TRUE(ok);
}

TEST(QStringNumbers, UnicodeDigitsAndWhiteSpace)
{
  bool ok = false;
  EXPECT_EQ(Kyb::qstringToInt(QString::fromUtf8("\u0661\u0662"), &ok), 12);
  EXPECT_TRUE(ok);
  // Ideographic space around, non-breaking space behind.
  EXPECT_EQ(Kyb::qstringToInt(QString::fromUtf8("\u3000-7\u00a0"), &ok), -7);
  EXPECT_TRUE(ok);
  // Superscript two is a digit in Unicode but not a decimal digit.
  EXPECT_EQ(Kyb::qstringToInt(QString::fromUtf8("1\u00b2"), &ok), 0);
  EXPECT_FALSE(ok);
  // Mathematical bold digit one lies outside the BMP: two code units.
  int pos = -1;
  EXPECT_EQ(Kyb::qstringToInt(QString::fromUtf8("\U0001D7CF5x"), &ok, 10, &pos), 15);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(Kyb::qstringToUInt64(QStringLiteral("-1"), &ok), 0u);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Kyb::qstringToShort(QStringLiteral("ff"), &ok, 16), 255);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Kyb::qstringToUShort(QStringLiteral("65536"), &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Kyb::qstringToInt64(QStringLiteral("-9223372036854775808"), &ok), LLONG_MIN);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Kyb::qstringToUInt(QStringLiteral(""), &ok), 0u);
  EXPECT_FALSE(ok);
}

TEST(QStringNumbers, Doubles)
{
  bool ok = false;
  int pos = -1;
  EXPECT_EQ(Kyb::qstringToDouble(QStringLiteral(" 3.5e1 "), &ok), 35.0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Kyb::qstringToDouble(QStringLiteral("3.5\n"), &ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Kyb::qstringToDouble(QString::fromUtf8("2.5\u00e4"), &ok, &pos), 2.5);
  EXPECT_TRUE(ok);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(Kyb::qstringToFloat(QStringLiteral("0.25"), &ok), 0.25f);
  EXPECT_TRUE(ok);
}

TEST(QStringSearch, CharacterSets)
{
  const QString s = QStringLiteral("a,b,c");
  const QString comma = QStringLiteral(",");
  EXPECT_EQ(Kyb::findLastOf(s, comma, 100), 3);
  EXPECT_EQ(Kyb::findLastOf(s, comma, -1), 3);
  EXPECT_EQ(Kyb::findLastOf(s, comma, 2), 1);
  EXPECT_EQ(Kyb::findLastOf(s, comma, 0), -1);
  EXPECT_EQ(Kyb::findFirstOf(s, comma, 0), 1);
  EXPECT_EQ(Kyb::findFirstOf(s, comma, 2), 3);
  EXPECT_EQ(Kyb::findFirstOf(s, comma, 4), -1);
  EXPECT_EQ(Kyb::findFirstOf(s, comma, -5), 1);
  EXPECT_EQ(Kyb::findFirstOf(s, QString(), 0), -1);
  EXPECT_EQ(Kyb::findFirstNotOf(QStringLiteral("   x"), QStringLiteral(" "), 0), 3);
  EXPECT_EQ(Kyb::findFirstNotOf(QStringLiteral("   "), QStringLiteral(" "), 0), -1);
  EXPECT_EQ(Kyb::findLastNotOf(QStringLiteral("x  "), QStringLiteral(" "), -1), 0);
  EXPECT_EQ(Kyb::findLastNotOf(QStringLiteral("   "), QStringLiteral(" "), -1), -1);
  EXPECT_EQ(Kyb::findFirstOf(QStringLiteral("aA"), QStringLiteral("A"), 0), 1);
  EXPECT_EQ(Kyb::findLastOf(QString(), comma, -1), -1);
}
