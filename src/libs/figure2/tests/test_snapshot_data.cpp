#include "block_streams.h"
#include "fake_chart_tokens.h"
#include "fake_value_tokens.h"
#include "fig_chart.h"
#include "fig_chart_data.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_label.h"
#include "fig_snapshot_data.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "leg_unit_data.h"
#include "token_container.h"
#include "token_value.h"

#include <gtest/gtest.h>

using Kyb::Fig2::ChartParameters;
using Kyb::Fig2::Figure;
using Kyb::Fig2::GenericChart;
using Kyb::Fig2::SnapshotChartInterface;
using Kyb::Fig2::SnapshotTokenInterface;
using Kyb::Fig2::Testing::BlockStreams;
using Kyb::Fig2::Testing::FakeChartInterface;
using Kyb::Fig2::Testing::FakeValueTokens;
using DataToken = Kyb::Fig2::ChartInterface::DataToken;

namespace
{
Kyb::Value text(const char* value)
{
  return Kyb::Value(QString::fromUtf8(value));
}

Kyb::TokenInfo info(const char* token)
{
  return Kyb::TokenInfo(Kyb::TokenInfo::CAT_INFO, Kyb::TokenInfo::TYPE_STRING, QString::fromUtf8(token),
                        QStringLiteral("shown"));
}

QString valueText(const Kyb::TokenInterface& tokens, const char* name)
{
  const Kyb::Value value = tokens.getValue(QString::fromUtf8(name), Kyb::IndexIdentifier(), Kyb::StageIdentifier());
  return value.getType() == Kyb::Value::VALUE_STRING ? value.getString() : QStringLiteral("<none>");
}

// Descriptions that name the call in which they were given, so that a test sees which one was kept.
class CountingChartInterface : public FakeChartInterface
{
public:
  QString getDescription(const DataToken& token) override
  {
    return token.getName() + QStringLiteral(" #") + QString::number(round);
  }
  int round = 1;
};

GenericChart* addChart(Figure& figure, const char* tokenX, const std::vector<const char*>& namesY)
{
  auto* chart = new GenericChart;
  std::vector<GenericChart::Series> data;
  for (const char* name : namesY)
    data.emplace_back(DataToken(QString::fromUtf8(name)), ChartParameters());
  chart->setData(data);
  chart->setTokenX(QString::fromUtf8(tokenX));
  figure.getRoot()->addChild(chart);
  return chart;
}
} // namespace

TEST(FigSnapshotTokenInterface, ProjectTokensAnswerOnlyWhatFigureTokensLeaveOpen)
{
  FakeValueTokens figureTokens;
  figureTokens.setValue(QStringLiteral("both"), text("figure"));
  figureTokens.setValue(QStringLiteral("invalid"), Kyb::Value::INVALID);
  figureTokens.setValue(QStringLiteral("unknown"), Kyb::Value::UNKNOWN);
  Kyb::TokenContainer project;
  for (const char* name : {"both", "invalid", "unknown", "project"})
    project.setValue(info(name), text("project"));

  const SnapshotTokenInterface tokens(&figureTokens, &project);
  EXPECT_EQ(valueText(tokens, "both"), QStringLiteral("figure"));
  EXPECT_EQ(valueText(tokens, "invalid"), QStringLiteral("project"));
  EXPECT_EQ(valueText(tokens, "unknown"), QStringLiteral("project"));
  EXPECT_EQ(valueText(tokens, "project"), QStringLiteral("project"));

  const SnapshotTokenInterface figureOnly(&figureTokens, nullptr);
  EXPECT_EQ(valueText(figureOnly, "project"), QStringLiteral("<none>"));
  const SnapshotTokenInterface projectOnly(nullptr, &project);
  EXPECT_EQ(valueText(projectOnly, "both"), QStringLiteral("project"));
  const SnapshotTokenInterface empty(nullptr, nullptr);
  EXPECT_EQ(empty.getValue(QStringLiteral("x"), Kyb::IndexIdentifier(), Kyb::StageIdentifier()).getType(),
            Kyb::Value::VALUE_UNKNOWN);
  EXPECT_EQ(empty.getChart(QStringLiteral("x")), nullptr);
}

TEST(FigSnapshotTokenInterface, AppendsProjectTokensAndAddsCounters)
{
  FakeValueTokens figureTokens;
  figureTokens.setValue(QStringLiteral("a"), text("1"));
  figureTokens.touch(QStringLiteral("a"));
  figureTokens.touch(QStringLiteral("a"));
  Kyb::TokenContainer project;
  project.setValue(info("p"), text("2"));
  project.updateModifiedCounter();

  const SnapshotTokenInterface tokens(&figureTokens, &project);
  // The project tokens go behind what the list holds already.
  std::vector<Kyb::TokenInfo> infos{info("listed")};
  tokens.getTokens(&infos);
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos.front().token, QStringLiteral("listed"));
  EXPECT_EQ(infos.back().token, QStringLiteral("p"));
  EXPECT_EQ(tokens.getModifiedCounter(QStringLiteral("a")),
            figureTokens.getModifiedCounter(QStringLiteral("a")) + project.getModifiedCounter(QStringLiteral("a")));
  EXPECT_EQ(SnapshotTokenInterface(nullptr, nullptr).getModifiedCounter(QStringLiteral("a")), 0u);
}

TEST(FigSnapshotChartInterface, KeepsTheFirstDescriptionOfEveryToken)
{
  CountingChartInterface live;
  Figure figure;
  figure.setChartInterface(&live);
  addChart(figure, "time", {"force", "force", "speed"});

  SnapshotChartInterface frozen(figure);
  live.round = 2;
  addChart(figure, "time", {"force", "angle"});
  frozen.merge(figure);
  figure.setChartInterface(nullptr);

  EXPECT_EQ(frozen.getDescription(DataToken(QStringLiteral("force"))), QStringLiteral("force #1"));
  EXPECT_EQ(frozen.getDescription(DataToken(QStringLiteral("time"))), QStringLiteral("time #1"));
  EXPECT_EQ(frozen.getLegendDescription(DataToken(QStringLiteral("angle")), ChartParameters()),
            QStringLiteral("angle #2"));
  EXPECT_EQ(frozen.getDescription(DataToken(QStringLiteral("never"))), QString());
  EXPECT_EQ(frozen.getUnit(DataToken(QStringLiteral("never"))), Kyb::UnitData());

  std::vector<QString> names;
  for (const DataToken& token : frozen.getTokensX())
    names.push_back(token.getName());
  EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("angle"), QStringLiteral("force"), QStringLiteral("speed"),
                                         QStringLiteral("time")}));
  EXPECT_EQ(frozen.getTokensY().size(), names.size());
}

TEST(FigSnapshotChartInterface, EntriesSaveAndLoadBack)
{
  CountingChartInterface live;
  Figure figure;
  figure.setChartInterface(&live);
  addChart(figure, "time", {"force"});
  const SnapshotChartInterface frozen(figure);
  figure.setChartInterface(nullptr);

  BlockStreams streams;
  frozen.saveEntries(streams.writer());
  SnapshotChartInterface loaded;
  loaded.loadEntries(streams.reader());
  EXPECT_EQ(loaded.getDescription(DataToken(QStringLiteral("force"))), QStringLiteral("force #1"));
  EXPECT_EQ(loaded.getDescription(DataToken(QStringLiteral("time"))), QStringLiteral("time #1"));
  EXPECT_EQ(loaded.getTokensY().size(), 2u);
}

TEST(FigSnapshotChartInterface, OlderCountBlockAddsItsExtraEntriesAndNewerOnesAreRefused)
{
  struct Case
  {
    std::uint32_t version;
    bool loads;
  };
  for (const Case& item : {Case{1, true}, Case{2, true}, Case{3, false}})
  {
    SCOPED_TRACE(item.version);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    out.beginBlock(item.version == 1 ? 8 : 4, item.version);
    if (item.version == 1)
      out.writeUInt(1);
    out.writeUInt(1);
    out.endBlock();
    for (const char* name : {"a", "b"})
    {
      const QString token = QString::fromUtf8(name);
      out.beginBlock(2 * Kyb::IO::Stream::sizeOf(token), 1);
      out.writeString(token);
      out.writeString(token);
      out.endBlock();
    }
    SnapshotChartInterface loaded;
    if (item.loads)
    {
      loaded.loadEntries(streams.reader());
      EXPECT_EQ(loaded.getTokensY().size(), item.version == 1 ? 2u : 1u);
      EXPECT_EQ(loaded.getDescription(DataToken(QStringLiteral("a"))), QStringLiteral("a"));
    }
    else
    {
      EXPECT_THROW(loaded.loadEntries(streams.reader()), Kyb::IO::StreamException);
    }
  }
}

TEST(FigSnapshotChartInterface, ACountBeyondTheStoredEntriesFailsAsAStreamError)
{
  BlockStreams streams;
  streams.writer().beginBlock(4, 2);
  streams.writer().writeUInt(0xFFFFFFFFu);
  streams.writer().endBlock();
  SnapshotChartInterface loaded;
  EXPECT_THROW(loaded.loadEntries(streams.reader()), Kyb::IO::StreamException);
}

TEST(FigSnapshotFilters, UsedTokenFilterKeepsOnlyParsedTokensTheFigureUses)
{
  Figure figure;
  auto* label = new Kyb::Fig2::Label;
  label->setText(QStringLiteral("value $used$"));
  figure.getRoot()->addChild(label);
  const Kyb::Fig2::UsedTokenFilter filter(&figure);
  EXPECT_FALSE(filter.isFiltered(info("used")));
  EXPECT_FALSE(filter.isFiltered(info(".2used")));
  EXPECT_TRUE(filter.isFiltered(info("other")));
  EXPECT_TRUE(filter.isFiltered(info("[used")));
  EXPECT_FALSE(Kyb::Fig2::SnapshotAllElementFilter().isFiltered(*label));
}
