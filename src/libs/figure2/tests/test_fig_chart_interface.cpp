#include "block_streams.h"
#include "fake_chart_tokens.h"
#include "fig_chart.h"
#include "fig_chart_interface.h"
#include "fig_figure.h"
#include "fig_group.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

using Kyb::Fig2::ChartInterface;
using Kyb::Fig2::Testing::BlockStreams;
using Kyb::Fig2::Testing::FakeChartInterface;
using DataToken = ChartInterface::DataToken;

TEST(FigChartInterface, TokensQuoteSlashesAndBackslashesAndParseBack)
{
  const std::vector<QString> parts{QStringLiteral("a/b"), QStringLiteral("c\\d"), QString()};
  const QString token = ChartInterface::createToken(QStringLiteral("x/1"), parts);
  EXPECT_EQ(token, QStringLiteral("GENERIC_CHART/x\\/1/a\\/b/c\\\\d/"));
  QString head;
  std::vector<QString> parsed;
  ASSERT_TRUE(ChartInterface::parseToken(token, &head, &parsed));
  EXPECT_EQ(head, QStringLiteral("x/1"));
  // An empty last part is dropped.
  EXPECT_EQ(parsed, (std::vector<QString>{QStringLiteral("a/b"), QStringLiteral("c\\d")}));
}

TEST(FigChartInterface, ParseTokenCases)
{
  struct Case
  {
    const char* token;
    bool result;
    const char* head;
    std::vector<QString> parts;
  };
  const Case cases[] = {
      {"GENERIC_CHART", false, "", {}},
      {"GENERIC_CHARTx/a", false, "", {}},
      {"generic_chart/a", false, "", {}},
      {"GENERIC_CHART/", true, "", {}},
      {"GENERIC_CHART//a//b", true, "a", {QString(), QStringLiteral("b")}},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.token);
    QString head = QStringLiteral("old");
    std::vector<QString> parts{QStringLiteral("old")};
    EXPECT_EQ(ChartInterface::parseToken(QString::fromLatin1(item.token), &head, &parts), item.result);
    EXPECT_EQ(head, QString::fromLatin1(item.head));
    EXPECT_EQ(parts, item.parts);
  }
  EXPECT_FALSE(ChartInterface::isGenericChartToken(QStringLiteral("generic_chart/a")));
}

TEST(FigChartInterface, FirstRegistrationAndLastReleaseNotify)
{
  FakeChartInterface chartInterface;
  const QString token = QStringLiteral("GENERIC_CHART/t/a");
  chartInterface.registerChartToken(token);
  chartInterface.registerChartToken(token);
  EXPECT_EQ(chartInterface.used, (std::vector<QString>{token}));
  EXPECT_EQ(chartInterface.getChartTokens(), (std::vector<QString>{token}));
  chartInterface.unregisterChartToken(token);
  EXPECT_TRUE(chartInterface.released.empty());
  chartInterface.unregisterChartToken(token);
  EXPECT_EQ(chartInterface.released, (std::vector<QString>{token}));
  EXPECT_TRUE(chartInterface.getChartTokens().empty());
}

TEST(FigChartInterfaceDeathTest, RegistrationMisuseIsAProgrammingError)
{
  FakeChartInterface chartInterface;
  EXPECT_DEATH(chartInterface.unregisterChartToken(QStringLiteral("t")), "Chart token not registered: t");
  auto* figure = reinterpret_cast<Kyb::Fig2::Figure*>(&chartInterface);
  EXPECT_DEATH(
      {
        chartInterface.registerFigureForUpdate(figure);
        chartInterface.registerFigureForUpdate(figure);
      },
      "Figure already registered");
  EXPECT_DEATH(chartInterface.unregisterFigureForUpdate(figure), "Figure not registered");
}

TEST(FigChartInterface, DataTokensAreStrictlyOrdered)
{
  const DataToken a(QStringLiteral("n"), std::vector<QString>{QStringLiteral("g1"), QStringLiteral("a")});
  const DataToken b(QStringLiteral("n"), std::vector<QString>{QStringLiteral("g1"), QStringLiteral("b")});
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a < a);
  const DataToken shorter(QStringLiteral("n"), QStringLiteral("z"));
  EXPECT_TRUE(shorter < a);
  DataToken other = a;
  other.setCategory(Kyb::TokenInfo::CAT_RESULTS);
  EXPECT_TRUE(other < a); // category 12 before 26
  const std::set<DataToken> tokens{a, b, shorter, other, a};
  EXPECT_EQ(tokens.size(), 4u);
}

TEST(FigChartInterface, DataTokenBlockRoundTripAndSize)
{
  DataToken token(QStringLiteral("series"), std::vector<QString>{QStringLiteral("g1"), QStringLiteral("g2")});
  token.setCategory(Kyb::TokenInfo::CAT_STATISTICS);
  BlockStreams streams;
  token.save(streams.writer());
  Kyb::IO::InStream& in = streams.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 5u);
  EXPECT_EQ(in.getBlockSize(), Kyb::IO::Stream::sizeOf(QStringLiteral("series")) +
                                   Kyb::IO::Stream::sizeOf(QStringLiteral("statistics")) + 4 + 2 * (4 + 4));
  DataToken read;
  Kyb::IO::InStream& again = streams.reader();
  read.load(again);
  EXPECT_EQ(read, token);
}

TEST(FigChartInterface, OldDataTokenBlocks)
{
  struct Case
  {
    std::uint32_t version;
    std::vector<QString> groups;
  };
  for (const Case& item :
       {Case{1, {}}, Case{2, {}}, Case{3, {QStringLiteral("g")}}, Case{4, {QStringLiteral("a"), QStringLiteral("b")}}})
  {
    SCOPED_TRACE(item.version);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    const QString name = QStringLiteral("n");
    std::uint32_t size = Kyb::IO::Stream::sizeOf(name);
    if (item.version == 1)
      size += Kyb::IO::Stream::sizeOf(QStringLiteral("dropped"));
    if (item.version == 3)
      size += Kyb::IO::Stream::sizeOf(item.groups[0]);
    if (item.version == 4)
      size += 4 + 2 * Kyb::IO::Stream::sizeOf(QStringLiteral("a"));
    out.beginBlock(size, item.version);
    out.writeString(name);
    if (item.version == 1)
      out.writeString(QStringLiteral("dropped"));
    if (item.version == 3)
      out.writeString(item.groups[0]);
    if (item.version == 4)
    {
      out.writeUInt(2);
      for (const QString& group : item.groups)
        out.writeString(group);
    }
    out.endBlock();
    if (item.version == 1)
    {
      out.beginBlock(4, 1); // a unit record, skipped
      out.writeUInt(0);
      out.endBlock();
    }
    out.beginBlock(4, 1); // the next record must still be found
    out.writeUInt(77);
    out.endBlock();
    Kyb::IO::InStream& in = streams.reader();
    DataToken token(QStringLiteral("before"), QStringLiteral("x"));
    token.setCategory(Kyb::TokenInfo::CAT_RESULTS);
    token.load(in);
    EXPECT_EQ(token.getName(), name);
    EXPECT_EQ(token.getGroups(), item.groups);
    EXPECT_EQ(token.getCategory(), Kyb::TokenInfo::CAT_NO_CATEGORY);
    unsigned int next = 0;
    in.openBlock();
    in.readUInt(&next);
    EXPECT_EQ(next, 77u);
  }
}

TEST(FigChartInterface, DataTokenErrorsCarryTheClassMessage)
{
  BlockStreams streams;
  streams.writer().beginBlock(4, 6);
  streams.writer().writeUInt(0);
  streams.writer().endBlock();
  DataToken token;
  try
  {
    token.load(streams.reader());
    FAIL() << "no error";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("cannot load figure generic chart data token: wrong block version"));
  }
}

TEST(FigChartInterface, DataTokenGroupCountBeyondTheBlockIsAStreamError)
{
  BlockStreams streams;
  streams.writer().beginBlock(4 + 4 + 4 + 4, 4);
  streams.writer().writeString(QString());
  streams.writer().writeUInt(0xFFFFFFFFu);
  streams.writer().writeUInt(0);
  streams.writer().writeUInt(0);
  streams.writer().endBlock();
  DataToken token;
  EXPECT_THROW(token.load(streams.reader()), Kyb::IO::StreamException);
}

TEST(FigChartInterface, DataTokenTextFormRoundTrip)
{
  DataToken token(QStringLiteral("a name with blanks"),
                  std::vector<QString>{QStringLiteral("group 1"), QStringLiteral("ü")});
  token.setCategory(Kyb::TokenInfo::CAT_UNITS);
  std::stringstream text;
  text << token;
  EXPECT_EQ(text.str().back(), ' ');
  DataToken read;
  text >> read;
  EXPECT_EQ(read, token);
}

TEST(FigChartInterface, DataTokenParameterText)
{
  DataToken token(QStringLiteral("n"), std::vector<QString>{QStringLiteral("a"), QStringLiteral("b")});
  QString text = token.getParameterString(QStringLiteral("p"));
  DataToken read;
  read.createFromParameterString(text, QStringLiteral("p"));
  EXPECT_EQ(read, token);
  QString single = QStringLiteral(", group='only'");
  read.createFromParameterString(single, QString());
  EXPECT_EQ(read.getGroups(), (std::vector<QString>{QStringLiteral("only")}));
  EXPECT_EQ(read.getName(), QStringLiteral("n"));
}
