#include "fig_chart_marker.h"

#include "fig_block_tools.h"
#include "fig_chart_base.h"
#include "fig_painter.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_translator.h"

#include <limits>
#include <memory>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t BASE_VERSION = 1;
constexpr std::uint32_t LIST_VERSION = 1;
constexpr std::uint32_t LINE_VERSION = 2;
constexpr std::uint32_t POINTS_VERSION = 3;
constexpr std::uint32_t NAMED_POINT_VERSION = 1;

// Clips the painter to the plot rectangle while a marker draws.
class PlotClipping
{
public:
  PlotClipping(Painter& painter, const Rotation& rotation, const BaVec2d<double>& origin, const BaVec2d<double>& size)
      : m_painter(painter)
  {
    m_painter.setClipping(origin, size, rotation);
  }
  ~PlotClipping() { m_painter.resetClipping(); }
  PlotClipping(const PlotClipping&) = delete;
  PlotClipping& operator=(const PlotClipping&) = delete;

private:
  Painter& m_painter;
};

// Symbols of markers are filled and outlined in their own colour.
void drawMarkerSymbol(Painter& painter, const BaVec2d<double>& position, const Symbol& symbol, const Rotation& rotation)
{
  LineStyle outline(0.0, LineStyle::FULL, symbol.getColor());
  painter.drawSymbol(position, symbol, outline, FillStyle(symbol.getColor()), rotation);
}

std::unique_ptr<ChartMarker> createMarker(std::uint32_t type)
{
  switch (type)
  {
  case ChartMarker::LINE_MARKER:
    return std::make_unique<LineChartMarker>();
  case ChartMarker::POINTS_MARKER:
    return std::make_unique<PointsChartMarker>();
  case ChartMarker::NAMED_POINT_MARKER:
    return std::make_unique<NamedPointChartMarker>();
  default:
    // Skipping an unknown marker would read every later record from the wrong blocks.
    throw Kyb::IO::StreamException(Kyb::translate("Figure_ChartData_err", "unknown chart marker type: %1").arg(type));
  }
}
} // namespace

// ---- ChartMarker -------------------------------------------------------------

ChartMarker::~ChartMarker() = default;

void ChartMarker::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(4, BASE_VERSION);
  stream.writeUInt(m_type);
  stream.endBlock();
}

void ChartMarker::load(Kyb::IO::InStream& stream)
{
  openBlockUpTo(stream, BASE_VERSION);
  unsigned int type = 0;
  stream.readUInt(&type);
  stream.closeBlock();
}

void ChartMarker::save(Kyb::IO::OutStream& stream, const std::vector<ChartMarker*>& markers)
{
  stream.beginBlock(Kyb::IO::Stream::blockSize(4 + 4 * std::uint64_t(markers.size())), LIST_VERSION);
  stream.writeUInt(static_cast<unsigned int>(markers.size()));
  for (const ChartMarker* marker : markers)
    stream.writeUInt(marker->getType());
  stream.endBlock();
  for (const ChartMarker* marker : markers)
    marker->save(stream);
}

void ChartMarker::load(Kyb::IO::InStream& stream, std::vector<ChartMarker*>* markers)
{
  markers->clear();
  std::vector<std::unique_ptr<ChartMarker>> loaded;
  openBlockUpTo(stream, LIST_VERSION);
  unsigned int count = 0;
  stream.readUInt(&count);
  checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), count, 4);
  std::vector<std::uint32_t> types;
  for (unsigned int i = 0; i < count; ++i)
  {
    unsigned int type = 0;
    stream.readUInt(&type);
    types.push_back(type);
  }
  stream.closeBlock();
  for (std::uint32_t type : types)
  {
    std::unique_ptr<ChartMarker> marker = createMarker(type);
    marker->load(stream);
    loaded.push_back(std::move(marker));
  }
  for (std::unique_ptr<ChartMarker>& marker : loaded)
    markers->push_back(marker.release());
}

// ---- LineChartMarker ------------------------------------------------------------

LineChartMarker::~LineChartMarker() = default;

ChartMarker* LineChartMarker::copy() const
{
  return new LineChartMarker(*this);
}

void LineChartMarker::save(Kyb::IO::OutStream& stream) const
{
  ChartMarker::save(stream);
  stream.beginBlock(8, LINE_VERSION);
  stream.writeDouble(m_x);
  stream.endBlock();
}

void LineChartMarker::load(Kyb::IO::InStream& stream)
{
  ChartMarker::load(stream);
  openBlockUpTo(stream, LINE_VERSION);
  stream.readDouble(&m_x);
  stream.closeBlock(); // the values list of the first version is skipped
}

void LineChartMarker::draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
                           const BaVec2d<double>& plotSize) const
{
  if (!chart.getShowCurrentStage())
    return;
  const Rotation rotation(&chart);
  PlotClipping clipping(painter, rotation, plotOrigin, plotSize);
  const double x = chart.getFigureCoordinates({m_x, 0.0}).x;
  painter.drawLine({x, plotOrigin.y}, {x, plotOrigin.y + plotSize.y}, chart.getCurrentStageStyle(), rotation);
}

// ---- PointsChartMarker ------------------------------------------------------------

PointsChartMarker::~PointsChartMarker() = default;

ChartMarker* PointsChartMarker::copy() const
{
  return new PointsChartMarker(*this);
}

void PointsChartMarker::save(Kyb::IO::OutStream& stream) const
{
  ChartMarker::save(stream);
  stream.beginBlock(Kyb::IO::Stream::blockSize(4 + 16 * std::uint64_t(m_points.size())), POINTS_VERSION);
  stream.writeUInt(static_cast<unsigned int>(m_points.size()));
  for (const BaVec2d<double>& point : m_points)
  {
    stream.writeDouble(point.x);
    stream.writeDouble(point.y);
  }
  stream.endBlock();
}

void PointsChartMarker::load(Kyb::IO::InStream& stream)
{
  ChartMarker::load(stream);
  m_points.clear();
  openBlockUpTo(stream, POINTS_VERSION);
  unsigned int count = 0;
  stream.readUInt(&count);
  checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), count, 16);
  for (unsigned int i = 0; i < count; ++i)
  {
    BaVec2d<double> point;
    stream.readDouble(&point.x);
    stream.readDouble(&point.y);
    m_points.push_back(point);
  }
  stream.closeBlock(); // the two flags of the second version are skipped
}

void PointsChartMarker::draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
                             const BaVec2d<double>& plotSize) const
{
  if (!chart.getShowPointMarkers())
    return;
  const Rotation rotation(&chart);
  PlotClipping clipping(painter, rotation, plotOrigin, plotSize);
  for (const BaVec2d<double>& point : m_points)
    drawMarkerSymbol(painter, chart.getFigureCoordinates(point), chart.getPointMarkerSymbol(), rotation);
}

// ---- NamedPointChartMarker ------------------------------------------------------------

const Kyb::Color NamedPointChartMarker::DEFAULT_COLOR(132, 8, 8);

NamedPointChartMarker::NamedPointChartMarker()
    : ChartMarker(NAMED_POINT_MARKER),
      m_point(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity())
{}

NamedPointChartMarker::NamedPointChartMarker(const BaVec2d<double>& point, const QString& name)
    : ChartMarker(NAMED_POINT_MARKER),
      m_point(point),
      m_name(name),
      m_symbol(Symbol::CIRCLE, 1.0, false)
{
  m_symbol.setColor(DEFAULT_COLOR);
}

NamedPointChartMarker::~NamedPointChartMarker() = default;

ChartMarker* NamedPointChartMarker::copy() const
{
  return new NamedPointChartMarker(*this);
}

void NamedPointChartMarker::save(Kyb::IO::OutStream& stream) const
{
  ChartMarker::save(stream);
  stream.beginBlock(Kyb::IO::Stream::blockSize(16 + std::uint64_t(Kyb::IO::Stream::sizeOf(m_name))),
                    NAMED_POINT_VERSION);
  Kyb::IO::writeVec2d(stream, m_point);
  stream.writeString(m_name);
  stream.endBlock();
  m_symbol.save(stream);
}

void NamedPointChartMarker::load(Kyb::IO::InStream& stream)
{
  ChartMarker::load(stream);
  openBlockUpTo(stream, NAMED_POINT_VERSION);
  Kyb::IO::readVec2d(stream, &m_point);
  stream.readString(&m_name);
  stream.closeBlock();
  m_symbol.load(stream);
}

void NamedPointChartMarker::draw(Painter& painter, const ChartBase& chart, const BaVec2d<double>& plotOrigin,
                                 const BaVec2d<double>& plotSize) const
{
  const Rotation rotation(&chart);
  PlotClipping clipping(painter, rotation, plotOrigin, plotSize);
  const BaVec2d<double> position = chart.getFigureCoordinates(m_point);
  drawMarkerSymbol(painter, position, m_symbol, rotation);
  if (m_name.isEmpty())
    return;
  const double half = m_symbol.getSize() / 2.0;
  painter.drawText(position + BaVec2d<double>(half, -half), m_symbol.getFont(), m_name, m_symbol.getColor(), rotation);
}

} // namespace Kyb::Fig2
