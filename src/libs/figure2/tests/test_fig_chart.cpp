#include "block_streams.h"
#include "fake_calculator.h"
#include "fake_chart_tokens.h"
#include "fig_axis.h"
#include "fig_chart.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_label.h"
#include "recording_painter.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_parse_parameter.h"
#include "token_container.h"
#include "token_info.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using Kyb::BaVec2d;
using Kyb::Fig2::Axis;
using Kyb::Fig2::Chart;
using Kyb::Fig2::ChartBase;
using Kyb::Fig2::ChartData;
using Kyb::Fig2::ChartInterface;
using Kyb::Fig2::ChartParameters;
using Kyb::Fig2::Element;
using Kyb::Fig2::FillStyle;
using Kyb::Fig2::GenericChart;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Painter;
using Kyb::Fig2::Symbol;
using Kyb::Fig2::Testing::BlockStreams;
using Kyb::Fig2::Testing::FakeChartInterface;
using Kyb::Fig2::Testing::FakeChartTokens;
using Kyb::Fig2::Testing::makeDataset;
using Kyb::Fig2::Testing::RecordingPainter;
using Call = RecordingPainter::Call;

namespace
{
const Kyb::StageIdentifier STAGE;
const QString TOKEN = QStringLiteral("chart");

std::vector<const Call*> callsNamed(const RecordingPainter& painter, const char* name)
{
  std::vector<const Call*> calls;
  for (const Call& call : painter.getCalls())
  {
    if (call.name == QLatin1String(name))
      calls.push_back(&call);
  }
  return calls;
}

// Closed polygons filled in the given colour: the symbols of a data set.
std::size_t countFilled(const RecordingPainter& painter, const Kyb::Color& color)
{
  std::size_t count = 0;
  for (const Call* call : callsNamed(painter, "drawPolygon"))
  {
    if (call->closed && call->fill.getFilled() && call->fill.getColor() == color)
      ++count;
  }
  return count;
}

// Open polygons: the polylines of line data sets.
std::vector<const Call*> polylines(const RecordingPainter& painter)
{
  std::vector<const Call*> lines;
  for (const Call* call : callsNamed(painter, "drawPolygon"))
  {
    if (!call->closed)
      lines.push_back(call);
  }
  return lines;
}

// A chart of 100 x 80 at the page origin showing the token's data.
class FigChartFixture : public ::testing::Test
{
protected:
  FigChartFixture()
  {
    chart.setToken(TOKEN);
    chart.setOrigin({50.0, 40.0});
    chart.setSize({100.0, 80.0});
  }

  ChartData* addData()
  {
    auto* data = new ChartData;
    tokens.setChart(TOKEN, data);
    return data;
  }

  void update() { chart.computeDynamicData(STAGE, &tokens); }

  // Draws passes until the chart reports that it is done; returns the pass count.
  int drawAll(RecordingPainter& painter)
  {
    int pass = 0;
    while (!chart.draw(&tokens, painter, pass))
      ++pass;
    return pass + 1;
  }

  FakeChartTokens tokens;
  Chart chart;
};
} // namespace

TEST(FigChartBase, NewChartDefaults)
{
  const GenericChart chart;
  EXPECT_EQ(chart.getType(), Element::GENERIC_CHART);
  EXPECT_EQ(chart.getAxisX().getType(), Axis::HORIZONTAL_BOTTOM);
  EXPECT_EQ(chart.getAxisY().getType(), Axis::VERTICAL_LEFT);
  EXPECT_EQ(chart.getBorder(), LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  EXPECT_EQ(chart.getInnerBorder(), LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
  EXPECT_EQ(chart.getLeftMargin(), 0.0);
  EXPECT_FALSE(chart.getShowCurrentStage());
  EXPECT_FALSE(chart.getShowPointMarkers());
  EXPECT_EQ(chart.getCurrentStageStyle(), LineStyle(0.1, LineStyle::DOTTED, Kyb::Color(56, 180, 56)));
  EXPECT_EQ(chart.getPointMarkerSymbol().getType(), Symbol::MARKER);
  EXPECT_DOUBLE_EQ(chart.getPointMarkerSymbol().getSize(), 5.0);
  const std::unique_ptr<Element> created(Element::create(Element::CHART));
  ASSERT_NE(dynamic_cast<Chart*>(created.get()), nullptr);
}

TEST(FigChartBase, SaveWritesAChartBlockAndLoadsBack)
{
  Chart chart;
  chart.setToken(TOKEN);
  chart.setShowPointMarkers(true);
  chart.setLeftMargin(4.0);
  chart.setRightMargin(6.0);
  Axis axis = chart.getAxisY();
  axis.setType(Axis::VERTICAL_RIGHT);
  chart.setAxisY(axis);
  chart.setPointMarkerSymbol(Symbol(Symbol::STAR, 2.0, true));
  BlockStreams streams;
  chart.save(streams.writer(), 0, 0);
  Chart read;
  read.load(streams.reader(), 0, 0);
  EXPECT_EQ(read.getParameterString(), chart.getParameterString());
  EXPECT_EQ(read.getToken(), TOKEN);

  // The chart block follows the element record: version 10, 18 bytes.
  BlockStreams elementOnly;
  const Chart plain;
  plain.Element::save(elementOnly.writer(), 0, 0);
  const std::size_t elementBytes = elementOnly.bytes().size();
  BlockStreams chartOnly;
  chartOnly.setBytes(elementOnly.bytes().substr(0, 72) + streams.bytes().substr(elementBytes));
  Kyb::IO::InStream& in = chartOnly.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 10u);
  EXPECT_EQ(in.getBlockSize(), 18u);
}

namespace
{
// An element record followed by a chart block of an older version and the records after it.
std::string oldChartRecord(std::uint32_t version, bool withType)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  const Chart plain;
  plain.Element::save(out, 0, 0);
  std::uint32_t size = 1 + (version >= 4 ? 1 : 0) + (version >= 9 ? 16 : 0) + (withType ? 4 : 0) + 8;
  out.beginBlock(size, version);
  out.writeBool(true);
  if (version >= 4)
    out.writeBool(true);
  if (version >= 9)
  {
    out.writeDouble(1.0);
    out.writeDouble(2.0);
  }
  if (withType)
    out.writeUInt(Symbol::BOX);
  out.writeDouble(7.0);
  out.endBlock();
  Axis(Axis::HORIZONTAL_BOTTOM).save(out);
  Axis(Axis::VERTICAL_LEFT).save(out);
  Kyb::Fig2::Grid().save(out);
  LineStyle().save(out);
  LineStyle(0.3, LineStyle::DASHED, Kyb::Color(1, 2, 3)).save(out);
  if (version == 7)
    Kyb::TokenContainer().save(&out);
  return streams.bytes();
}
} // namespace

TEST(FigChartBase, OldChartBlocks)
{
  struct Case
  {
    std::uint32_t version;
    bool withType;
    Symbol::Type type;
    double margin;
  };
  const Case cases[] = {{9, true, Symbol::BOX, 1.0}, {8, true, Symbol::BOX, 0.0}, {7, true, Symbol::BOX, 0.0}};
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.version);
    SCOPED_TRACE(item.withType);
    BlockStreams streams;
    streams.setBytes(oldChartRecord(item.version, item.withType));
    Chart chart;
    chart.setLeftMargin(5.0);
    try
    {
      chart.ChartBase::load(streams.reader(), 0, 0);
    }
    catch (const Kyb::IO::StreamException& error)
    {
      ADD_FAILURE() << error.getText().toStdString();
      continue;
    }
    EXPECT_TRUE(chart.getShowCurrentStage());
    EXPECT_EQ(chart.getLeftMargin(), item.margin);
    EXPECT_EQ(chart.getPointMarkerSymbol().getType(), item.type);
    EXPECT_DOUBLE_EQ(chart.getPointMarkerSymbol().getSize(), 7.0);
    // Without a stored symbol it takes the colour of the current stage style.
    EXPECT_EQ(chart.getPointMarkerSymbol().getColor(), Kyb::Color(1, 2, 3));
  }
}

TEST(FigChartBase, NewerChartBlockIsRefused)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  const Chart plain;
  plain.Element::save(out, 0, 0);
  out.beginBlock(18, 11);
  for (int i = 0; i < 18; ++i)
    out.writeBool(false);
  out.endBlock();
  Chart chart;
  EXPECT_THROW(chart.load(streams.reader(), 0, 0), Kyb::IO::StreamException);
}

TEST(FigChartBase, OldMarkerSizeKeyTakesTheStageColour)
{
  Chart chart;
  const QString before = chart.getParameterString();
  QString text = QStringLiteral(", current_stage_marker_size=3.0");
  chart.createFromParameterString(text);
  EXPECT_DOUBLE_EQ(chart.getPointMarkerSymbol().getSize(), 3.0);
  EXPECT_EQ(chart.getPointMarkerSymbol().getColor(), Kyb::Color(56, 180, 56));
  QString all = chart.getParameterString();
  Chart read;
  read.createFromParameterString(all);
  EXPECT_EQ(read.getParameterString(), chart.getParameterString());
}

TEST(FigChartBase, CopiesOwnTheirAxes)
{
  Chart chart;
  std::unique_ptr<Element> copy(chart.copy());
  auto* copied = static_cast<Chart*>(copy.get());
  Axis axis = copied->getAxisX();
  axis.setLength(77.0);
  copied->setAxisX(axis);
  EXPECT_EQ(chart.getAxisX().getLength(), 0.0);
  EXPECT_NE(&chart.getAxisX(), &copied->getAxisX());
}

TEST_F(FigChartFixture, TokenUseAndValidity)
{
  EXPECT_TRUE(chart.isTokenUsed(TOKEN));
  EXPECT_FALSE(chart.isTokenUsed(QStringLiteral("char")));
  EXPECT_TRUE(chart.isDataValid(STAGE, &tokens)); // the token names no data
  addData();
  tokens.setModifiedCounter(TOKEN, 4);
  update();
  EXPECT_TRUE(chart.isDataValid(STAGE, &tokens));
  tokens.setModifiedCounter(TOKEN, 5);
  EXPECT_FALSE(chart.isDataValid(STAGE, &tokens));
  EXPECT_EQ(tokens.getOpenCharts(), 0);
}

TEST_F(FigChartFixture, MissingDataDrawsAFrameWithAMessage)
{
  for (const QString& token : {QString(), QStringLiteral("nothing")})
  {
    SCOPED_TRACE(token.toStdString());
    chart.setToken(token);
    update();
    RecordingPainter painter;
    EXPECT_TRUE(chart.draw(&tokens, painter, 0));
    const auto texts = callsNamed(painter, "drawText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text,
              token.isEmpty() ? QStringLiteral("chart token not set") : QStringLiteral("unknown chart token: nothing"));
    EXPECT_EQ(texts[0]->points[0], chart.getDrawingOrigin() + BaVec2d<double>(1.0, 1.0));
    EXPECT_EQ(callsNamed(painter, "setClipping").size(), 1u);
  }
}

TEST_F(FigChartFixture, AutoRangesWidenAPointRangeAndFollowTheModes)
{
  ChartData* data = addData();
  data->addDataset(makeDataset(QStringLiteral("s"), {{2.0, 1.0}, {2.0, 5.0}}).release());
  data->setHasAxisYRange(true);
  data->setAxisYRange({-10.0, 10.0});
  Axis axisY = chart.getAxisY();
  axisY.setRangeModeMin(Axis::RANGE_OPTIMUM);
  axisY.setRangeModeMax(Axis::RANGE_MANUAL);
  axisY.setRange({0.0, 7.0});
  chart.setAxisY(axisY);
  update();
  EXPECT_EQ(chart.getAxisX().getRange(), BaVec2d<double>(1.0, 3.0));
  EXPECT_EQ(chart.getAxisY().getRange(), BaVec2d<double>(-10.0, 7.0));
}

TEST_F(FigChartFixture, UserMarginIsLimitedToTwoFifthsOfTheWidth)
{
  chart.setSize({50.1, 80.1}); // drawing area 50 x 80 inside the border
  chart.setLeftMargin(30.0);
  addData()->addDataset(makeDataset(QStringLiteral("s"), {{0.0, 0.0}, {1.0, 1.0}}).release());
  update();
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  chart.getMargins(&left, &right, &top, &bottom);
  EXPECT_DOUBLE_EQ(left, std::max(chart.getAxisY().getSize().x, 20.0));
}

TEST_F(FigChartFixture, MappingRoundTrip)
{
  addData()->addDataset(makeDataset(QStringLiteral("s"), {{0.0, 0.0}, {10.0, 4.0}}).release());
  update();
  for (const BaVec2d<double>& point :
       {BaVec2d<double>(0.0, 0.0), BaVec2d<double>(3.5, 1.25), BaVec2d<double>(10.0, 4.0)})
  {
    const BaVec2d<double> back = chart.getChartCoordinates(chart.getFigureCoordinates(point));
    EXPECT_NEAR(back.x, point.x, 1e-9);
    EXPECT_NEAR(back.y, point.y, 1e-9);
  }
}

TEST_F(FigChartFixture, LinesBreakAtInvalidPointsAndSymbolsFollowSpacing)
{
  auto dataset = makeDataset(QStringLiteral("s"), {{0.0, 1.0}, {DBL_MAX, 2.0}, {2.0, 3.0}, {3.0, 4.0}});
  ChartParameters parameters = dataset->getParameters();
  parameters.setVisualisation({Symbol::BOX, Kyb::Color(1, 2, 3)});
  dataset->setParameters(parameters);
  addData()->addDataset(dataset.release());
  update();
  RecordingPainter painter;
  EXPECT_EQ(drawAll(painter), 1);
  const auto lines = polylines(painter);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->points.size(), 2u);
  EXPECT_EQ(countFilled(painter, Kyb::Color(1, 2, 3)), 3u);
}

TEST_F(FigChartFixture, SymbolSpacingCountsInvalidPoints)
{
  std::vector<BaVec2d<double>> points;
  for (int i = 0; i < 8; ++i)
    points.emplace_back(i == 1 ? DBL_MAX : double(i), double(i));
  auto dataset = makeDataset(QStringLiteral("s"), points, ChartParameters::POINTS);
  ChartParameters parameters = dataset->getParameters();
  Symbol symbol(Symbol::BOX, 1.0, false);
  symbol.setColor(Kyb::Color(4, 5, 6));
  symbol.setSpacing(2);
  parameters.setSymbol(symbol);
  dataset->setParameters(parameters);
  addData()->addDataset(dataset.release());
  update();
  RecordingPainter painter;
  drawAll(painter);
  EXPECT_EQ(countFilled(painter, Kyb::Color(4, 5, 6)), 3u); // points 0, 3 and 6
}

TEST_F(FigChartFixture, SingleValidPointDrawsALineAcrossThePlot)
{
  addData()->addDataset(makeDataset(QStringLiteral("s"), {{1.0, 1.0}, {DBL_MAX, 2.0}}).release());
  update();
  RecordingPainter painter;
  drawAll(painter);
  BaVec2d<double> size;
  BaVec2d<double> offset;
  chart.getSizeAndOffset(size, offset);
  const double y = chart.getFigureCoordinates({1.0, 1.0}).y;
  bool found = false;
  for (const Call* call : callsNamed(painter, "drawLine"))
    found = found || (call->points[0] == BaVec2d<double>(offset.x, y) &&
                      call->points[1] == BaVec2d<double>(offset.x + size.x, y));
  EXPECT_TRUE(found);
  EXPECT_TRUE(polylines(painter).empty());
}

TEST_F(FigChartFixture, BarsCoverEightyPercentOfTheirSlots)
{
  auto dataset = makeDataset(QStringLiteral("s"), {{3.0, 2.0}, {0.0, 2.0}, {1.0, 2.0}}, ChartParameters::BARS);
  ChartParameters parameters = dataset->getParameters();
  parameters.setFillStyle(FillStyle(Kyb::Color(7, 7, 7)));
  dataset->setParameters(parameters);
  addData()->addDataset(dataset.release());
  update();
  RecordingPainter painter;
  drawAll(painter);
  std::vector<const Call*> bars;
  for (const Call* call : callsNamed(painter, "drawPolygon"))
  {
    if (call->fill.getFilled() && call->fill.getColor() == Kyb::Color(7, 7, 7))
      bars.push_back(call);
  }
  ASSERT_EQ(bars.size(), 3u);
  const double x0 = chart.getFigureCoordinates({0.0, 0.0}).x;
  const double x1 = chart.getFigureCoordinates({1.0, 0.0}).x;
  const double x3 = chart.getFigureCoordinates({3.0, 0.0}).x;
  const double base = chart.getFigureCoordinates({0.0, 0.0}).y;
  auto expectBar = [&](const Call* bar, double left, double right) {
    const double inset = (right - left) / 10.0;
    EXPECT_NEAR(bar->points[0].x, left + inset, 1e-9);
    EXPECT_NEAR(bar->points[1].x, right - inset, 1e-9);
    EXPECT_NEAR(bar->points[2].y, base, 1e-9);
  };
  expectBar(bars[0], x0 - (x1 - x0) / 2, x0 + (x1 - x0) / 2);
  expectBar(bars[1], x1 - (x1 - x0) / 2, x1 + (x3 - x1) / 2);
  expectBar(bars[2], x3 - (x3 - x1) / 2, x3 + (x3 - x1) / 2);
}

TEST_F(FigChartFixture, BarsAreDrawnBeforeOtherStyles)
{
  ChartData* data = addData();
  data->addDataset(makeDataset(QStringLiteral("a"), {{0.0, 1.0}, {1.0, 2.0}}).release());
  auto bars = makeDataset(QStringLiteral("b"), {{0.0, 1.0}, {1.0, 2.0}}, ChartParameters::BARS);
  ChartParameters parameters = bars->getParameters();
  parameters.setFillStyle(FillStyle(Kyb::Color(7, 7, 7)));
  bars->setParameters(parameters);
  data->addDataset(bars.release());
  update();
  RecordingPainter painter;
  drawAll(painter);
  std::size_t firstBar = 0;
  std::size_t firstLine = 0;
  const auto& calls = painter.getCalls();
  for (std::size_t i = 0; i < calls.size(); ++i)
  {
    if (firstBar == 0 && calls[i].fill.getFilled() && calls[i].fill.getColor() == Kyb::Color(7, 7, 7))
      firstBar = i;
    if (firstLine == 0 && calls[i].name == QLatin1String("drawPolygon") && !calls[i].closed)
      firstLine = i;
  }
  EXPECT_LT(firstBar, firstLine);
}

TEST_F(FigChartFixture, SplineWithoutBasePointsDrawsOnlySymbols)
{
  auto dataset = makeDataset(QStringLiteral("s"), {{0.0, 1.0}, {1.0, 3.0}, {2.0, 2.0}}, ChartParameters::SPLINE);
  ChartParameters parameters = dataset->getParameters();
  parameters.setVisualisation({Symbol::BOX, Kyb::Color(1, 2, 3)});
  parameters.setNumberOfBasePoints(0);
  dataset->setParameters(parameters);
  addData()->addDataset(dataset.release());
  update();
  RecordingPainter painter;
  drawAll(painter);
  EXPECT_EQ(countFilled(painter, Kyb::Color(1, 2, 3)), 3u);
  std::size_t curveLines = 0;
  for (const Call* call : callsNamed(painter, "drawLine"))
    curveLines += call->line.getColor() == Kyb::Color(1, 2, 3) ? 1 : 0;
  EXPECT_EQ(curveLines, 0u);
}

TEST_F(FigChartFixture, LargePointSetsAreDrawnInPassesOnScreen)
{
  std::vector<BaVec2d<double>> points;
  for (int i = 0; i < 25000; ++i)
    points.emplace_back(double(i), double(i % 7));
  auto dataset = makeDataset(QStringLiteral("s"), points, ChartParameters::POINTS);
  ChartParameters parameters = dataset->getParameters();
  parameters.setVisualisation({Symbol::BOX, Kyb::Color(1, 2, 3)});
  dataset->setParameters(parameters);
  addData()->addDataset(dataset.release());
  update();
  const std::size_t expected[] = {10000, 10000, 5000};
  for (int pass = 0; pass < 3; ++pass)
  {
    RecordingPainter painter;
    EXPECT_FALSE(chart.draw(&tokens, painter, pass));
    EXPECT_EQ(countFilled(painter, Kyb::Color(1, 2, 3)), expected[pass]);
  }
  RecordingPainter last;
  EXPECT_TRUE(chart.draw(&tokens, last, 3));
  EXPECT_EQ(countFilled(last, Kyb::Color(1, 2, 3)), 0u);
  RecordingPainter printer;
  printer.setMode(Painter::MODE_PRINT);
  EXPECT_TRUE(chart.draw(&tokens, printer, 0));
  EXPECT_EQ(countFilled(printer, Kyb::Color(1, 2, 3)), 25000u);
  EXPECT_EQ(tokens.getOpenCharts(), 0);
}

TEST_F(FigChartFixture, EmptyVisibleRangeDrawsNoDataSets)
{
  ChartData* data = addData();
  auto markers = makeDataset(QStringLiteral("m"), {{DBL_MAX, DBL_MAX}}, ChartParameters::X_MARKER);
  data->addDataset(markers.release());
  Axis axisX = chart.getAxisX();
  axisX.setRangeModeMin(Axis::RANGE_MANUAL);
  axisX.setRangeModeMax(Axis::RANGE_MANUAL);
  chart.setAxisX(axisX); // range (0, 0)
  update();
  RecordingPainter painter;
  EXPECT_TRUE(chart.draw(&tokens, painter, 0));
  for (const Call& call : painter.getCalls())
  {
    for (const BaVec2d<double>& point : call.points)
      EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y)) << call.name.toStdString();
  }
}

TEST_F(FigChartFixture, ChartValues)
{
  ChartData* data = addData();
  data->addDataset(makeDataset(QStringLiteral("empty"), {{DBL_MAX, 1.0}}).release());
  data->addDataset(makeDataset(QStringLiteral("one"), {{1.0, 2.0}}).release());
  data->addDataset(makeDataset(QStringLiteral("three"), {{1.0, 1.0}, {5.0, 2.0}, {-2.0, 3.0}}).release());
  update();
  struct Case
  {
    const char* token;
    Kyb::Value value;
  };
  const Case cases[] = {
      {"MIN_X_empty", Kyb::Value::UNKNOWN},
      {"AVERAGE_empty", Kyb::Value(0.0, nullptr)},
      {"VARIANCE_one", Kyb::Value::UNKNOWN},
      {"VARIANCE_three", Kyb::Value(1.0, nullptr)},
      {"STD_DEVIATION_three", Kyb::Value(1.0, nullptr)},
      {"MIN_X_three", Kyb::Value(-2.0, nullptr)},
      {"MAX_Y_three", Kyb::Value(3.0, nullptr)},
      {"NAME_three", Kyb::Value(QStringLiteral("three"))},
      {"MIN_X_missing", Kyb::Value::UNKNOWN},
      {"OTHER", Kyb::Value::UNKNOWN},
  };
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.token);
    EXPECT_EQ(chart.getValue(STAGE, data, QString::fromLatin1(item.token)), item.value);
  }
  EXPECT_EQ(chart.getValue(STAGE, nullptr, QStringLiteral("X_UNIT")).getType(), Kyb::Value(QString()).getType());
  // Without chart data nothing but the units is answered, and nothing is cached.
  EXPECT_EQ(chart.getValue(STAGE, nullptr, QStringLiteral("MAX_X_one")), Kyb::Value::UNKNOWN);
  EXPECT_EQ(chart.getValue(STAGE, data, QStringLiteral("MAX_X_one")), Kyb::Value(1.0, nullptr));
}

TEST_F(FigChartFixture, ValuesAreCachedUntilTheNextPass)
{
  ChartData* data = addData();
  data->addDataset(makeDataset(QStringLiteral("s"), {{1.0, 1.0}}).release());
  update();
  EXPECT_EQ(chart.getValue(STAGE, data, QStringLiteral("MAX_X_s")), Kyb::Value(1.0, nullptr));
  data->removeDataset(QStringLiteral("s"));
  data->addDataset(makeDataset(QStringLiteral("s"), {{9.0, 1.0}}).release());
  EXPECT_EQ(chart.getValue(STAGE, data, QStringLiteral("MAX_X_s")), Kyb::Value(1.0, nullptr));
  update();
  EXPECT_EQ(chart.getValue(STAGE, data, QStringLiteral("MAX_X_s")), Kyb::Value(9.0, nullptr));
}

TEST_F(FigChartFixture, StatisticsTokensAreOfferedWhenComputed)
{
  ChartData* data = addData();
  data->addDataset(makeDataset(QStringLiteral("s"), {{1.0, 1.0}}).release());
  std::vector<Kyb::TokenInfo> offered;
  chart.getTokens(data, &offered);
  EXPECT_EQ(offered.size(), 2u);
  data->setComputeStatistics(true);
  offered.clear();
  chart.getTokens(data, &offered);
  ASSERT_EQ(offered.size(), 10u);
  EXPECT_EQ(offered[2].token, QStringLiteral("NAME_s"));
  EXPECT_EQ(offered[9].token, QStringLiteral("STD_DEVIATION_s"));
  EXPECT_EQ(offered[9].category, Kyb::TokenInfo::CAT_STATISTICS);
}

// ---- Generic charts ------------------------------------------------------------------

namespace
{
GenericChart::Series series(const char* name)
{
  return {ChartInterface::DataToken(QString::fromLatin1(name)), ChartParameters()};
}
} // namespace

TEST(FigGenericChart, TokenIsDerivedAndRegistrationFollowsIt)
{
  FakeChartInterface chartInterface;
  Kyb::Fig2::Figure figure;
  figure.setChartInterface(&chartInterface);
  auto* chart = new GenericChart;
  figure.getRoot()->addChild(chart);
  EXPECT_TRUE(chart->getToken().isEmpty());
  chart->setTokenX(QStringLiteral("t"));
  EXPECT_TRUE(chart->getToken().isEmpty());
  chart->setData({series("a"), series("b")});
  const QString first = ChartInterface::createToken(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")});
  EXPECT_EQ(chart->getToken(), first);
  EXPECT_EQ(chartInterface.used, (std::vector<QString>{first}));
  chart->setData({series("a"), series("b"), series("c")});
  EXPECT_EQ(chartInterface.released, (std::vector<QString>{first}));
  EXPECT_EQ(chartInterface.getChartTokens(), (std::vector<QString>{chart->getToken()}));
  figure.setChartInterface(nullptr);
  EXPECT_TRUE(chartInterface.getChartTokens().empty());
}

TEST(FigGenericChart, MovedChartReleasesWhereItRegistered)
{
  FakeChartInterface first;
  FakeChartInterface second;
  Kyb::Fig2::Figure one;
  Kyb::Fig2::Figure two;
  one.setChartInterface(&first);
  two.setChartInterface(&second);
  auto* chart = new GenericChart;
  one.getRoot()->addChild(chart);
  chart->setTokenX(QStringLiteral("t"));
  chart->setData({series("a")});
  one.getRoot()->removeChild(chart);
  two.getRoot()->addChild(chart);
  delete two.getRoot()->removeChild(chart);
  EXPECT_TRUE(first.getChartTokens().empty());
  EXPECT_TRUE(second.getChartTokens().empty());
}

TEST(FigGenericChart, TokenDeleted)
{
  FakeChartInterface chartInterface;
  Kyb::Fig2::Figure figure;
  figure.setChartInterface(&chartInterface);
  auto* chart = new GenericChart;
  figure.getRoot()->addChild(chart);
  chart->setTokenX(QStringLiteral("t"));
  chart->setData({series("a"), series("b")});
  chartInterface.tokensX = {ChartInterface::DataToken(QStringLiteral("t"))};
  chartInterface.tokensY = {ChartInterface::DataToken(QStringLiteral("a")),
                            ChartInterface::DataToken(QStringLiteral("b"))};
  chart->update(STAGE, nullptr, nullptr);
  ASSERT_TRUE(chart->isValid());
  chartInterface.tokenDeleted();
  EXPECT_TRUE(chart->isValid());
  chartInterface.tokensY.pop_back();
  chartInterface.tokenDeleted();
  EXPECT_EQ(chart->getData().size(), 1u);
  EXPECT_FALSE(chart->isValid());
  chartInterface.tokensX.clear();
  chartInterface.tokenDeleted();
  EXPECT_TRUE(chart->getTokenX().isEmpty());
  EXPECT_TRUE(chart->getToken().isEmpty());
  EXPECT_TRUE(chartInterface.getChartTokens().empty());
}

TEST(FigGenericChart, ParameterText)
{
  GenericChart chart;
  chart.setTokenX(QStringLiteral("t"));
  chart.setData({series("a"), series("b")});
  QString text = chart.getParameterString();
  GenericChart read;
  read.createFromParameterString(text);
  EXPECT_EQ(read.getToken(), chart.getToken());
  EXPECT_EQ(read.getData().size(), 2u);

  QString unchanged = QStringLiteral(", show_current_stage=True");
  read.createFromParameterString(unchanged);
  EXPECT_EQ(read.getData().size(), 2u);
  auto entry = [](const char* key, const char* name) {
    return Kyb::Parse::createStringVector(
        QString::fromLatin1(key), {ChartInterface::DataToken(QString::fromLatin1(name)).getParameterString(QString()),
                                   ChartParameters().getParameterString(QString())});
  };
  QString gap = entry("chart_dataset_0", "x") + entry("chart_dataset_2", "z");
  read.createFromParameterString(gap);
  ASSERT_EQ(read.getData().size(), 1u);
  EXPECT_EQ(read.getData()[0].first.getName(), QStringLiteral("x"));
  QString blank = QStringLiteral(", token_x='  '");
  read.createFromParameterString(blank);
  EXPECT_TRUE(read.getData().empty());
}

TEST(FigGenericChart, BlockRoundTripAndNewerVersion)
{
  GenericChart chart;
  chart.setTokenX(QStringLiteral("t"));
  chart.setData({series("a"), series("b")});
  BlockStreams streams;
  chart.save(streams.writer(), 0, 0);
  GenericChart read;
  read.load(streams.reader(), 0, 0);
  EXPECT_EQ(read.getTokenX(), QStringLiteral("t"));
  EXPECT_EQ(read.getToken(), chart.getToken());
  ASSERT_EQ(read.getData().size(), 2u);
  EXPECT_EQ(read.getData()[1].first.getName(), QStringLiteral("b"));

  BlockStreams newer;
  Kyb::IO::OutStream& out = newer.writer();
  const GenericChart empty;
  empty.ChartBase::save(out, 0, 0);
  out.beginBlock(8, 7);
  out.writeString(QString());
  out.writeUInt(0);
  out.endBlock();
  try
  {
    read.load(newer.reader(), 0, 0);
    FAIL() << "no error";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_EQ(error.getText(), QStringLiteral("cannot load figure chart: wrong block version"));
  }
}

TEST(FigGenericChart, DescriptionsAndChartsMadeFromIt)
{
  FakeChartInterface chartInterface;
  Kyb::Fig2::Figure figure;
  figure.setChartInterface(&chartInterface);
  auto* generic = new GenericChart;
  figure.getRoot()->addChild(generic);
  ChartParameters bars;
  bars.setStyle(ChartParameters::BARS);
  generic->setTokenX(QStringLiteral("x"));
  generic->setData({{ChartInterface::DataToken(QStringLiteral("s"),
                                               std::vector<QString>{QStringLiteral("g1"), QStringLiteral("g2")}),
                     bars}});
  EXPECT_EQ(generic->getValue(STAGE, nullptr, QStringLiteral("X_VALUE")),
            Kyb::Value(QStringLiteral("description of x")));
  EXPECT_EQ(Chart().getValue(STAGE, nullptr, QStringLiteral("X_VALUE")), Kyb::Value::UNKNOWN);

  ChartData data;
  data.addDataset(makeDataset(QStringLiteral("s"), {{1.0, 1.0}}).release());
  data.addDataset(makeDataset(QStringLiteral("other"), {{1.0, 1.0}}).release());
  const Chart chart(*generic, &data);
  EXPECT_EQ(chart.getType(), Element::CHART);
  EXPECT_EQ(chart.getToken(), generic->getToken());
  EXPECT_EQ(data.getDataset(QStringLiteral("s"))->getParameters().getStyle(), ChartParameters::BARS);
  EXPECT_EQ(data.getDataset(QStringLiteral("other"))->getParameters().getStyle(), ChartParameters::LINE);
  EXPECT_FALSE(generic->isDatasetUsed(QStringLiteral("other")));
}

TEST_F(FigChartFixture, UpdateAreaCoversConnectorLinesOfLabels)
{
  addData();
  Kyb::Fig2::Figure figure;
  auto* label = new Kyb::Fig2::Label;
  label->setOrigin({200.0, 40.0});
  auto* shown = new Chart(chart);
  figure.getRoot()->addChild(shown);
  figure.getRoot()->addChild(label);
  label->connect(shown, QString());
  shown->computeDynamicData(STAGE, &tokens);
  bool reachesLabel = false;
  for (const BaVec2d<double>& point : shown->getUpdatePolygon().getPoints())
    reachesLabel = reachesLabel || point.x > 199.0;
  EXPECT_TRUE(reachesLabel);
}
