#include "token_interface.h"

#include <gtest/gtest.h>

using Kyb::TokenInterface;

namespace
{
struct ParseCase
{
  const char* text;
  bool result;
  const char* format;
  const char* name;
};

class ParseToken : public ::testing::TestWithParam<ParseCase>
{};

// Offers nothing; shows the defaults of the interface.
class EmptyInterface : public TokenInterface
{
public:
  void getTokens(std::vector<Kyb::TokenInfo>*) const override {}
  Kyb::Value getValue(QString, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const override
  {
    return Kyb::Value::UNKNOWN;
  }
};
} // namespace

TEST_P(ParseToken, SplitsFormatAndName)
{
  const ParseCase& c = GetParam();
  QString name = QStringLiteral("old name");
  QString format = QStringLiteral("old format");
  EXPECT_EQ(TokenInterface::parseToken(QString::fromUtf8(c.text), &name, &format), c.result);
  EXPECT_EQ(format, QString::fromUtf8(c.format));
  EXPECT_EQ(name, QString::fromUtf8(c.name));

  QString nameOnly;
  EXPECT_EQ(TokenInterface::parseToken(QString::fromUtf8(c.text), &nameOnly, nullptr), c.result);
  EXPECT_EQ(nameOnly, QString::fromUtf8(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseToken,
    ::testing::Values(ParseCase{"PROJECT.DATE", true, "", "PROJECT.DATE"},
                      ParseCase{"+8.3[mm]Deviation", true, "+8.3[mm]", "Deviation"},
                      ParseCase{"-12<x>Label", true, "-12<x>", "Label"}, ParseCase{".5Width", true, ".5", "Width"},
                      ParseCase{"3D_distance", true, "3", "D_distance"}, ParseCase{"[mm]+8", true, "[mm]", "+8"},
                      ParseCase{"<abc", true, "<abc", ""}, ParseCase{"[mm", false, "", ""}, ParseCase{"", true, "", ""},
                      // A dot without decimals is still part of the precision.
                      ParseCase{"+.Name", true, "+.", "Name"},
                      // Parts out of order end the prefix.
                      ParseCase{"[mm]<x>Name", true, "[mm]", "<x>Name"}, ParseCase{"5+Name", true, "5", "+Name"},
                      // A '>' between quotes stays inside the options.
                      ParseCase{"<t=\"a>b\">Name", true, "<t=\"a>b\">", "Name"},
                      ParseCase{"<t=\"a>b\"[mm]", true, "<t=\"a>b\"[mm]", ""},
                      // Any Unicode number character counts as width.
                      ParseCase{"\xd9\xa1\xd9\xa2Name", true, "\xd9\xa1\xd9\xa2", "Name"},
                      ParseCase{"+8.3<pdp=1>[\xc2\xb5m]Dev", true, "+8.3<pdp=1>[\xc2\xb5m]", "Dev"},
                      ParseCase{"8<a>[mm", false, "", ""}));

TEST(TokenInterface, CreateTokenIsTheInverseOfParseToken)
{
  const QString token = TokenInterface::createToken(QStringLiteral("Deviation"), QStringLiteral("+8.3[mm]"));
  EXPECT_EQ(token, QStringLiteral("+8.3[mm]Deviation"));
  QString name;
  QString format;
  ASSERT_TRUE(TokenInterface::parseToken(token, &name, &format));
  EXPECT_EQ(name, QStringLiteral("Deviation"));
  EXPECT_EQ(format, QStringLiteral("+8.3[mm]"));
}

TEST(TokenInterface, DefaultsTrackNothing)
{
  const EmptyInterface tokens;
  EXPECT_EQ(tokens.getModifiedCounter(QStringLiteral("any")), 0u);
  const Kyb::ChangeLog::Log log = tokens.getTokenChangeLog();
  EXPECT_EQ(log.begin(), log.end());
}
