#include "fake_calculator.h"
#include "fake_chart_tokens.h"
#include "fig_axis.h"
#include "fig_chart.h"
#include "fig_chart_marker.h"
#include "fig_color_bar.h"
#include "recording_painter.h"

#include <gtest/gtest.h>

using Kyb::BaVec2d;
using Kyb::Fig2::Axis;
using Kyb::Fig2::Chart;
using Kyb::Fig2::ColorBar;
using Kyb::Fig2::FillStyle;
using Kyb::Fig2::LineChartMarker;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::NamedPointChartMarker;
using Kyb::Fig2::PointsChartMarker;
using Kyb::Fig2::Rotation;
using Kyb::Fig2::Testing::FakeCalculator;
using Kyb::Fig2::Testing::RecordingPainter;
using Call = RecordingPainter::Call;

namespace
{
std::size_t countNamed(const RecordingPainter& painter, const char* name)
{
  std::size_t count = 0;
  for (const Call& call : painter.getCalls())
    count += call.name == QLatin1String(name) ? 1 : 0;
  return count;
}

const Call* firstFilled(const RecordingPainter& painter, const Kyb::Color& color)
{
  for (const Call& call : painter.getCalls())
  {
    if (call.name == QLatin1String("drawPolygon") && call.fill.getFilled() && call.fill.getColor() == color)
      return &call;
  }
  return nullptr;
}
} // namespace

TEST(FigAxisDrawing, TicksAndLabelsOfABottomAxis)
{
  Axis axis(Axis::HORIZONTAL_BOTTOM);
  axis.setLength(100.0);
  axis.setRange({0.0, 10.0});
  axis.setTicks(1); // 0, 5, 10
  axis.update(0.0, 0.0, 0);
  RecordingPainter painter;
  axis.draw(painter, {10.0, 20.0}, Rotation());
  ASSERT_EQ(countNamed(painter, "drawLine"), 3u);
  const Call& tick = painter.getCalls()[0];
  EXPECT_EQ(tick.points[0], BaVec2d<double>(10.5, 20.0));
  EXPECT_EQ(tick.points[1], BaVec2d<double>(10.5, 23.0));
  const Call& label = painter.getCalls()[1];
  EXPECT_EQ(label.text, QStringLiteral("0.00"));
  EXPECT_EQ(label.points[0], BaVec2d<double>(10.0, 20.0 + 3.0 + Axis::SPACING));
}

TEST(FigAxisDrawing, NoTickMarksWithoutTickLengthAndNothingForHiddenLabels)
{
  FakeCalculator fake({1.0, 1.0});
  fake.setTextSize(QStringLiteral("0"), {60.0, 1.0});
  Axis axis(Axis::HORIZONTAL_BOTTOM);
  axis.setLength(100.0);
  axis.setRange({0.0, 10.0});
  axis.setTicks(1);
  axis.setDigits(0);
  axis.setTickLength(0.0);
  axis.update(0.0, 0.0, 0);
  RecordingPainter painter;
  axis.draw(painter, {0.0, 0.0}, Rotation());
  EXPECT_EQ(countNamed(painter, "drawLine"), 0u);
  // The inner label runs into the wide first one and is dropped.
  EXPECT_EQ(countNamed(painter, "drawText"), 2u);
}

TEST(FigAxisDrawing, LeftAxisLabelsAreRightAlignedAgainstTheTicks)
{
  FakeCalculator fake({2.0, 1.0});
  Axis axis(Axis::VERTICAL_LEFT);
  axis.setLength(50.0);
  axis.setRange({0.0, 1.0});
  axis.setTicks(1);
  axis.update(20.0, 0.0, 0);
  RecordingPainter painter;
  axis.draw(painter, {0.0, 0.0}, Rotation());
  const Call& tick = painter.getCalls()[0];
  const double y = 50.0 - axis.getTickPositions()[0];
  EXPECT_EQ(tick.points[0], BaVec2d<double>(20.0 - 3.0, y));
  EXPECT_EQ(tick.points[1], BaVec2d<double>(20.0, y));
  const Call& label = painter.getCalls()[1];
  EXPECT_EQ(label.points[0], BaVec2d<double>(20.0 - 3.0 - Axis::SPACING - 2.0, y - 0.5));
}

TEST(FigColorBarDrawing, FillIsProportionalAndLimited)
{
  struct Case
  {
    double value;
    double expectedHeight;
  };
  for (const Case& item : {Case{2.0, -10.0}, Case{-20.0, 20.0}})
  {
    SCOPED_TRACE(item.value);
    ColorBar bar;
    bar.setRange({-2.0, 4.0});
    bar.setValue(item.value, true);
    bar.setColor(Kyb::Color(9, 9, 9));
    RecordingPainter painter;
    bar.draw(painter, {0.0, 0.0}, {5.0, 40.0}, Rotation());
    const Call* fill = firstFilled(painter, Kyb::Color(9, 9, 9));
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->points[0], BaVec2d<double>(0.0, 20.0));
    EXPECT_DOUBLE_EQ(fill->points[2].y - fill->points[0].y, item.expectedHeight);
  }
}

TEST(FigColorBarDrawing, ZeroRangeDrawsNoFillButFrameAndSymbols)
{
  ColorBar bar;
  bar.setValue(1.0, true);
  bar.setColor(Kyb::Color(9, 9, 9));
  RecordingPainter painter;
  bar.draw(painter, {0.0, 0.0}, {6.0, 40.0}, Rotation());
  EXPECT_EQ(firstFilled(painter, Kyb::Color(9, 9, 9)), nullptr);
  EXPECT_EQ(countNamed(painter, "drawLine"), 1u + 2u + 1u); // centre line, plus, minus
  EXPECT_EQ(countNamed(painter, "drawPolygon"), 1u);        // the frame
}

TEST(FigColorBarDrawing, FixedBarLongerThanItsRectangleStartsAtTheTop)
{
  ColorBar bar;
  bar.setUseVariableLength(false);
  bar.setMinimumLength(30.0);
  bar.setValue(0.0, false);
  RecordingPainter painter;
  bar.draw(painter, {0.0, 5.0}, {4.0, 20.0}, Rotation());
  ASSERT_EQ(countNamed(painter, "drawPolygon"), 1u);
  const Call& frame = painter.getCalls()[0];
  EXPECT_EQ(frame.points[0], BaVec2d<double>(0.0, 5.0));
  EXPECT_EQ(frame.points[2], BaVec2d<double>(4.0, 35.0));
  ColorBar sideways = bar;
  sideways.setSide(ColorBar::Side_t(7));
  RecordingPainter nothing;
  sideways.draw(nothing, {0.0, 0.0}, {4.0, 20.0}, Rotation());
  EXPECT_TRUE(nothing.getCalls().empty());
}

TEST(FigChartMarkerDrawing, MarkersFollowTheChartSwitches)
{
  Kyb::Fig2::Testing::FakeChartTokens tokens;
  Chart chart;
  chart.setToken(QStringLiteral("c"));
  chart.setOrigin({50.0, 50.0});
  chart.setSize({100.0, 100.0});
  auto* data = new Kyb::Fig2::ChartData;
  data->addDataset(Kyb::Fig2::Testing::makeDataset(QStringLiteral("s"), {{0.0, 0.0}, {10.0, 10.0}}).release());
  tokens.setChart(QStringLiteral("c"), data);
  chart.computeDynamicData(Kyb::StageIdentifier(), &tokens);
  BaVec2d<double> size;
  BaVec2d<double> offset;
  chart.getSizeAndOffset(size, offset);

  const LineChartMarker line(5.0);
  const PointsChartMarker points({{1.0, 1.0}, {2.0, 2.0}});
  NamedPointChartMarker named({3.0, 3.0}, QString());
  RecordingPainter hidden;
  line.draw(hidden, chart, offset, size);
  points.draw(hidden, chart, offset, size);
  EXPECT_TRUE(hidden.getCalls().empty());
  named.draw(hidden, chart, offset, size);
  EXPECT_EQ(countNamed(hidden, "drawPolygon"), 1u);
  EXPECT_EQ(countNamed(hidden, "drawText"), 0u);

  chart.setShowCurrentStage(true);
  chart.setShowPointMarkers(true);
  RecordingPainter shown;
  line.draw(shown, chart, offset, size);
  points.draw(shown, chart, offset, size);
  named.setName(QStringLiteral("peak"));
  named.draw(shown, chart, offset, size);
  ASSERT_EQ(countNamed(shown, "drawLine"), 1u);
  const Call& stage = shown.getCalls()[1];
  EXPECT_NEAR(stage.points[0].x, chart.getFigureCoordinates({5.0, 0.0}).x, 1e-9);
  EXPECT_EQ(stage.points[0].y, offset.y);
  EXPECT_EQ(stage.points[1].y, offset.y + size.y);
  EXPECT_EQ(countNamed(shown, "drawText"), 1u);
  EXPECT_EQ(countNamed(shown, "setClipping"), 3u);
  EXPECT_EQ(countNamed(shown, "resetClipping"), 3u);
}

TEST(FigColorBarDrawing, HorizontalBarGrowsToTheRightWithMinusAtTheLeft)
{
  ColorBar bar;
  bar.setSide(ColorBar::TOP);
  bar.setRange({-4.0, 4.0});
  bar.setValue(2.0, true);
  bar.setColor(Kyb::Color(9, 9, 9));
  RecordingPainter painter;
  bar.draw(painter, {10.0, 0.0}, {40.0, 6.0}, Rotation());
  const Call* fill = firstFilled(painter, Kyb::Color(9, 9, 9));
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->points[0], BaVec2d<double>(30.0, 0.0));
  EXPECT_DOUBLE_EQ(fill->points[1].x - fill->points[0].x, 10.0);
  // k = min(6/3, 40/8) = 2: the minus line first, from L/20 on; the plus centred L - k - L/20 in.
  std::vector<const Call*> lines;
  for (const Call& call : painter.getCalls())
  {
    if (call.name == QLatin1String("drawLine"))
      lines.push_back(&call);
  }
  ASSERT_EQ(lines.size(), 1u + 2u + 1u);
  EXPECT_EQ(lines[1]->points[0], BaVec2d<double>(10.0 + 40.0 - 2.0 - 2.0 - 2.0, 3.0));
  EXPECT_EQ(lines[3]->points[0], BaVec2d<double>(10.0 + 2.0, 3.0));
  EXPECT_EQ(lines[3]->points[1], BaVec2d<double>(10.0 + 2.0 + 4.0, 3.0));
}

TEST(FigPainterVisualisation, LineWidthsAndSymbolsFollowTheBoxHeight)
{
  struct Case
  {
    double lineWidth;
    double expectedWidth;
  };
  for (const Case& item : {Case{0.1, 0.4}, Case{5.0, 4.0 / 3.0}, Case{1.0, 1.0}})
  {
    SCOPED_TRACE(item.lineWidth);
    Kyb::Fig2::ChartParameters parameters;
    LineStyle line = parameters.getLineStyle();
    line.setWidth(item.lineWidth);
    parameters.setLineStyle(line);
    Kyb::Fig2::Symbol symbol(Kyb::Fig2::Symbol::BOX, 10.0, false);
    parameters.setSymbol(symbol);
    RecordingPainter painter;
    painter.drawVisualisation({0.0, 0.0}, {12.0, 4.0}, parameters, Rotation());
    ASSERT_EQ(painter.getCalls().size(), 2u);
    EXPECT_DOUBLE_EQ(painter.getCalls()[0].line.getWidth(), item.expectedWidth);
    EXPECT_NEAR(painter.getCalls()[0].points[0].x, 1.2, 1e-12);
    EXPECT_EQ(painter.getCalls()[0].points[0].y, 2.0);
    // A box symbol of size 4 around the centre (6, 2).
    EXPECT_EQ(painter.getCalls()[1].points[0], BaVec2d<double>(8.0, 0.0));
  }
}
