#include "block_streams.h"
#include "fig_chart_marker.h"

#include "io_istream.h"
#include "io_ostream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Kyb::BaVec2d;
using Kyb::Fig2::ChartMarker;
using Kyb::Fig2::LineChartMarker;
using Kyb::Fig2::NamedPointChartMarker;
using Kyb::Fig2::PointsChartMarker;
using Kyb::Fig2::Testing::BlockStreams;

namespace
{
struct MarkerList
{
  ~MarkerList()
  {
    for (ChartMarker* marker : markers)
      delete marker;
  }
  std::vector<ChartMarker*> markers;
};

// Reads one block and returns (version, size).
std::pair<std::uint32_t, std::uint32_t> nextBlock(Kyb::IO::InStream& in)
{
  in.openBlock();
  const std::pair<std::uint32_t, std::uint32_t> header(in.getBlockVersion(), in.getBlockSize());
  in.closeBlock();
  return header;
}
} // namespace

TEST(FigChartMarker, ListSavesTypesThenEachMarkerAndLoadsBack)
{
  MarkerList list;
  list.markers = {new LineChartMarker(1.5), new PointsChartMarker({{1.0, 2.0}, {3.0, 4.0}}),
                  new NamedPointChartMarker({5.0, 6.0}, QStringLiteral("peak"))};
  BlockStreams streams;
  ChartMarker::save(streams.writer(), list.markers);
  Kyb::IO::InStream& in = streams.reader();
  in.openBlock();
  EXPECT_EQ(in.getBlockSize(), 4u + 3 * 4);
  unsigned int count = 0;
  in.readUInt(&count);
  EXPECT_EQ(count, 3u);
  for (unsigned int expected = 0; expected < 3; ++expected)
  {
    unsigned int type = 99;
    in.readUInt(&type);
    EXPECT_EQ(type, expected);
  }
  in.closeBlock();
  EXPECT_EQ(nextBlock(in), std::make_pair(1u, 4u));
  EXPECT_EQ(nextBlock(in), std::make_pair(2u, 8u));
  EXPECT_EQ(nextBlock(in), std::make_pair(1u, 4u));
  EXPECT_EQ(nextBlock(in), std::make_pair(3u, 4u + 16 * 2));

  MarkerList read;
  ChartMarker::load(streams.reader(), &read.markers);
  ASSERT_EQ(read.markers.size(), 3u);
  EXPECT_DOUBLE_EQ(static_cast<LineChartMarker*>(read.markers[0])->getX(), 1.5);
  EXPECT_EQ(static_cast<PointsChartMarker*>(read.markers[1])->getPoints(),
            (std::vector<BaVec2d<double>>{{1.0, 2.0}, {3.0, 4.0}}));
  const auto* named = static_cast<NamedPointChartMarker*>(read.markers[2]);
  EXPECT_EQ(named->getPoint(), BaVec2d<double>(5.0, 6.0));
  EXPECT_EQ(named->getName(), QStringLiteral("peak"));
  EXPECT_EQ(named->getSymbol().getColor(), Kyb::Color(132, 8, 8));
  EXPECT_DOUBLE_EQ(named->getSymbol().getSize(), 1.0);
}

TEST(FigChartMarker, OldBlocksSkipTheirDroppedFields)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  out.beginBlock(12, 1);
  out.writeUInt(2);
  out.writeUInt(ChartMarker::LINE_MARKER);
  out.writeUInt(ChartMarker::POINTS_MARKER);
  out.endBlock();
  out.beginBlock(4, 1);
  out.writeUInt(ChartMarker::LINE_MARKER);
  out.endBlock();
  out.beginBlock(8 + 4 + 4 * 8, 1);
  out.writeDouble(7.0);
  out.writeUInt(4);
  for (int i = 0; i < 4; ++i)
    out.writeDouble(i);
  out.endBlock();
  out.beginBlock(4, 1);
  out.writeUInt(ChartMarker::POINTS_MARKER);
  out.endBlock();
  out.beginBlock(4 + 16 + 2, 2);
  out.writeUInt(1);
  out.writeDouble(1.0);
  out.writeDouble(2.0);
  out.writeBool(true);
  out.writeBool(false);
  out.endBlock();
  MarkerList read;
  ChartMarker::load(streams.reader(), &read.markers);
  ASSERT_EQ(read.markers.size(), 2u);
  EXPECT_DOUBLE_EQ(static_cast<LineChartMarker*>(read.markers[0])->getX(), 7.0);
  EXPECT_EQ(static_cast<PointsChartMarker*>(read.markers[1])->getPoints(), (std::vector<BaVec2d<double>>{{1.0, 2.0}}));
}

TEST(FigChartMarker, UnknownTypeIsAStreamErrorAndLeavesTheListEmpty)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  const std::vector<ChartMarker*> one{new LineChartMarker(1.0)};
  out.beginBlock(12, 1);
  out.writeUInt(2);
  out.writeUInt(ChartMarker::LINE_MARKER);
  out.writeUInt(7);
  out.endBlock();
  one[0]->save(out);
  delete one[0];
  MarkerList read;
  EXPECT_THROW(ChartMarker::load(streams.reader(), &read.markers), Kyb::IO::StreamException);
  EXPECT_TRUE(read.markers.empty());
}

TEST(FigChartMarker, EmptyPointsMarkerStoresCountZero)
{
  BlockStreams streams;
  PointsChartMarker().save(streams.writer());
  Kyb::IO::InStream& in = streams.reader();
  nextBlock(in);
  EXPECT_EQ(nextBlock(in), std::make_pair(3u, 4u));
}

TEST(FigChartMarker, NewerBlockVersionIsRefused)
{
  BlockStreams streams;
  Kyb::IO::OutStream& out = streams.writer();
  out.beginBlock(4, 1);
  out.writeUInt(ChartMarker::LINE_MARKER);
  out.endBlock();
  out.beginBlock(8, 3);
  out.writeDouble(1.0);
  out.endBlock();
  LineChartMarker marker;
  EXPECT_THROW(marker.load(streams.reader()), Kyb::IO::StreamException);
}

TEST(FigChartMarker, CopiesAreDeep)
{
  const NamedPointChartMarker defaults;
  EXPECT_TRUE(std::isinf(defaults.getPoint().x));
  NamedPointChartMarker marker({1.0, 1.0}, QStringLiteral("a"));
  std::unique_ptr<ChartMarker> copy(marker.copy());
  marker.setName(QStringLiteral("b"));
  EXPECT_EQ(static_cast<NamedPointChartMarker*>(copy.get())->getName(), QStringLiteral("a"));
}
