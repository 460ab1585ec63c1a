#include "fake_calculator.h"
#include "fake_chart_tokens.h"
#include "fig_area.h"
#include "fig_chart.h"
#include "fig_chart_legend.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "recording_painter.h"

#include "io_stream.h"

#include <gtest/gtest.h>

#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::Chart;
using Kyb::Fig2::ChartData;
using Kyb::Fig2::ChartLegend;
using Kyb::Fig2::ChartParameters;
using Kyb::Fig2::Element;
using Kyb::Fig2::Testing::FakeCalculator;
using Kyb::Fig2::Testing::FakeChartTokens;
using Kyb::Fig2::Testing::makeDataset;
using Kyb::Fig2::Testing::RecordingPainter;

namespace
{
const Kyb::StageIdentifier STAGE;

class FigChartLegendTest : public ::testing::Test
{
protected:
  FigChartLegendTest() : chart(new Chart), legend(new ChartLegend)
  {
    chart->setToken(QStringLiteral("c"));
    figure.getRoot()->addChild(chart);
    figure.getRoot()->addChild(legend);
    legend->connect(chart, QString());
    tokens.setChart(QStringLiteral("c"), data = new ChartData);
  }

  void addSet(const char* id, const char* displayText)
  {
    auto dataset = makeDataset(QString::fromLatin1(id), {{0.0, 0.0}});
    dataset->setDisplayText(QString::fromLatin1(displayText));
    data->addDataset(dataset.release());
  }

  std::vector<QString> texts() const
  {
    std::vector<QString> result;
    for (const ChartLegend::Entry& entry : legend->getEntries())
      result.push_back(entry.text);
    return result;
  }

  FakeChartTokens tokens;
  ChartData* data = nullptr;
  Kyb::Fig2::Figure figure;
  Chart* chart;
  ChartLegend* legend;
};
} // namespace

TEST_F(FigChartLegendTest, EntriesAreSortedNaturallyAndStably)
{
  addSet("1", "Set 10");
  addSet("2", "b");
  addSet("3", "Set 2");
  addSet("4", "b");
  legend->computeDynamicData(STAGE, &tokens);
  EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("Set 2"), QStringLiteral("Set 10"), QStringLiteral("b"),
                                           QStringLiteral("b")}));
  EXPECT_EQ(tokens.getOpenCharts(), 0);
}

TEST_F(FigChartLegendTest, ParameterNameWithoutDefaultName)
{
  auto dataset = makeDataset(QStringLiteral("s"), {{0.0, 0.0}});
  ChartParameters parameters = dataset->getParameters();
  parameters.setUseDefaultName(false);
  parameters.setName(QStringLiteral("own name"));
  dataset->setParameters(parameters);
  data->addDataset(dataset.release());
  legend->computeDynamicData(STAGE, &tokens);
  EXPECT_EQ(texts(), (std::vector<QString>{QStringLiteral("own name")}));
}

TEST_F(FigChartLegendTest, LayoutOfTheEntryBlock)
{
  FakeCalculator fake({10.0, 4.0});
  fake.setTextSize(QStringLiteral("wide"), {20.0, 4.0});
  addSet("a", "a");
  addSet("b", "wide");
  addSet("c", "c");
  legend->setMargin(1.0);
  legend->setSpacing(2.0);
  legend->computeDynamicData(STAGE, &tokens);
  EXPECT_EQ(legend->getSymbolSize(), BaVec2d<double>(12.0, 4.0));
  EXPECT_DOUBLE_EQ(legend->getContentWidth(), 36.0);
  EXPECT_DOUBLE_EQ(legend->getContentHeight(), 16.0);
  EXPECT_GE(legend->getMinimumSize().x, 36.0);
  EXPECT_GE(legend->getSize().y, legend->getMinimumSize().y);
}

TEST_F(FigChartLegendTest, DrawsSamplesAndTextsInPassZeroOnly)
{
  addSet("a", "first");
  addSet("b", "second");
  legend->computeDynamicData(STAGE, &tokens);
  RecordingPainter later;
  EXPECT_TRUE(legend->draw(&tokens, later, 1));
  EXPECT_TRUE(later.getCalls().empty());
  RecordingPainter painter;
  EXPECT_TRUE(legend->draw(&tokens, painter, 0));
  std::vector<QString> drawn;
  for (const RecordingPainter::Call& call : painter.getCalls())
  {
    if (call.name == QLatin1String("drawText"))
      drawn.push_back(call.text);
  }
  EXPECT_EQ(drawn, (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
}

TEST_F(FigChartLegendTest, CopiesStartWithoutEntriesAndValidityFollowsTheChart)
{
  addSet("a", "first");
  legend->computeDynamicData(STAGE, &tokens);
  ASSERT_EQ(legend->getEntries().size(), 1u);
  std::unique_ptr<Element> copy(legend->copy());
  EXPECT_TRUE(static_cast<ChartLegend*>(copy.get())->getEntries().empty());
  addSet("b", "second");
  EXPECT_FALSE(legend->isDataValid(STAGE, &tokens));
}

TEST_F(FigChartLegendTest, ConnectsOnlyToCharts)
{
  Kyb::Fig2::Rectangle rectangle;
  EXPECT_FALSE(legend->canConnectTo(&rectangle, QString()));
  EXPECT_TRUE(legend->canConnectTo(chart, QString()));
  const std::unique_ptr<Element> generic(Element::create(Element::GENERIC_CHART));
  EXPECT_TRUE(legend->canConnectTo(generic.get(), QString()));
}

TEST_F(FigChartLegendTest, TextFormVersion)
{
  std::stringstream text;
  legend->saveToStream(text);
  EXPECT_EQ(text.str().substr(0, 2), "0 ");
  std::istringstream newer("1 ");
  ChartLegend read;
  EXPECT_THROW(read.loadFromStream(newer), Kyb::IO::StreamException);
}
