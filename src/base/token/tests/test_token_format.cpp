#include "token_format.h"

#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <limits>

using Kyb::TokenFormat;
using Kyb::Unit;
using Kyb::Value;

namespace
{
struct ParseCase
{
  const char* text;
  bool valid;
  bool sign;
  int width;
  int precision;
  const char* unit;
  int pdp;
};

using Options = std::map<QString, QString>;

QString q(const char* utf8)
{
  return QString::fromUtf8(utf8);
}

// The unit objects are process-wide: leave them and the default decimals as found.
class ValueFormat : public testing::Test
{
protected:
  void SetUp() override { Value::initializeStatics(); }
  void TearDown() override
  {
    Kyb::uLength.setDefault(Unit::MM);
    TokenFormat::setDefaultPrecision(&Kyb::uLength, 0);
  }

  static QString show(const Value& value, const char* format, Value::ConversionResult* result = nullptr)
  {
    return value.toString(q(format), result);
  }
};
} // namespace

TEST(TokenFormat, ParsesTheTextForm)
{
  const ParseCase cases[] = {
      {"", true, false, -1, -1, "", 0},
      {"+8.3[mm]", true, true, 8, 3, "mm", 0},
      {"-5", true, true, 5, -1, "", 0},
      {".2", true, false, -1, 2, "", 0},
      {"12x.3", true, false, 12, -1, "", 0}, // stops quietly at x
      {"150.120", true, false, 100, 100, "", 0},
      {"1000", true, false, 100, -1, "", 0},
      {"3[\u00b5m]rest", true, false, 3, -1, "\u00b5m", 0},
      {"<pdp=70>", true, false, -1, -1, "", 50},
      {"<pdp=-70>", true, false, -1, -1, "", -50},
      {"<pdp=x>", true, false, -1, -1, "", 0},
      {".4<pdp= -2 >", true, false, -1, 4, "", -2},
      {"8.", false, false, 8, -1, "", 0},
      {"8.x", false, false, 8, -1, "", 0},
      {"[mm", false, false, -1, -1, "", 0},
      {"99999999999", false, false, -1, -1, "", 0},
      {"\u00b2", false, false, -1, -1, "", 0}, // a number character but no decimal digit
  };
  for (const ParseCase& c : cases)
  {
    const TokenFormat format(q(c.text));
    EXPECT_EQ(format.isValid(), c.valid) << c.text;
    EXPECT_EQ(format.getSign(), c.sign) << c.text;
    EXPECT_EQ(format.getWidth(), c.width) << c.text;
    EXPECT_EQ(format.getPrecision(), c.precision) << c.text;
    EXPECT_EQ(format.getUnit(), q(c.unit)) << c.text;
    EXPECT_EQ(format.getPdp(), c.pdp) << c.text;
  }
  EXPECT_FALSE(TokenFormat().isValid());
}

TEST(TokenFormat, ParsesOptions)
{
  const std::pair<const char*, Options> cases[] = {
      {"<vv=\"a,b\">", {{q("vv"), q("a,b")}}},
      {"<a=1,b=2", {{q("a"), q("1")}}},
      {"< e ,,x = \" 1 \" ,x=2>[m]", {{q("e"), QString()}, {q("x"), q("2")}}},
      {"<iv=\">\">", {{q("iv"), q(">")}}},
      {"<pdp=2,E>", {{q("E"), QString()}}},
  };
  for (const auto& [text, options] : cases)
    EXPECT_EQ(TokenFormat(q(text)).getOptions(), options) << text;

  const TokenFormat withUnit(q("< e ,,x = \" 1 \" ,x=2>[m]"));
  EXPECT_EQ(withUnit.getUnit(), q("m"));
  EXPECT_TRUE(withUnit.isValid());
}

TEST(TokenFormat, WritesTheTextForm)
{
  const std::pair<const char*, const char*> cases[] = {
      {"+8.3<pdp=1>[mm]", "+8.4[mm]"},
      {".0<pdp=1>", ".0<pdp=+1>"},
      {"<pdp=-3>", "<pdp=-3>"},
      {".2<pdp=-5>", ".0"},
      {"<e,x=1>", "<e,x=\"1\">"},
      {"<x=1,pdp=2,E>", "<E,x=\"1\",pdp=+2>"},
      {"-0.1[in]", "+.1[in]"},
      {"", ""},
      {"8.x", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(TokenFormat(q(text)).toString(), q(expected)) << text;

  TokenFormat folded(q("+8.3<pdp=1>[mm]"));
  folded.toString();
  EXPECT_EQ(folded.getPrecision(), 4);
  EXPECT_EQ(folded.getPdp(), 0);

  // Setters neither clamp nor make a format valid.
  TokenFormat built;
  built.setWidth(500);
  EXPECT_EQ(built.getWidth(), 500);
  EXPECT_EQ(built.toString(), QString());
}

TEST(TokenFormat, UnitPrecision)
{
  TokenFormat format(q(""));
  EXPECT_EQ(format.getUnitPrecision(nullptr), -1);
  EXPECT_EQ(format.getUnitPrecision(&Kyb::uArea), 0);
  TokenFormat::setDefaultPrecision(&Kyb::uArea, 3);
  EXPECT_EQ(TokenFormat::getDefaultPrecision(&Kyb::uArea), 3);
  EXPECT_EQ(format.getUnitPrecision(&Kyb::uArea), 3);
  EXPECT_EQ(TokenFormat(q("<pdp=-5>")).getUnitPrecision(&Kyb::uArea), 0);
  EXPECT_EQ(TokenFormat(q(".1<pdp=2>")).getUnitPrecision(nullptr), 3);
  TokenFormat::setDefaultPrecision(&Kyb::uArea, -1);
  EXPECT_EQ(format.getUnitPrecision(&Kyb::uArea), -1);
  TokenFormat::setDefaultPrecision(&Kyb::uArea, 0);
}

TEST_F(ValueFormat, StatusTextsAndCodes)
{
  Value::ConversionResult result{Value::CONVERSION_WRONG_UNIT, true};
  EXPECT_EQ(show(Value::INVALID, "<iv=->", &result), q("-"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_INVALID_VALUE, true));
  EXPECT_EQ(show(Value::INVALID, "", &result), q("???"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_INVALID_VALUE, false));

  EXPECT_EQ(show(Value::UNKNOWN, "", &result), Kyb::translate("KybToken_err", "unknown token"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_UNKNOWN_TOKEN, false));
  EXPECT_EQ(Value::UNKNOWN.toString(TokenFormat(), &result), q("unknown token"));
  EXPECT_EQ(show(Value::UNKNOWN, "8.x<ut=n/a>", &result), q("unknown token")); // options after the fault are lost
  EXPECT_EQ(show(Value::UNKNOWN, "<ut=n/a>", &result), q("n/a"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_UNKNOWN_TOKEN, true));

  Value::FormattedText formatted;
  formatted.setText(Value::FormattedText::FORMAT_HTML, q("<b>x</b>"));
  EXPECT_EQ(show(Value(formatted), "", &result), q("???"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_OK, false));
  EXPECT_EQ(show(Value(5), ".2"), q("5.00")); // no result pair asked for
}

TEST_F(ValueFormat, Integers)
{
  const std::tuple<int, const char*, const char*> cases[] = {
      {5, ".2", "5.00"},     {5, "+6", "    +5"}, {-5, "+6", "    -5"}, {5, "4", "   5"}, {0, "+", "+0"},
      {42, "<vv=ok>", "ok"}, {-3, "", "-3"},      {7, "+.1", "+7.0"},   {5, "[mm]", "5"}, {1234567, "", "1234567"},
  };
  for (const auto& [number, format, text] : cases)
    EXPECT_EQ(show(Value(number), format), q(text)) << format;
  EXPECT_EQ(show(Value(Value::ImageId(12)), "+4"), q(" +12"));

  Value::ConversionResult result;
  EXPECT_EQ(Value(5).toString(TokenFormat(), &result), q("wrong format"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_WRONG_FORMAT, false));
  EXPECT_EQ(show(Value(Value::ImageId(1)), "8.", &result), q("wrong format"));
  EXPECT_EQ(result.first, Value::CONVERSION_WRONG_FORMAT);
}

TEST_F(ValueFormat, Doubles)
{
  EXPECT_EQ(show(Value(3.14159, nullptr), ""), q("3.141590"));
  EXPECT_EQ(show(Value(12.5, nullptr), ".2<e>"), q("1.25e+01"));
  EXPECT_EQ(show(Value(12.5, nullptr), ".2<E>"), q("1.25E+01"));
  EXPECT_EQ(show(Value(12.5, nullptr), ".2<E,e>"), q("1.25e+01"));
  EXPECT_EQ(show(Value(-0.5, nullptr), "+7.3"), q(" -0.500"));
  EXPECT_EQ(show(Value(0.5, nullptr), "+7.3"), q(" +0.500"));
  EXPECT_EQ(show(Value(1234567.0, nullptr), ".1"), q("1234567.0")); // no digit grouping
  EXPECT_EQ(show(Value(std::numeric_limits<double>::quiet_NaN(), nullptr), "+.1"), q("nan"));

  // With a unit: its current default, or the unit the format names.
  const Value length(25.4, &Kyb::uLength);
  EXPECT_EQ(show(length, ""), q("25"));
  EXPECT_EQ(show(length, ".3[in]"), q("1.000"));
  EXPECT_EQ(show(length, "+8.1[\u00b5m]"), q("+25400.0"));
  Kyb::uLength.setDefault(Unit::INCH);
  EXPECT_EQ(show(length, ".2"), q("1.00"));
  TokenFormat::setDefaultPrecision(&Kyb::uLength, 4);
  EXPECT_EQ(show(length, ""), q("1.0000"));
  EXPECT_EQ(show(length, "<pdp=-1>"), q("1.000"));
  // The decimals are those of the value's kind, whatever unit is named.
  EXPECT_EQ(show(length, "[mm]"), q("25.4000"));

  EXPECT_EQ(show(Value(20.0, &Kyb::uTemp), ".1[\u00b0F]"), q("68.0"));
  EXPECT_EQ(show(Value(20.0, &Kyb::uTemp), ".1[\u00b0F]<vv=x>"), q("68.0")); // options must come first
  EXPECT_EQ(show(Value(20.0, &Kyb::uTemp), "<vv=x>[\u00b0F]"), q("x"));
}

TEST_F(ValueFormat, WrongUnit)
{
  Value::ConversionResult result;
  EXPECT_EQ(show(Value(1.0, &Kyb::uLength), "[K]", &result), q("wrong unit"));
  EXPECT_EQ(result, Value::ConversionResult(Value::CONVERSION_WRONG_UNIT, false));
  EXPECT_EQ(show(Value(1.0, nullptr), "[mm]", &result), q("wrong unit"));
  EXPECT_EQ(result.first, Value::CONVERSION_WRONG_UNIT);
  // The unit is checked before the valid-value text replaces the number.
  EXPECT_EQ(show(Value(1.0, nullptr), "<vv=ok>[mm]", &result), q("wrong unit"));
  EXPECT_EQ(show(Value(1.0, &Kyb::uLength), "<vv=ok>[mm]", &result), q("ok"));
  EXPECT_EQ(result.first, Value::CONVERSION_OK);
}

TEST_F(ValueFormat, TextsAndFlags)
{
  const Value ab(q("ab"));
  EXPECT_EQ(show(ab, "5"), q("ab   "));
  EXPECT_EQ(show(ab, ".5"), q("   ab"));
  EXPECT_EQ(show(ab, "5.5"), q("ab"));
  EXPECT_EQ(show(ab, "1"), q("ab"));
  EXPECT_EQ(show(ab, "<vv=*>"), q("*"));
  EXPECT_EQ(show(ab, "8."), q("ab      ")); // an invalid format still lays out texts
  EXPECT_EQ(ab.toString(TokenFormat()), q("ab"));

  EXPECT_EQ(show(Value(true), "+9.3<vv=x>"), q("True"));
  EXPECT_EQ(show(Value(false), ""), q("False"));
  EXPECT_EQ(show(Value(Value::TranslatedBool(true, q("selected"))), "10"), q("selected  "));
  EXPECT_EQ(show(Value(Value::TranslatedString(q("v"), q("shown"))), ""), q("shown"));
}
