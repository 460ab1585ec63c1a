#include "io_istream.h"
#include "io_ostream.h"
#include "token_info.h"
#include "token_value.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

using Kyb::TokenInfo;

namespace
{
// The stream bytes after the 72-byte main header.
template <typename Write>
std::string blocksOf(Write write)
{
  std::ostringstream out;
  Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
  write(writer);
  return out.str();
}

TokenInfo loaded(const std::string& stream)
{
  std::istringstream in(stream);
  Kyb::IO::InStream reader(&in);
  TokenInfo info;
  info.load(&reader);
  return info;
}

void expectSame(const TokenInfo& a, const TokenInfo& b)
{
  EXPECT_EQ(a.category, b.category);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.token, b.token);
  EXPECT_EQ(a.translation, b.translation);
  EXPECT_EQ(a.has_index, b.has_index);
  EXPECT_EQ(a.has_color, b.has_color);
  EXPECT_EQ(a.icon, b.icon);
}
} // namespace

TEST(TokenInfo, Constructors)
{
  const TokenInfo plain;
  EXPECT_EQ(plain.category, TokenInfo::CAT_NO_CATEGORY);
  EXPECT_EQ(plain.type, TokenInfo::TYPE_STRING);
  EXPECT_TRUE(plain.token.isEmpty() && plain.translation.isEmpty() && plain.icon.isEmpty());
  EXPECT_FALSE(plain.has_index || plain.has_color);

  const TokenInfo oneText(TokenInfo::TYPE_LENGTH, QStringLiteral("shown"));
  EXPECT_TRUE(oneText.token.isEmpty());
  EXPECT_EQ(oneText.translation, QStringLiteral("shown"));

  const TokenInfo flags(TokenInfo::TYPE_ANGLE, QStringLiteral("a"), QStringLiteral("b"), true, true);
  EXPECT_EQ(flags.category, TokenInfo::CAT_NO_CATEGORY);
  EXPECT_EQ(flags.token, QStringLiteral("a"));
  EXPECT_TRUE(flags.has_index && flags.has_color);

  const TokenInfo categorised(TokenInfo::CAT_RESULTS, TokenInfo::TYPE_BOOL, QStringLiteral("t"), QStringLiteral("x"),
                              true);
  EXPECT_EQ(categorised.category, TokenInfo::CAT_RESULTS);
  EXPECT_TRUE(categorised.has_index);
  EXPECT_FALSE(categorised.has_color);
}

TEST(TokenInfo, NumericTypes)
{
  const std::set<std::uint32_t> numeric = {1, 2, 3, 4, 5, 6, 12, 13, 14, 15, 18, 19, 21, 22};
  for (std::uint32_t type = 0; type <= 30; ++type)
    EXPECT_EQ(TokenInfo(TokenInfo::Type_t(type)).isNumericToken(), numeric.count(type) == 1) << type;
}

TEST(TokenInfo, CategoryNames)
{
  TokenInfo::initializeStatics();
  for (std::uint32_t number = 0; number <= 27; ++number)
  {
    const auto category = TokenInfo::Category_t(number);
    EXPECT_EQ(TokenInfo::getCategoryByTypeName(TokenInfo::getCategoryTypeName(category)), category) << number;
  }
  EXPECT_EQ(TokenInfo::getCategoryByTypeName(QStringLiteral("cat_internal")), TokenInfo::CAT_INTERNAL);
  EXPECT_EQ(TokenInfo::getCategoryByTypeName(QStringLiteral("internal")), TokenInfo::CAT_UNKNOWN);
  EXPECT_EQ(TokenInfo::getCategoryByTypeName(QStringLiteral("may_invalid")), TokenInfo::CAT_MAY_INVALID);
  EXPECT_EQ(TokenInfo::getCategoryByTypeName(QStringLiteral("Info")), TokenInfo::CAT_UNKNOWN);
  EXPECT_EQ(TokenInfo::getCategoryTypeName(TokenInfo::CAT_STAGE_CAL_INFO), QStringLiteral("cat_stage_cal_info"));
  EXPECT_EQ(TokenInfo::getCategoryTypeName(TokenInfo::Category_t(28)), QString());
}

TEST(TokenInfo, DisplayTexts)
{
  EXPECT_EQ(TokenInfo::getDisplayName(TokenInfo::CAT_NO_CATEGORY), QStringLiteral("no category set"));
  EXPECT_EQ(TokenInfo::getDisplayName(TokenInfo::CAT_TOLERANCE_INFO),
            QStringLiteral("tolerance_info (token category)"));
  EXPECT_EQ(TokenInfo::getDisplayName(TokenInfo::Category_t(28)), QString());

  const struct
  {
    std::uint32_t type;
    const char* text;
  } types[] = {
      {4, "temperatur"},      {8, ""}, {13, "strain_velocity "}, {14, "acceleration "}, {15, "starin_acceleration"},
      {21, "angle velocity"}, {23, ""}};
  for (const auto& t : types)
    EXPECT_EQ(TokenInfo::getTypeDisplayName(TokenInfo::Type_t(t.type)), QString::fromLatin1(t.text)) << t.type;
}

TEST(TokenInfo, RecordBytes)
{
  EXPECT_EQ(blocksOf([](Kyb::IO::OutStream& w) { TokenInfo().save(&w); }).substr(72, 8),
            std::string("\xCE\xAB\x03\x00\x16\x00\x00\x00", 8)); // version 3, 22 data bytes

  const TokenInfo info(TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, QStringLiteral("x"), QStringLiteral("X"), true,
                       false);
  const std::string data = blocksOf([&](Kyb::IO::OutStream& w) { info.save(&w); }).substr(80, 26);
  const unsigned char expected[] = {10, 0, 0, 0, 2,    0,   0, 0, 1, 0, 0, 0x80, 'x',
                                    0,  1, 0, 0, 0x80, 'X', 0, 1, 0, 0, 0, 0,    0x80};
  EXPECT_EQ(data, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(TokenInfo, RoundTrip)
{
  TokenInfo info(TokenInfo::CAT_MAY_INVALID, TokenInfo::TYPE_ANGLE_ACCELERATION, QStringLiteral("+1.2normal_x"),
                 QStringLiteral("Normale \u00E9"), false, true);
  info.icon = QStringLiteral("icon.png");
  expectSame(loaded(blocksOf([&](Kyb::IO::OutStream& w) { info.save(&w); })), info);
}

TEST(TokenInfo, OlderRecordVersions)
{
  const std::string version2 = blocksOf([](Kyb::IO::OutStream& w) {
    w.beginBlock(4 + 8 + 8 + 2 + 10, 2);
    w.writeUInt(TokenInfo::TYPE_TIME);
    w.writeString(QStringLiteral("tk"));
    w.writeString(QStringLiteral("tr"));
    w.writeBool(true);
    w.writeBool(false);
    w.writeString(QStringLiteral("ico"));
    w.endBlock();
  });
  TokenInfo expected(TokenInfo::CAT_UNKNOWN, TokenInfo::TYPE_TIME, QStringLiteral("tk"), QStringLiteral("tr"), true);
  expected.icon = QStringLiteral("ico");
  expectSame(loaded(version2), expected);

  const std::string version1 = blocksOf([](Kyb::IO::OutStream& w) {
    w.beginBlock(4 + 8 + 8 + 2, 1);
    w.writeUInt(TokenInfo::TYPE_TIME);
    w.writeString(QStringLiteral("tk"));
    w.writeString(QStringLiteral("tr"));
    w.writeBool(true);
    w.writeBool(false);
    w.endBlock();
  });
  expected.icon.clear();
  expectSame(loaded(version1), expected);
}

TEST(TokenInfo, DamagedRecordLeavesTheTargetUnchanged)
{
  const std::string cut = blocksOf([](Kyb::IO::OutStream& w) {
    w.beginBlock(8, 3);
    w.writeUInt(TokenInfo::CAT_INFO);
    w.writeUInt(TokenInfo::TYPE_BOOL);
    w.endBlock();
  });
  std::istringstream in(cut);
  Kyb::IO::InStream reader(&in);
  TokenInfo info(TokenInfo::TYPE_AREA, QStringLiteral("kept"), QStringLiteral("kept"));
  EXPECT_THROW(info.load(&reader), Kyb::IO::StreamException);
  expectSame(info, TokenInfo(TokenInfo::TYPE_AREA, QStringLiteral("kept"), QStringLiteral("kept")));
}

TEST(TokenInfo, DiagnosticText)
{
  TokenInfo info(TokenInfo::CAT_UNITS, TokenInfo::TYPE_ANGLE_VELOCITY, QStringLiteral("w"), QStringLiteral("W"), true,
                 false);
  info.icon = QStringLiteral("i");
  EXPECT_EQ(info.toString(), QStringLiteral("token='w', category=8, type='angle velocity', translation='W', "
                                            "has_index=true, has_color=false, icon='i'"));
  EXPECT_EQ(TokenInfo(TokenInfo::Type_t(9)).toString(),
            QStringLiteral("token='', category=26, type='unknown', translation='', has_index=false, "
                           "has_color=false, icon=''"));
}

TEST(TokenInfo, SelectedToken)
{
  const TokenInfo info = TokenInfo::getSelectedInfo();
  EXPECT_EQ(info.category, TokenInfo::CAT_INFO);
  EXPECT_EQ(info.type, TokenInfo::TYPE_BOOL);
  EXPECT_EQ(info.token, QStringLiteral("selected"));
  EXPECT_EQ(info.translation, QStringLiteral("is element selected"));

  const Kyb::Value notSelected = TokenInfo::getSelectedValue(false);
  ASSERT_EQ(notSelected.getType(), Kyb::Value::VALUE_TRANSLATED_BOOL);
  EXPECT_FALSE(notSelected.getTranslatedBool().getValue());
  EXPECT_EQ(notSelected.getTranslatedBool().getTranslation(), QStringLiteral("not selected"));
  EXPECT_TRUE(notSelected.matches(Kyb::Value(false)));
  EXPECT_EQ(TokenInfo::getSelectedValue(true).getTranslatedBool().getTranslation(), QStringLiteral("selected"));
}
