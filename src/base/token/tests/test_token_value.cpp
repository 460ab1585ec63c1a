#include "token_value.h"

#include "kyb_unit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using Kyb::Value;

namespace
{
Value::FormattedText html(const char* text)
{
  Value::FormattedText formatted;
  formatted.setText(Value::FormattedText::FORMAT_HTML, QString::fromUtf8(text));
  return formatted;
}

// One value of every kind, each with a payload that differs from the default.
std::vector<Value> oneOfEachKind()
{
  std::vector<Value> values;
  values.push_back(Value());
  values.push_back(Value(QStringLiteral("text")));
  values.push_back(Value(-7));
  values.push_back(Value(2.5, &Kyb::uLength));
  values.push_back(Value::UNKNOWN);
  values.push_back(Value(Value::ImageId(42)));
  values.push_back(Value(true));
  values.push_back(Value(Value::TranslatedBool(true, QStringLiteral("selected"))));
  values.push_back(Value(Value::TranslatedString(QStringLiteral("v"), QStringLiteral("t"))));
  values.push_back(Value(html("<b>x</b>")));
  return values;
}
} // namespace

TEST(Value, ConstantsAndKinds)
{
  EXPECT_EQ(Value().getType(), Value::VALUE_INVALID);
  EXPECT_EQ(Value::INVALID.getType(), Value::VALUE_INVALID);
  EXPECT_EQ(Value::UNKNOWN.getType(), Value::VALUE_UNKNOWN);
  EXPECT_EQ(Value::INVALID, Value::INVALID);
  EXPECT_EQ(Value::UNKNOWN, Value::UNKNOWN);
  EXPECT_NE(Value::INVALID, Value::UNKNOWN);

  const std::vector<Value> values = oneOfEachKind();
  for (std::size_t kind = 0; kind < values.size(); ++kind)
    EXPECT_EQ(values[kind].getType(), static_cast<Value::Type_t>(kind));

  EXPECT_EQ(Value(3.0, nullptr).getUnit(), nullptr);
  EXPECT_EQ(Value(3.0, &Kyb::uTemp).getUnit(), &Kyb::uTemp);
  EXPECT_EQ(Value("gr\xc3\xbc\xc3\x9f").getString(), QString::fromUtf8("gr\u00fc\u00df"));
}

TEST(Value, UnsignedKeepsItsBits)
{
  const Value big(3000000000u);
  EXPECT_EQ(big.getType(), Value::VALUE_INT);
  EXPECT_EQ(big.getInt(), static_cast<int>(3000000000u));
  EXPECT_LT(big.getInt(), 0);
}

TEST(Value, KindConstructorGivesUsablePayloads)
{
  EXPECT_EQ(Value(Value::VALUE_STRING).getString(), QString());
  EXPECT_EQ(Value(Value::VALUE_IMAGE_ID).getImageId().getId(), 0);
  EXPECT_FALSE(Value(Value::VALUE_TRANSLATED_BOOL).getTranslatedBool().getValue());
  EXPECT_TRUE(Value(Value::VALUE_TRANSLATED_STRING).getTranslatedString().getTranslation().isEmpty());
  QString text = QStringLiteral("stale");
  EXPECT_FALSE(Value(Value::VALUE_FORMATTED_TEXT).getFormattedText().getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_TRUE(text.isEmpty());

  const Value copy = Value(Value::VALUE_STRING);
  EXPECT_EQ(copy, Value(QString()));
}

TEST(Value, EqualityComparesKindUnitAndPayload)
{
  const std::vector<Value> values = oneOfEachKind();
  const std::vector<Value> copies = oneOfEachKind();
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = 0; j < values.size(); ++j)
      EXPECT_EQ(values[i] == copies[j], i == j) << i << " " << j;

  EXPECT_NE(Value(2.0, &Kyb::uLength), Value(2.0, nullptr));
  EXPECT_NE(Value(2.0, &Kyb::uLength), Value(2.0, &Kyb::uFigure));
  EXPECT_EQ(Value(2.0, &Kyb::uLength), Value(2.0, &Kyb::uLength));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Value notANumber(nan, nullptr);
  EXPECT_NE(notANumber, notANumber);

  EXPECT_NE(Value(QStringLiteral("a")), Value(QStringLiteral("A")));
  EXPECT_NE(Value(Value::TranslatedBool(true, QStringLiteral("on"))),
            Value(Value::TranslatedBool(true, QStringLiteral("yes"))));
  EXPECT_NE(Value(html("a")), Value(Value::FormattedText()));
  EXPECT_NE(Value(Value::ImageId(1)), Value(1));
}

TEST(Value, MatchingPairsPlainAndTranslatedKinds)
{
  const Value yes(true);
  const Value selected(Value::TranslatedBool(true, QStringLiteral("selected")));
  EXPECT_TRUE(yes.matches(selected));
  EXPECT_TRUE(selected.matches(yes));
  EXPECT_FALSE(yes == selected);
  EXPECT_FALSE(Value(false).matches(selected));

  const Value abc(QStringLiteral("abc"));
  EXPECT_TRUE(abc.matches(Value(Value::TranslatedString(QStringLiteral("abc"), QStringLiteral("xyz")))));
  EXPECT_TRUE(Value(Value::TranslatedString(QStringLiteral("abc"), QStringLiteral("xyz"))).matches(abc));
  EXPECT_FALSE(abc.matches(Value(Value::TranslatedString(QStringLiteral("xyz"), QStringLiteral("abc")))));

  EXPECT_TRUE(Value(5).matches(Value(5)));
  EXPECT_FALSE(Value(1).matches(Value(true)));
}

TEST(Value, AssignmentCopiesDeeply)
{
  Value value(html("<i>a</i>"));
  const Value& self = value;
  value = self;
  EXPECT_EQ(value, Value(html("<i>a</i>")));

  {
    const Value text(QStringLiteral("abc"));
    value = text;
  }
  EXPECT_EQ(value.getType(), Value::VALUE_STRING);
  EXPECT_EQ(value.getString(), QStringLiteral("abc"));

  Value number(1.5, &Kyb::uTemp);
  number = Value(Value::TranslatedBool(false, QStringLiteral("off")));
  EXPECT_EQ(number.getTranslatedBool().getTranslation(), QStringLiteral("off"));
  number = Value(1.5, &Kyb::uTemp);
  EXPECT_EQ(number.getUnit(), &Kyb::uTemp);

  Value moved(std::move(number));
  EXPECT_EQ(moved, Value(1.5, &Kyb::uTemp));
  Value target(QStringLiteral("old"));
  target = std::move(moved);
  EXPECT_EQ(target.getDouble(), 1.5);
}

TEST(Value, FormattedTextHoldsOneTextPerFormat)
{
  Value::FormattedText formatted;
  QString text = QStringLiteral("stale");
  EXPECT_FALSE(formatted.getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_TRUE(text.isEmpty());

  formatted.setText(Value::FormattedText::FORMAT_HTML, QStringLiteral("a"));
  formatted.setText(Value::FormattedText::FORMAT_HTML, QStringLiteral("b"));
  EXPECT_TRUE(formatted.getText(Value::FormattedText::FORMAT_HTML, &text));
  EXPECT_EQ(text, QStringLiteral("b"));
  EXPECT_EQ(formatted, html("b"));
}

TEST(ValueDeathTest, WrongKindAccessIsAProgrammingError)
{
  const Value number(1);
  EXPECT_DEATH(number.getBool(), "Wrong value type, boolean expected\nin function Kyb::Value::getBool\nin file KybTokenValue");
  EXPECT_DEATH(number.getDouble(), "Wrong value type, double expected\nin function Kyb::Value::getDouble");
  EXPECT_DEATH(number.getUnit(), "Wrong value type, double expected\nin function Kyb::Value::getUnit");
  EXPECT_DEATH(number.getString(), "Wrong value type, string expected");
  EXPECT_DEATH(Value(true).getInt(), "Wrong value type, integer expected");
  EXPECT_DEATH(number.getImageId(), "Wrong value type, ImageId expected");
  EXPECT_DEATH(number.getTranslatedBool(), "Wrong value type, TranslatedBool expected");
  EXPECT_DEATH(number.getTranslatedString(), "Wrong value type, TranslatedString expected");
  EXPECT_DEATH(number.getFormattedText(), "Wrong value type, FormattedText expected");
}
