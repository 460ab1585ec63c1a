#include "block_streams.h"
#include "fake_chart_tokens.h"
#include "fig_chart_data.h"
#include "fig_chart_marker.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_param_error.h"
#include "kyb_unit.h"
#include "token_container.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <sstream>

using Kyb::BaVec2d;
using Kyb::Fig2::ChartData;
using Kyb::Fig2::ChartDataset;
using Kyb::Fig2::ChartMarker;
using Kyb::Fig2::ChartParameters;
using Kyb::Fig2::ChartPoint;
using Kyb::Fig2::ChartVisualisation;
using Kyb::Fig2::LineChartMarker;
using Kyb::Fig2::NamedPointChartMarker;
using Kyb::Fig2::PointsChartMarker;
using Kyb::Fig2::Symbol;
using Kyb::Fig2::Testing::BlockStreams;
using Kyb::Fig2::Testing::makeDataset;

namespace
{
const BaVec2d<double> EMPTY_RANGE(DBL_MAX, -DBL_MAX);

QString streamError(const std::function<void()>& action)
{
  try
  {
    action();
  }
  catch (const Kyb::IO::StreamException& error)
  {
    return error.getText();
  }
  return QString();
}

// Writes a chart data block of an older version with the given fields (no data sets, no info points).
void writeOldChartData(Kyb::IO::OutStream& out, std::uint32_t version, double markerX,
                       const std::vector<double>& markerValues, bool oldMarkerFlag)
{
  std::uint32_t size = 4 + 4 + 4; // data set count, info count, info colour
  if (version >= 8)
    size += 2;
  if (version >= 3)
    size += 32;
  if (version >= 12)
    size += 2;
  if (version >= 6 && version <= 12)
    size += 1;
  if (version >= 2 && version <= 12)
    size += 8;
  if (version >= 7 && version <= 12)
    size += 4 + 8 * std::uint32_t(markerValues.size());
  if (version >= 4)
    size += 1;
  if (version >= 5)
    size += 1;
  if (version >= 11)
    size += 2;
  out.beginBlock(size, version);
  out.writeUInt(0);
  out.writeUInt(0);
  out.writeColor(Kyb::Color(1, 2, 3));
  if (version >= 8)
  {
    out.writeBool(true);
    out.writeBool(false);
  }
  if (version >= 3)
  {
    Kyb::IO::writeVec2d(out, {1.0, 2.0});
    Kyb::IO::writeVec2d(out, {3.0, 4.0});
  }
  if (version >= 12)
  {
    out.writeBool(true);
    out.writeBool(true);
  }
  if (version >= 6 && version <= 12)
    out.writeBool(oldMarkerFlag);
  if (version >= 2 && version <= 12)
    out.writeDouble(markerX);
  if (version >= 7 && version <= 12)
  {
    out.writeUInt(std::uint32_t(markerValues.size()));
    for (double value : markerValues)
      out.writeDouble(value);
  }
  if (version >= 4)
    out.writeBool(false);
  if (version >= 5)
    out.writeBool(false);
  if (version >= 11)
  {
    out.writeBool(false);
    out.writeBool(false);
  }
  out.endBlock();
}
} // namespace

TEST(FigChartVisualisation, DefaultLooksCycleThroughSymbolsAndColours)
{
  EXPECT_EQ(ChartVisualisation::getNumberOfVisualisations(), 117u);
  const ChartVisualisation first = ChartVisualisation::getVisualisation(0);
  EXPECT_EQ(first.getSymbolType(), Symbol::getAllSymbols()[1]);
  EXPECT_EQ(first.getColor(), Kyb::Color(0, 0, 128));
  EXPECT_EQ(ChartVisualisation::getVisualisation(9), first);
  const ChartVisualisation last = ChartVisualisation::getVisualisation(117);
  EXPECT_EQ(last.getSymbolType(), Symbol::getAllSymbols()[10]);
  EXPECT_EQ(last.getColor(), Kyb::Color(0, 0, 128));
  EXPECT_EQ(ChartVisualisation::getVisualisation(118), ChartVisualisation::getVisualisation(1));
  for (unsigned int i = 0; i < 200; ++i)
    EXPECT_NE(ChartVisualisation::getVisualisation(i).getColor(), Kyb::Color(255, 255, 255));
}

TEST(FigChartVisualisation, OrderIgnoresAlpha)
{
  const ChartVisualisation a(Symbol::BOX, Kyb::Color(1, 2, 3, 0));
  const ChartVisualisation b(Symbol::BOX, Kyb::Color(1, 2, 3, 255));
  EXPECT_FALSE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_NE(a, b);
  EXPECT_TRUE(ChartVisualisation(Symbol::CIRCLE, Kyb::Color(9, 9, 9)) < a);
}

TEST(FigChartParameters, DefaultsAndVisualisation)
{
  ChartParameters parameters;
  EXPECT_TRUE(parameters.getUseDefaultName());
  EXPECT_EQ(parameters.getStyle(), ChartParameters::LINE);
  EXPECT_EQ(parameters.getSymbol().getType(), Symbol::CIRCLE);
  EXPECT_DOUBLE_EQ(parameters.getSymbol().getSize(), 0.5);
  EXPECT_EQ(parameters.getLineStyle().getColor(), Kyb::Color(56, 56, 180));
  EXPECT_TRUE(parameters.getFillStyle().getFilled());
  EXPECT_EQ(parameters.getNumberOfBasePoints(), 100u);
  parameters.setVisualisation(ChartVisualisation(Symbol::STAR, Kyb::Color(1, 2, 3)));
  EXPECT_EQ(parameters.getSymbol().getType(), Symbol::STAR);
  EXPECT_EQ(parameters.getLineStyle().getColor(), Kyb::Color(1, 2, 3));
  EXPECT_EQ(parameters.getFillStyle().getColor(), Kyb::Color(1, 2, 3));
  EXPECT_EQ(parameters.getVisualisation(), ChartVisualisation(Symbol::STAR, Kyb::Color(1, 2, 3)));
}

TEST(FigChartParameters, StyleNames)
{
  EXPECT_EQ(ChartParameters::getStyleParameterName(ChartParameters::X_MARKER), QStringLiteral("x_marker"));
  EXPECT_EQ(ChartParameters::getStyleName(ChartParameters::LINE), QStringLiteral("lines"));
  EXPECT_TRUE(ChartParameters::getStyleParameterName(ChartParameters::Style_t(7)).isEmpty());
  EXPECT_TRUE(ChartParameters::getStyleName(ChartParameters::Style_t(7)).isEmpty());
  EXPECT_EQ(ChartParameters::getAllStyles().size(), 7u);
}

TEST(FigChartParameters, BlockRoundTripAndDeclaredSize)
{
  ChartParameters parameters;
  parameters.setName(QStringLiteral("set A"));
  parameters.setShowGroupName(true);
  parameters.setStyle(ChartParameters::SPIKES);
  parameters.setComputeColor(true);
  parameters.setNumberOfBasePoints(7);
  BlockStreams streams;
  parameters.save(streams.writer());
  Kyb::IO::InStream& in = streams.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockVersion(), 5u);
  EXPECT_EQ(in.getBlockSize(), Kyb::IO::Stream::sizeOf(QStringLiteral("set A")) + 11);
  ChartParameters read;
  read.load(streams.reader());
  EXPECT_EQ(read, parameters);
}

TEST(FigChartParameters, OldBlocks)
{
  for (std::uint32_t version : {1u, 4u})
  {
    SCOPED_TRACE(version);
    BlockStreams streams;
    Kyb::IO::OutStream& out = streams.writer();
    const QString name = QStringLiteral("old");
    out.beginBlock(Kyb::IO::Stream::sizeOf(name) * (version >= 3) + (version >= 4) + 4 + 1 + 4 + 4 * (version == 1),
                   version);
    if (version >= 3)
      out.writeString(name);
    if (version >= 4)
      out.writeBool(false);
    out.writeUInt(ChartParameters::POINTS);
    out.writeBool(true);
    out.writeUInt(42);
    if (version == 1)
      out.writeUInt(99);
    out.endBlock();
    const ChartParameters defaults;
    defaults.getSymbol().save(out);
    defaults.getLineStyle().save(out);
    defaults.getFillStyle().save(out);
    ChartParameters read;
    read.setShowGroupName(true);
    read.load(streams.reader());
    EXPECT_EQ(read.getName(), version >= 3 ? name : QString());
    EXPECT_EQ(read.getUseDefaultName(), version < 4);
    EXPECT_FALSE(read.getShowGroupName());
    EXPECT_EQ(read.getStyle(), ChartParameters::POINTS);
    EXPECT_TRUE(read.getComputeColor());
    EXPECT_EQ(read.getNumberOfBasePoints(), 42u);
  }
}

TEST(FigChartParameters, TextFormKeepsNamesWithBlanks)
{
  ChartParameters parameters;
  parameters.setName(QStringLiteral("two words  and more"));
  parameters.setStyle(ChartParameters::BARS);
  parameters.setShowGroupName(true);
  std::stringstream text;
  text << parameters;
  ChartParameters read;
  text >> read;
  EXPECT_EQ(read, parameters);
}

TEST(FigChartParameters, ParameterTextAndUnknownStyle)
{
  ChartParameters parameters;
  parameters.setName(QStringLiteral("n"));
  parameters.setStyle(ChartParameters::Y_MARKER);
  parameters.setNumberOfBasePoints(3);
  QString text = parameters.getParameterString(QStringLiteral("p"));
  EXPECT_TRUE(text.contains(QStringLiteral("p_spline_base_points=")));
  ChartParameters read;
  read.createFromParameterString(text, QStringLiteral("p"));
  EXPECT_EQ(read, parameters);
  QString bad = QStringLiteral(", style='wiggles'");
  EXPECT_THROW(read.createFromParameterString(bad, QString()), Kyb::ParamError);
}

TEST(FigChartDataset, RangesCoverOnlyValidFinitePoints)
{
  ChartDataset dataset(QStringLiteral("s"));
  BaVec2d<double> rangeX;
  BaVec2d<double> rangeY;
  dataset.getRange(&rangeX, &rangeY);
  EXPECT_EQ(rangeX, EMPTY_RANGE);
  dataset.addPoint(ChartPoint(0, {DBL_MAX, 5.0}, 0.0));
  dataset.addPoint(ChartPoint(1, {std::numeric_limits<double>::infinity(), 5.0}, 0.0));
  dataset.getRange(&rangeX, &rangeY);
  EXPECT_EQ(rangeX, EMPTY_RANGE);
  EXPECT_EQ(rangeY, EMPTY_RANGE);
  dataset.addPoint(ChartPoint(2, {2.0, -1.0}, 0.0));
  dataset.addPoint(ChartPoint(3, {-3.0, 4.0}, 0.0));
  dataset.getRange(&rangeX, &rangeY);
  EXPECT_EQ(rangeX, BaVec2d<double>(-3.0, 2.0));
  EXPECT_EQ(rangeY, BaVec2d<double>(-1.0, 4.0));
  EXPECT_EQ(dataset.getNumberOfPoints(), 4u);
  EXPECT_FALSE(dataset.getPointBegin(0)->isValid());
  EXPECT_TRUE(dataset.pointExists(3));
  EXPECT_EQ(dataset.getPointBegin(4), dataset.getPointEnd());
}

TEST(FigChartDataset, FirstVersionGetsItsRangesFromItsPoints)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  out.beginBlock(Kyb::IO::Stream::sizeOf(QStringLiteral("id")) + Kyb::IO::Stream::sizeOf(QStringLiteral("t")) + 4, 1);
  out.writeString(QStringLiteral("id"));
  out.writeString(QStringLiteral("t"));
  out.writeUInt(2);
  out.endBlock();
  ChartPoint(0, {1.0, 2.0}, 0.0).save(out);
  ChartPoint(1, {-1.0, 5.0}, 0.0).save(out);
  ChartParameters().save(out);
  ChartDataset read{QString()};
  read.load(streams.reader());
  BaVec2d<double> rangeX;
  BaVec2d<double> rangeY;
  read.getRange(&rangeX, &rangeY);
  EXPECT_EQ(rangeX, BaVec2d<double>(-1.0, 1.0));
  EXPECT_EQ(rangeY, BaVec2d<double>(2.0, 5.0));
  EXPECT_EQ(read.getDisplayText(), QStringLiteral("t"));
}

TEST(FigChartDataset, ToStringGivesTwoDecimals)
{
  auto dataset = makeDataset(QStringLiteral("s"), {{1.0, 2.0}, {3.5, 4.0}});
  EXPECT_EQ(dataset->toString(), QStringLiteral("Chart Dataset ID: s\n  Points: 2\n  Range X: 1.00, 3.50\n"
                                                "  Range Y: 2.00, 4.00\n  Display text: s\n"));
}

TEST(FigChartData, LegendDataFromAllValidYValues)
{
  ChartData data;
  data.computeLegendData();
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* legendData = nullptr;
  ASSERT_TRUE(data.getLegendData(&legend, &legendData));
  // An empty range: the legend data bound the start values to their own limits.
  EXPECT_GT(legendData->getDynamicMinimum(), legendData->getDynamicMaximum());
  EXPECT_EQ(legendData->getAverage(), 0.0);
  EXPECT_EQ(legendData->getSigmaValue(), 0.0);
  data.addDataset(makeDataset(QStringLiteral("a"), {{0.0, 1.0}, {0.0, DBL_MAX}, {1.0, 3.0}}).release());
  data.computeLegendData();
  data.getLegendData(&legend, &legendData);
  EXPECT_DOUBLE_EQ(legendData->getAverage(), 2.0);
  EXPECT_DOUBLE_EQ(legendData->getSigmaValue(), 1.0); // population sigma
  data.clear();
  EXPECT_FALSE(data.getLegendData(&legend, &legendData));
  EXPECT_EQ(legend, nullptr);
}

TEST(FigChartDataDeathTest, DuplicateAndUnknownIds)
{
  ChartData data;
  data.addDataset(makeDataset(QStringLiteral("a"), {}).release());
  EXPECT_DEATH(data.addDataset(makeDataset(QStringLiteral("a"), {}).release()), "Duplicate dataset id");
  EXPECT_DEATH(data.removeDataset(QStringLiteral("b")), "Dataset not found");
  EXPECT_DEATH(data.getDataset(QStringLiteral("b")), "Dataset does not exist");
}

TEST(FigChartData, ClearKeepsTokenDataInfoPointsAndUnits)
{
  ChartData data;
  auto* container = new Kyb::TokenContainer();
  data.setTokenContainer(container);
  data.setTokenInterface(container);
  data.getInfoPoints().push_back({1.0, 2.0});
  data.setUnitX(Kyb::UnitData());
  data.addDataset(makeDataset(QStringLiteral("a"), {{1.0, 1.0}}).release());
  data.addMarker(new LineChartMarker(2.0));
  data.clear();
  EXPECT_EQ(data.getDatasetBegin(), data.getDatasetEnd());
  EXPECT_EQ(data.getChartMarkerBegin(), data.getChartMarkerEnd());
  EXPECT_EQ(data.getTokenContainer(), container);
  EXPECT_EQ(data.getTokenInterface(), container);
  EXPECT_EQ(data.getInfoPoints().size(), 1u);
  EXPECT_FALSE(data.getUnitX().hasUnit());
}

TEST(FigChartData, CopyKeepsKeysThatDifferFromOwnIds)
{
  ChartData data;
  data.addDataset(makeDataset(QStringLiteral("a"), {{1.0, 1.0}}).release());
  data.addDataset(makeDataset(QStringLiteral("b"), {{2.0, 2.0}}).release());
  // Renamed after adding: both data sets now carry the own id "same".
  for (auto entry = data.getDatasetBegin(); entry != data.getDatasetEnd(); ++entry)
    entry->second->setId(QStringLiteral("same"));
  auto* container = new Kyb::TokenContainer();
  data.setTokenContainer(container);
  data.setTokenInterface(container);
  data.addMarker(new NamedPointChartMarker({1.0, 2.0}, QStringLiteral("p")));
  const ChartData copy(data);
  EXPECT_TRUE(copy.datasetExists(QStringLiteral("a")));
  EXPECT_TRUE(copy.datasetExists(QStringLiteral("b")));
  EXPECT_NE(copy.getDataset(QStringLiteral("a")), data.getDataset(QStringLiteral("a")));
  EXPECT_NE(copy.getTokenContainer(), container);
  EXPECT_EQ(copy.getTokenInterface(), copy.getTokenContainer());
  ASSERT_NE(copy.getChartMarkerBegin(), copy.getChartMarkerEnd());
  EXPECT_NE(*copy.getChartMarkerBegin(), *data.getChartMarkerBegin());
}

TEST(FigChartData, BlockRoundTrip)
{
  ChartData data;
  auto dataset = makeDataset(QStringLiteral("b"), {{1.0, 2.0}, {DBL_MAX, 3.0}, {4.0, -5.0}}, ChartParameters::BARS);
  dataset->setDisplayText(QStringLiteral("shown"));
  data.addDataset(dataset.release());
  data.addDataset(makeDataset(QStringLiteral("a"), {{0.0, 0.0}}).release());
  data.getInfoPoints() = {{1.0, DBL_MAX}, {DBL_MAX, 2.0}};
  data.setInfoPointColor(Kyb::Color(9, 8, 7));
  data.setHasAxisXRange(true);
  data.setAxisXRange({-1.0, 1.0});
  data.setSupportsPointMarkers(true);
  data.setComputeStatistics(true);
  data.addMarker(new LineChartMarker(3.0));
  data.computeLegendData();
  auto* container = new Kyb::TokenContainer();
  data.setTokenContainer(container);
  data.setTokenInterface(container);
  BlockStreams streams;
  data.save(streams.writer());
  Kyb::IO::InStream& header = streams.reader();
  header.openBlock();
  EXPECT_EQ(header.getBlockVersion(), 14u);
  EXPECT_EQ(header.getBlockSize(), 52u + 16u * 2 + 2 * Kyb::IO::Stream::sizeOf(QStringLiteral("a")));
  ChartData read;
  read.load(streams.reader());
  EXPECT_EQ(read.toString(), data.toString());
  EXPECT_EQ(read.getInfoPoints(), data.getInfoPoints());
  EXPECT_EQ(read.getInfoPointColor(), Kyb::Color(9, 8, 7));
  EXPECT_TRUE(read.getHasAxisXRange());
  EXPECT_FALSE(read.getHasAxisYRange());
  EXPECT_EQ(read.getAxisXRange(), BaVec2d<double>(-1.0, 1.0));
  EXPECT_FALSE(read.getSupportsStageMarkers());
  EXPECT_TRUE(read.getSupportsPointMarkers());
  EXPECT_TRUE(read.getComputeStatistics());
  EXPECT_EQ(read.getDataset(QStringLiteral("b"))->getParameters().getStyle(), ChartParameters::BARS);
  ASSERT_NE(read.getTokenContainer(), nullptr);
  EXPECT_EQ(read.getTokenInterface(), read.getTokenContainer());
  ASSERT_EQ(std::distance(read.getChartMarkerBegin(), read.getChartMarkerEnd()), 1);
  EXPECT_EQ((*read.getChartMarkerBegin())->getType(), ChartMarker::LINE_MARKER);
  const Kyb::Legend2::Legend* legend = nullptr;
  const Kyb::Legend2::Data* legendData = nullptr;
  ASSERT_TRUE(read.getLegendData(&legend, &legendData));
  EXPECT_DOUBLE_EQ(legendData->getDynamicMinimum(), -5.0);
}

TEST(FigChartData, OldMarkerFieldsBecomeMarkers)
{
  struct Case
  {
    std::uint32_t version;
    double markerX;
    std::vector<double> values;
    std::size_t markers;
  };
  const Case cases[] = {{10, 2.5, {1.0, 2.0}, 2}, {10, 2.5, {}, 0}, {10, DBL_MAX, {1.0}, 0}};
  for (const Case& item : cases)
  {
    SCOPED_TRACE(item.values.size());
    BlockStreams streams;
    writeOldChartData(streams.writer(), item.version, item.markerX, item.values, false);
    ChartData empty;
    // What follows a version-10 block: legend, legend data, units (no histogram, no token data).
    Kyb::Legend2::Legend(&Kyb::uLength).save(&streams.writer());
    Kyb::Legend2::Data().save(&streams.writer());
    empty.getUnitX().save(&streams.writer());
    empty.getUnitY().save(&streams.writer());
    ChartData read;
    read.load(streams.reader());
    EXPECT_EQ(std::size_t(std::distance(read.getChartMarkerBegin(), read.getChartMarkerEnd())), item.markers);
    EXPECT_FALSE(read.getSupportsStageMarkers());
    EXPECT_TRUE(read.getHasAxisXRange());
    EXPECT_EQ(read.getAxisYRange(), BaVec2d<double>(3.0, 4.0));
    EXPECT_FALSE(read.getComputeStatistics());
    if (item.markers == 2)
    {
      const auto* points = dynamic_cast<const PointsChartMarker*>(*(read.getChartMarkerBegin() + 1));
      ASSERT_NE(points, nullptr);
      EXPECT_EQ(points->getPoints(), (std::vector<BaVec2d<double>>{{2.5, 1.0}, {2.5, 2.0}}));
    }
  }
}

TEST(FigChartData, VersionTwelveOldFlagWinsAndMarkerListReplaces)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  writeOldChartData(out, 12, 2.0, {1.0}, false);
  std::vector<ChartMarker*> markers{new NamedPointChartMarker({0.0, 0.0}, QStringLiteral("n"))};
  ChartMarker::save(out, markers);
  delete markers[0];
  ChartData empty;
  Kyb::Legend2::Legend(&Kyb::uLength).save(&out);
  Kyb::Legend2::Data().save(&out);
  empty.getUnitX().save(&out);
  empty.getUnitY().save(&out);
  ChartData read;
  read.load(streams.reader());
  EXPECT_FALSE(read.getSupportsStageMarkers());
  EXPECT_FALSE(read.getSupportsPointMarkers());
  ASSERT_EQ(std::distance(read.getChartMarkerBegin(), read.getChartMarkerEnd()), 1);
  EXPECT_EQ((*read.getChartMarkerBegin())->getType(), ChartMarker::NAMED_POINT_MARKER);
}

TEST(FigChartData, DamagedCountsAreStreamErrors)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  out.beginBlock(8, 14);
  out.writeUInt(0x7FFFFFFFu); // data set ids that the block cannot hold
  out.writeUInt(0);
  out.endBlock();
  ChartData read;
  const QString error = streamError([&] { read.load(streams.reader()); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("cannot load figure chart data: "))) << error.toStdString();
}

TEST(FigChartData, TruncatedStreamsNeverCrash)
{
  ChartData data;
  data.addDataset(makeDataset(QStringLiteral("a"), {{1.0, 2.0}, {3.0, 4.0}}).release());
  data.addMarker(new PointsChartMarker({{1.0, 1.0}}));
  BlockStreams streams;
  data.save(streams.writer());
  const std::string bytes = streams.bytes();
  for (std::size_t length = 72; length < bytes.size(); length += 7)
  {
    BlockStreams damaged;
    damaged.setBytes(bytes.substr(0, length));
    ChartData read;
    EXPECT_THROW(read.load(damaged.reader()), Kyb::IO::StreamException) << length;
  }
}
