#include "token_tools.h"

#include "kyb_unit.h"
#include "test_token_support.h"
#include "token_identifier.h"
#include "token_value.h"

#include <gtest/gtest.h>

using Kyb::TokenInfo;
using Kyb::TokenRefactorTools;
using Kyb::TokenTools;
using Kyb::Value;

TEST(TokenTools, TypesAndUnits)
{
  const std::pair<TokenInfo::Type_t, const Kyb::Unit*> roundTrips[] = {
      {TokenInfo::TYPE_LENGTH, &Kyb::uLength},
      {TokenInfo::TYPE_TIME, &Kyb::uTime},
      {TokenInfo::TYPE_TEMPERATURE, &Kyb::uTemp},
      {TokenInfo::TYPE_ANGLE, &Kyb::uAngle},
      {TokenInfo::TYPE_PRESSURE, &Kyb::uPress},
      {TokenInfo::TYPE_VELOCITY, &Kyb::uVelocity},
      {TokenInfo::TYPE_STRAIN_VELOCITY, &Kyb::uStrainVelocity},
      {TokenInfo::TYPE_STRAIN_ACCELERATION, &Kyb::uStrainAccel},
      {TokenInfo::TYPE_AREA, &Kyb::uArea},
      {TokenInfo::TYPE_VOLUME, &Kyb::uVolume},
  };
  for (const auto& [type, unit] : roundTrips)
  {
    EXPECT_EQ(TokenTools::getUnit(type), unit) << type;
    EXPECT_EQ(TokenTools::getTokenType(unit), type) << type;
  }

  // These units have no way back to their types.
  const std::pair<TokenInfo::Type_t, const Kyb::Unit*> oneWay[] = {
      {TokenInfo::TYPE_ACCELERATION, &Kyb::uAccel},
      {TokenInfo::TYPE_ANGLE_VELOCITY, &Kyb::uAngleVelocity},
      {TokenInfo::TYPE_ANGLE_ACCELERATION, &Kyb::uAngleAccel},
  };
  for (const auto& [type, unit] : oneWay)
  {
    EXPECT_EQ(TokenTools::getUnit(type), unit) << type;
    EXPECT_EQ(TokenTools::getTokenType(unit), TokenInfo::TYPE_DOUBLE) << type;
  }

  for (const TokenInfo::Type_t type :
       {TokenInfo::TYPE_STRING, TokenInfo::TYPE_DOUBLE, TokenInfo::TYPE_BOOL, TokenInfo::TYPE_IMAGE,
        TokenInfo::TYPE_CHART, TokenInfo::TYPE_SNAPSHOT, static_cast<TokenInfo::Type_t>(8)})
    EXPECT_EQ(TokenTools::getUnit(type), nullptr) << type;
  for (const Kyb::Unit* unit : {static_cast<const Kyb::Unit*>(nullptr), static_cast<const Kyb::Unit*>(&Kyb::uStrain),
                                static_cast<const Kyb::Unit*>(&Kyb::uFraction)})
    EXPECT_EQ(TokenTools::getTokenType(unit), TokenInfo::TYPE_DOUBLE);
}

TEST(TokenTools, FilterAppendsWantedTypesInOrder)
{
  const std::vector<TokenInfo> infos{TokenTest::info("l1", TokenInfo::TYPE_LENGTH),
                                     TokenTest::info("d", TokenInfo::TYPE_DOUBLE),
                                     TokenTest::info("l2", TokenInfo::TYPE_LENGTH)};
  std::vector<TokenInfo> output{TokenTest::info("kept")};
  TokenTools::filterTokenInfos(infos, {TokenInfo::TYPE_LENGTH}, &output);
  EXPECT_EQ(TokenTest::tokenNames(output), (std::vector<QString>{"kept", "l1", "l2"}));

  TokenTools::filterTokenInfos(infos, {}, &output);
  EXPECT_EQ(output.size(), 3u);
  TokenTools::filterTokenInfos(infos, {TokenInfo::TYPE_DOUBLE, TokenInfo::TYPE_LENGTH}, &output);
  EXPECT_EQ(output.size(), 6u);
}

TEST(TokenRefactorTools, ExtractsTextsAndNumbersByKind)
{
  Value::FormattedText html;
  html.setText(Value::FormattedText::FORMAT_HTML, QStringLiteral("<b>x</b>"));
  struct Case
  {
    Value value;
    bool isText;
    QString text;
    bool isNumber;
    double number;
  };
  const Case cases[] = {
      {Value::INVALID, false, {}, true, Kyb::TokenValue::NO_VALUE},
      {Value::UNKNOWN, false, {}, false, 0},
      {Value(QStringLiteral("t")), true, QStringLiteral("t"), false, 0},
      {Value(-3), false, {}, true, -3.0},
      {Value(2.5, &Kyb::uLength), false, {}, true, 2.5},
      {Value(Value::ImageId(9)), false, {}, true, 9.0},
      {Value(true), false, {}, false, 0},
      {Value(Value::TranslatedBool(false, QStringLiteral("no"))), true, QStringLiteral("no"), false, 0},
      {Value(Value::TranslatedString(QStringLiteral("v"), QStringLiteral("shown"))), true, QStringLiteral("shown"),
       false, 0},
      {Value(html), false, {}, false, 0},
  };
  for (const Case& c : cases)
  {
    QString text = QStringLiteral("unchanged");
    EXPECT_EQ(TokenRefactorTools::extractString(c.value, &text), c.isText) << c.value.getType();
    EXPECT_EQ(text, c.isText ? c.text : QStringLiteral("unchanged")) << c.value.getType();
    double number = -1.0;
    EXPECT_EQ(TokenRefactorTools::extractDouble(c.value, &number), c.isNumber) << c.value.getType();
    EXPECT_EQ(number, c.isNumber ? c.number : -1.0) << c.value.getType();
  }
}
