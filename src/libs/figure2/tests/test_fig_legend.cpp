#include "fake_calculator.h"
#include "fake_legend_source.h"
#include "fig_figure.h"
#include "fig_group.h"
#include "fig_legend.h"
#include "recording_painter.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "leg_color_map.h"

#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::Element;
using Kyb::Fig2::Legend;
using Kyb::Fig2::LegendRect;
using Kyb::Fig2::LineStyle;
using Kyb::Fig2::Testing::FakeCalculator;
using Kyb::Fig2::Testing::FakeLegendSource;
using Kyb::Fig2::Testing::RecordingPainter;
namespace L2 = Kyb::Legend2;

namespace
{
const Kyb::StageIdentifier STAGE;

class FigLegendTest : public ::testing::Test
{
protected:
  FigLegendTest() : legend(new Legend)
  {
    legend->setOrigin({0.0, 0.0});
    legend->setSize({20.0, 60.0});
    figure.getRoot()->addChild(legend);
  }

  FakeLegendSource* addSource(double minimum, double maximum, bool mergeable = true)
  {
    auto* source = new FakeLegendSource;
    source->setRange(minimum, maximum);
    source->mergeable = mergeable;
    figure.getRoot()->addChild(source);
    legend->connect(source, QString());
    return source;
  }

  const L2::Data& shownData() const
  {
    const L2::Data* data = nullptr;
    legend->getLegendData(nullptr, &data, nullptr, nullptr);
    return *data;
  }

  const L2::Legend& shownLegend() const
  {
    const L2::Legend* shown = nullptr;
    legend->getLegendData(&shown, nullptr, nullptr, nullptr);
    return *shown;
  }

  void compute() { legend->computeDynamicData(STAGE, nullptr); }

  FakeCalculator calculator{{4.0, 2.0}};
  Kyb::Fig2::Figure figure;
  Legend* legend;
};

L2::HistogramData makeHistogram(std::vector<unsigned int> counts)
{
  L2::HistogramData histogram;
  histogram.setData(0.0, 1.0, counts);
  return histogram;
}

std::unique_ptr<Legend> blockRoundTrip(const Legend& legend)
{
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    legend.save(out, -1, -1);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  auto read = std::make_unique<Legend>();
  read->load(in, -1, -1);
  return read;
}
} // namespace

TEST_F(FigLegendTest, ElementModeWithoutSourcesShowsTheInvalidTitle)
{
  compute();
  EXPECT_FALSE(legend->isShownDataValid());
  EXPECT_EQ(legend->getTitle(), QStringLiteral("[invalid]"));
  EXPECT_EQ(legend->getNumberOfTickLabels(), 0u);
}

TEST_F(FigLegendTest, MergeableSourcesWidenTheRange)
{
  addSource(0.0, 2.0);
  addSource(1.0, 5.0);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  EXPECT_DOUBLE_EQ(shownData().getDynamicMinimum(), 0.0);
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 5.0);
  EXPECT_DOUBLE_EQ(shownData().getSigmaValue(), 2.5);
  EXPECT_DOUBLE_EQ(shownData().getAverage(), 2.5);
  EXPECT_EQ(shownLegend().getUnitData().getUnit(), &Kyb::uLength);
}

TEST_F(FigLegendTest, SourcesOfDifferentUnitsShowNoUnit)
{
  addSource(0.0, 2.0);
  addSource(1.0, 5.0)->legend = L2::Legend(&Kyb::uAngle);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  EXPECT_EQ(shownLegend().getUnitName(), QStringLiteral("-/-"));
}

TEST_F(FigLegendTest, FirstFixedSourceReplacesTheMergedValues)
{
  addSource(0.0, 2.0);
  addSource(10.0, 20.0, false);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  EXPECT_DOUBLE_EQ(shownData().getDynamicMinimum(), 10.0);
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 20.0);
}

TEST_F(FigLegendTest, InconsistentSourcesMakeTheDataInvalid)
{
  // A fixed source first, then a chart in another tolerance mode.
  addSource(10.0, 20.0, false)->toleranceMode = true;
  addSource(0.0, 2.0);
  compute();
  EXPECT_FALSE(legend->isShownDataValid());
  EXPECT_EQ(legend->getTitle(), QStringLiteral("[invalid]"));
}

TEST_F(FigLegendTest, FixedSourceInManualModeIsInvalidButNotInSnapshotMode)
{
  L2::Data stored;
  stored.setDynamicMinimum(-1.0);
  stored.setDynamicMaximum(1.0);
  legend->setLocalLegendData(L2::Legend(), stored);
  addSource(10.0, 20.0, false);
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  compute();
  EXPECT_FALSE(legend->isShownDataValid());
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_SNAPSHOT);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  EXPECT_DOUBLE_EQ(shownData().getDynamicMinimum(), -1.0);
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 1.0);
}

TEST_F(FigLegendTest, ManualModeWithoutSourcesShowsTheStoredData)
{
  L2::Data stored;
  stored.setDynamicMinimum(3.0);
  stored.setDynamicMaximum(4.0);
  legend->setLocalLegendData(L2::Legend(&Kyb::uTemp), stored);
  legend->setLocalToleranceParams(true, L2::ToleranceParams());
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  bool toleranceMode = false;
  legend->getLegendData(nullptr, nullptr, &toleranceMode, nullptr);
  EXPECT_TRUE(toleranceMode);
  EXPECT_EQ(shownLegend().getUnit(), &Kyb::uTemp);
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 4.0);
}

TEST_F(FigLegendTest, HistogramsMergeOnlyWhenEqual)
{
  addSource(0.0, 2.0)->histogram = makeHistogram({1, 2});
  FakeLegendSource* second = addSource(0.0, 2.0);
  second->histogram = makeHistogram({1, 2});
  compute();
  EXPECT_EQ(legend->getShownHistogram(), makeHistogram({1, 2}));
  second->histogram = makeHistogram({3, 2});
  compute();
  EXPECT_FALSE(legend->getShownHistogram().isValid());
}

TEST_F(FigLegendTest, ThreeDModeShowsTheGlobalMapAndFreezesIntoSnapshotMode)
{
  L2::Data global;
  global.setDynamicMinimum(7.0);
  global.setDynamicMaximum(8.0);
  L2::ColorMap::setGlobalLegendData(global);
  L2::ColorMap::setHistogramData(makeHistogram({4, 5}));
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_3D);
  EXPECT_FALSE(legend->isDataValid(STAGE, nullptr));
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 8.0);
  EXPECT_EQ(legend->getShownHistogram(), makeHistogram({4, 5}));

  legend->convertToSnapshotMode();
  L2::ColorMap::setGlobalLegendData(L2::Data());
  L2::ColorMap::clearHistogramData();
  EXPECT_EQ(legend->getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_SNAPSHOT);
  EXPECT_FALSE(legend->getParameterString().contains(QLatin1String(Legend::PARAM_LEGEND_DATA_MODE)));
  compute();
  EXPECT_DOUBLE_EQ(shownData().getDynamicMaximum(), 8.0);
  EXPECT_EQ(legend->getShownHistogram(), makeHistogram({4, 5}));
}

TEST_F(FigLegendTest, SnapshotConversionOnlyAppliesToThreeDMode)
{
  for (std::uint32_t mode : {Kyb::Fig2::LEGEND_DATA_MODE_ELEMENT, Kyb::Fig2::LEGEND_DATA_MODE_MANUAL})
  {
    legend->setLegendDataMode(mode);
    legend->convertToSnapshotMode();
    EXPECT_EQ(legend->getLegendDataMode(), mode);
  }
}

TEST(FigLegend, BlockRoundTripKeepsSettingsAndStoredData)
{
  Legend legend;
  legend.setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  legend.setBarWidth(3.5);
  legend.setEqualSizedBlocks(true);
  legend.setShowHistogram(true);
  legend.setTickStyle(LineStyle(0.3, LineStyle::DASHED, Kyb::Color(1, 2, 3)));
  L2::Data data;
  data.setDynamicMaximum(9.0);
  legend.setLocalLegendData(L2::Legend(&Kyb::uAngle), data);
  legend.setLocalToleranceParams(true, L2::ToleranceParams());
  auto read = blockRoundTrip(legend);
  EXPECT_EQ(read->getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  EXPECT_DOUBLE_EQ(read->getBarWidth(), 3.5);
  EXPECT_TRUE(read->hasEqualSizedBlocks());
  EXPECT_TRUE(read->getShowHistogram());
  EXPECT_EQ(read->getTickStyle(), legend.getTickStyle());
  const L2::Legend* stored = nullptr;
  const L2::Data* storedData = nullptr;
  read->getLocalLegendData(&stored, &storedData);
  EXPECT_EQ(stored->getUnit(), &Kyb::uAngle);
  EXPECT_EQ(*storedData, data);
  bool showTolerances = false;
  read->getLocalToleranceParams(&showTolerances, nullptr);
  EXPECT_TRUE(showTolerances);
}

TEST(FigLegend, OwnBlockComesBeforeTheElementBase)
{
  Legend legend;
  legend.setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    legend.save(out, -1, -1);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 7u);
  std::uint32_t mode = 99;
  in.readUInt(&mode);
  EXPECT_EQ(mode, Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
}

TEST(FigLegend, OlderBlockTakesTheModeFromItsFlag)
{
  FakeCalculator calculator{{4.0, 2.0}};
  Legend source;
  source.setShowHistogram(true);
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    out.beginBlock(Kyb::IO::Stream::blockSize(1 + 1 + 8), 4);
    out.writeBool(false);
    out.writeBool(true);
    out.writeDouble(2.5);
    out.endBlock();
    source.AreaBase::save(out, -1, -1);
    source.getTickBoxStyle().save(out);
    source.getTickStyle().save(out);
    L2::Legend().save(&out);
    L2::Data().save(&out);
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  Legend read;
  read.setLocalToleranceParams(true, L2::ToleranceParams());
  read.load(in, -1, -1);
  EXPECT_EQ(read.getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  EXPECT_TRUE(read.hasEqualSizedBlocks());
  EXPECT_DOUBLE_EQ(read.getBarWidth(), 2.5);
  EXPECT_FALSE(read.getShowHistogram());
  bool showTolerances = true;
  read.getLocalToleranceParams(&showTolerances, nullptr);
  EXPECT_FALSE(showTolerances);
  EXPECT_FALSE(read.getLocalHistogramData().isValid());

  // Older legends were wider than their content: the first vertical layout shrinks them once.
  read.setSize({40.0, 60.0});
  read.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  const double shrunk = read.getSize().x;
  EXPECT_LT(shrunk, 40.0);
  read.computeDynamicData(Kyb::StageIdentifier(), nullptr);
  EXPECT_DOUBLE_EQ(read.getSize().x, shrunk);
}

TEST(FigLegend, NewerBlockIsRefused)
{
  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    out.beginBlock(Kyb::IO::Stream::blockSize(15), 8);
    out.writeUInt(0);
    out.writeBool(false);
    out.writeDouble(5.0);
    out.writeBool(false);
    out.writeBool(false);
    out.endBlock();
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  Legend read;
  try
  {
    read.load(in, -1, -1);
    FAIL() << "a newer block was read";
  }
  catch (const Kyb::IO::StreamException& error)
  {
    EXPECT_TRUE(error.getText().contains(QStringLiteral("wrong block version")));
  }
}

TEST(FigLegend, TextFormRoundTrip)
{
  Legend legend;
  legend.setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_3D);
  legend.setBarWidth(4.25);
  legend.setShowHistogram(true);
  legend.setLocalToleranceParams(true, L2::ToleranceParams());
  std::stringstream text;
  text.imbue(std::locale::classic());
  legend.saveToStream(text);
  Legend read;
  read.loadFromStream(text);
  ASSERT_FALSE(text.fail());
  EXPECT_EQ(read.getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_3D);
  EXPECT_DOUBLE_EQ(read.getBarWidth(), 4.25);
  EXPECT_TRUE(read.getShowHistogram());
  bool showTolerances = false;
  read.getLocalToleranceParams(&showTolerances, nullptr);
  EXPECT_TRUE(showTolerances);
}

TEST(FigLegend, TextFormVersionZeroFailsAndNewerIsRefused)
{
  std::stringstream zero("0 1 2");
  Legend read;
  read.loadFromStream(zero);
  EXPECT_TRUE(zero.fail());
  std::stringstream newer("4 0 0 5");
  EXPECT_THROW(read.loadFromStream(newer), Kyb::IO::StreamException);
}

TEST(FigLegend, ParameterStringRoundTripAndModeWords)
{
  Legend legend;
  legend.setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  legend.setBarWidth(2.5);
  legend.setEqualSizedBlocks(true);
  QString text = legend.getParameterString();
  Legend read;
  read.createFromParameterString(text);
  EXPECT_EQ(read.getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  EXPECT_DOUBLE_EQ(read.getBarWidth(), 2.5);
  EXPECT_TRUE(read.hasEqualSizedBlocks());

  // The older flag is read after the mode word and wins.
  QString both = legend.getParameterString() + Kyb::Parse::createBool(Legend::PARAM_USE_DATA_FROM_ELEMENT, true);
  read.createFromParameterString(both);
  EXPECT_EQ(read.getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_ELEMENT);

  QString unknown = Kyb::Parse::createString(Legend::PARAM_LEGEND_DATA_MODE, QStringLiteral("sometimes"));
  EXPECT_THROW(read.createFromParameterString(unknown), Kyb::ParamError);
}

TEST_F(FigLegendTest, OrientationFollowsTheDrawingSize)
{
  legend->setSize({20.0, 20.0});
  compute();
  EXPECT_GT(legend->getBarRect().height, legend->getBarRect().width);
  legend->setSize({20.0, 19.9});
  compute();
  EXPECT_GT(legend->getBarRect().width, legend->getBarRect().height);
}

TEST_F(FigLegendTest, VerticalLayoutWithoutTitleOrExtrema)
{
  L2::Legend stored;
  stored.setUnitData(Kyb::UnitData(QString()));
  stored.setUseExtremaColors(false);
  L2::Data data;
  data.setDynamicMaximum(1.0);
  legend->setLocalLegendData(stored, data);
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  legend->setMargin(0.0);
  legend->setSpacing(0.5);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  ASSERT_TRUE(legend->getTitle().isEmpty());
  EXPECT_DOUBLE_EQ(legend->getBarRect().y, 0.05);
  EXPECT_DOUBLE_EQ(legend->getBarLength(), 60.0 - 0.1);
  EXPECT_DOUBLE_EQ(legend->getLabelAreaRect().x, 0.05 + 5.0 + 0.05 + 0.5);
}

TEST_F(FigLegendTest, InvalidDataDrawsTheEmptyBarCentredUnderTheTitle)
{
  calculator.setTextSize(QStringLiteral("[invalid]"), {30.0, 2.0});
  legend->setSize({40.0, 60.0});
  legend->setMargin(1.0);
  legend->setShowHistogram(true);
  compute();
  ASSERT_FALSE(legend->isShownDataValid());
  // Bar of width 5 plus tick box 0.1 plus histogram 10.1 fit under a title of 30.
  EXPECT_DOUBLE_EQ(legend->getBarRect().x, 1.0 + (10.1 + 30.0 - 5.0) / 2.0);
  EXPECT_DOUBLE_EQ(legend->getHistogramRect().x, 1.0 + (30.0 - 5.0 - 10.1) / 2.0);
  RecordingPainter painter;
  legend->draw(nullptr, painter, 0);
  for (const auto& call : painter.getCalls())
  {
    EXPECT_NE(call.name, "drawLine");
    if (call.name == "drawText")
    {
      EXPECT_EQ(call.text, QStringLiteral("[invalid]"));
    }
  }
  painter.clear();
  legend->draw(nullptr, painter, 1);
  EXPECT_TRUE(painter.getCalls().empty());
}

TEST_F(FigLegendTest, EmptyHistogramDrawsOnlyItsBoxAndTicks)
{
  addSource(0.0, 10.0)->histogram = makeHistogram({0, 0, 0});
  legend->setShowHistogram(true);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  ASSERT_TRUE(legend->getShownHistogram().isValid());
  RecordingPainter painter;
  legend->draw(nullptr, painter, 0);
  const std::size_t innerTicks = legend->getTickPositions().size() - 2;
  std::size_t lines = 0;
  for (const auto& call : painter.getCalls())
  {
    if (call.name != "drawLine")
      continue;
    ++lines;
    for (const BaVec2d<double>& point : call.points)
      EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y));
  }
  // The inner ticks across the bar and across the histogram, no histogram curve.
  EXPECT_EQ(lines, 2 * innerTicks);
}

TEST_F(FigLegendTest, LabelIndicesOutsideTheTicksHaveNoTableIndex)
{
  addSource(0.0, 10.0);
  compute();
  EXPECT_EQ(legend->getLUTIndexForLabelIndex(unsigned(legend->getLabels().size() + 5)), -1);
}

TEST(FigLegend, OlderParameterSyntax)
{
  Legend legend;
  legend.setShowHistogram(true);
  QString text = "legend_data_mode%s=manual use_data_from_element%b=false bar_width%d=2.5 equal_sized_blocks%b=true";
  legend.createFromV541ParameterString(text);
  EXPECT_EQ(legend.getLegendDataMode(), Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  EXPECT_DOUBLE_EQ(legend.getBarWidth(), 2.5);
  EXPECT_TRUE(legend.hasEqualSizedBlocks());
  EXPECT_FALSE(legend.getShowHistogram());
  QString unknown = "legend_data_mode%s=sometimes";
  EXPECT_THROW(legend.createFromV541ParameterString(unknown), Kyb::ParamError);
}

namespace
{
// A discrete table with entries at 0, 1, 7 and 9.
L2::Legend unevenDiscreteLegend()
{
  L2::Legend legend(nullptr);
  legend.setScaleMode(L2::ScaleFixed);
  legend.setUseExtremaColors(false);
  L2::LUT lut;
  lut.setDiscrete(true);
  for (double value : {0.0, 1.0, 7.0, 9.0})
    lut.insertEntry(value, Kyb::Color(0, 0, 255), true);
  legend.setLUT(lut);
  return legend;
}
} // namespace

// Equal sized blocks on a horizontal bar of length 9 (the width less the tick box), spacing 0.4.
class FigLegendBlocksTest : public FigLegendTest
{
protected:
  void computeEqualBlocks()
  {
    legend->setLocalLegendData(unevenDiscreteLegend(), L2::Data());
    legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
    legend->setMargin(0.0);
    legend->setSpacing(0.4);
    legend->setBarWidth(1.0);
    legend->setSize({9.1, 6.0});
    legend->setEqualSizedBlocks(true);
    compute();
  }
};

TEST_F(FigLegendBlocksTest, EqualSizedBlocksAreOutlinedAndSeparated)
{
  computeEqualBlocks();
  ASSERT_TRUE(legend->isShownDataValid());
  ASSERT_DOUBLE_EQ(legend->getBarLength(), 9.0);
  const std::vector<double>& ticks = legend->getTickPositions();
  ASSERT_EQ(ticks.size(), 4u);
  for (std::size_t i = 0; i < ticks.size(); ++i)
    EXPECT_NEAR(ticks[i], 3.0 * double(i), 1e-12);

  const double barX = legend->getDrawingOrigin().x + legend->getBarRect().x;
  const struct
  {
    double x;
    double width;
  } boxes[] = {{0.0, 2.8}, {3.2, 2.6}, {6.2, 2.8}};
  for (unsigned int i = 0; i < 3; ++i)
  {
    LegendRect box;
    ASSERT_TRUE(legend->getColorBoxRect(i, &box));
    EXPECT_NEAR(box.x - barX, boxes[i].x, 1e-12) << i;
    EXPECT_NEAR(box.width, boxes[i].width, 1e-12) << i;
  }
  LegendRect none;
  EXPECT_FALSE(legend->getColorBoxRect(3, &none));

  RecordingPainter painter;
  legend->draw(nullptr, painter, 0);
  std::size_t outlines = 0;
  for (const auto& call : painter.getCalls())
  {
    EXPECT_NE(call.name, "drawLine");
    if (call.name == "drawPolygon" && call.line == legend->getTickBoxStyle() && !call.fill.getFilled())
      ++outlines;
  }
  EXPECT_EQ(outlines, 3u);
}

TEST_F(FigLegendBlocksTest, HorizontalLabelsThatOverlapThePreviousOneAreHidden)
{
  // Every label is 4 wide: the end labels stand in the title row, the inner
  // ones below the bar at 3 and 6, where the second overlaps the first.
  computeEqualBlocks();
  ASSERT_EQ(legend->getLabels().size(), 4u);
  EXPECT_EQ(legend->getLabelVisibility(), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(legend->getNumberOfTickLabels(), 4u);
  LegendRect rect;
  EXPECT_TRUE(legend->getValueLabelRect(1, &rect));
  EXPECT_FALSE(legend->getValueLabelRect(2, &rect));
}

TEST_F(FigLegendTest, ToleranceClassesAreDrawnAsSeparatedBlocksWithTheirColours)
{
  const L2::ToleranceParams params;
  legend->setLocalToleranceParams(true, params);
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  legend->setSpacing(0.4);
  compute();
  ASSERT_TRUE(legend->isShownDataValid());
  const std::vector<L2::TolerancePassType_t> classes = params.getPassTypesForDrawing();
  ASSERT_GE(classes.size(), 2u);
  ASSERT_EQ(legend->getLabels(), params.getStringsForDrawing());
  EXPECT_EQ(legend->getTitle(), QStringLiteral("[%1]").arg(params.getTitle()));
  const double length = legend->getBarLength();
  const double block = length / double(classes.size());
  LegendRect first;
  LegendRect second;
  ASSERT_TRUE(legend->getColorBoxRect(0, &first));
  ASSERT_TRUE(legend->getColorBoxRect(1, &second));
  // Vertical: the first class at the bottom, each block giving up half the spacing towards its neighbours.
  EXPECT_NEAR(first.height, block - 0.2, 1e-9);
  EXPECT_NEAR(first.y - (second.y + second.height), 0.4, 1e-9);

  RecordingPainter painter;
  legend->draw(nullptr, painter, 0);
  std::vector<Kyb::Color> fills;
  for (const auto& call : painter.getCalls())
  {
    EXPECT_NE(call.name, "drawLine");
    if (call.name == "drawPolygon" && call.fill.getFilled() && call.line.getStyle() == LineStyle::NONE)
      fills.push_back(call.fill.getColor());
  }
  std::vector<Kyb::Color> expected;
  for (L2::TolerancePassType_t type : classes)
    if (params.isColorValid(type))
      expected.push_back(params.getColor(type));
  // The background fill of the element comes first.
  ASSERT_EQ(fills.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<Kyb::Color>(fills.begin() + 1, fills.end()), expected);
}

TEST_F(FigLegendTest, SizeGrowsToTheMinimumAroundThePivot)
{
  legend->setLegendDataMode(Kyb::Fig2::LEGEND_DATA_MODE_MANUAL);
  legend->setSize({1.0, 60.0});
  legend->setOrigin({10.0, 0.0});
  legend->setPivotAlignmentX(Kyb::ALIGN_END);
  compute();
  const double width = legend->getSize().x;
  EXPECT_GT(width, 1.0);
  EXPECT_DOUBLE_EQ(width, legend->getMinimumSize().x);
  EXPECT_DOUBLE_EQ(legend->getOrigin().x, 10.0 - (width - 1.0) / 2.0);
}
