#include "fig_chart_data.h"

#include "fig_block_tools.h"
#include "fig_chart_marker.h"
#include "fig_stream_support.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_param_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_container.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t POINT_VERSION = 1;
constexpr std::uint32_t PARAMETERS_VERSION = 5;
constexpr std::uint32_t DATASET_VERSION = 2;
constexpr std::uint32_t CHART_DATA_VERSION = 14;
constexpr unsigned int PARAMETERS_TEXT_VERSION = 2;

// The default data-set colours; white ends the table and is never handed out.
const std::array<Kyb::Color, 10> VISUALISATION_COLORS{{{0, 0, 128},
                                                       {176, 176, 8},
                                                       {180, 56, 56},
                                                       {0, 255, 255},
                                                       {240, 210, 0},
                                                       {255, 0, 255},
                                                       {100, 150, 250},
                                                       {0, 255, 0},
                                                       {255, 0, 0},
                                                       {255, 255, 255}}};

unsigned int numberOfTableColors()
{
  unsigned int count = 0;
  while (VISUALISATION_COLORS[count] != Kyb::Color(255, 255, 255))
    ++count;
  return count;
}

const BaVec2d<double> EMPTY_RANGE(DBL_MAX, -DBL_MAX);

struct StyleNames
{
  const char* parameterName;
  const char* displayName;
};
constexpr std::array<StyleNames, 7> STYLE_NAMES{{{"line", "lines"},
                                                 {"bars", "bars"},
                                                 {"points", "points"},
                                                 {"spline", "spline"},
                                                 {"spikes", "spikes"},
                                                 {"x_marker", "x marker"},
                                                 {"y_marker", "y marker"}}};

QString prefixed(const QString& prefix, const char* key)
{
  return prefix.isEmpty() ? QString::fromLatin1(key) : prefix + QLatin1Char('_') + QLatin1String(key);
}

[[noreturn]] void reportProgError(const char* function, const char* message)
{
  Kyb::progError(function, "fig_chart_data", __LINE__, message);
}

template <typename Read>
void readWrapped(const char* message, Read&& read)
{
  StreamSupport::wrapStreamErrors("Figure_ChartData_err", message, std::forward<Read>(read));
}

bool isFinitePoint(const BaVec2d<double>& point)
{
  return std::isfinite(point.x) && std::isfinite(point.y);
}
} // namespace

// ---- ChartVisualisation ----------------------------------------------------

bool ChartVisualisation::operator<(const ChartVisualisation& other) const
{
  if (m_symbolType != other.m_symbolType)
    return m_symbolType < other.m_symbolType;
  if (m_color.r != other.m_color.r)
    return m_color.r < other.m_color.r;
  if (m_color.g != other.m_color.g)
    return m_color.g < other.m_color.g;
  return m_color.b < other.m_color.b;
}

bool ChartVisualisation::operator==(const ChartVisualisation& other) const
{
  return m_symbolType == other.m_symbolType && m_color == other.m_color;
}

unsigned int ChartVisualisation::getNumberOfVisualisations()
{
  // The first symbol of the list, "none", is never handed out.
  const auto symbols = static_cast<unsigned int>(Symbol::getAllSymbols().size() - 1);
  return symbols * numberOfTableColors();
}

ChartVisualisation ChartVisualisation::getVisualisation(unsigned int index)
{
  const std::vector<Symbol::Type> symbolList = Symbol::getAllSymbols();
  const auto symbols = static_cast<unsigned int>(symbolList.size() - 1);
  const unsigned int colors = numberOfTableColors();
  const unsigned int total = symbols * colors;
  if (index > total)
    index %= total;
  unsigned int symbolPosition = index / symbols;
  if (symbolPosition >= symbols)
    symbolPosition = 0;
  return {symbolList[symbolPosition + 1], VISUALISATION_COLORS[index % colors]};
}

// ---- ChartParameters --------------------------------------------------------

const char* const ChartParameters::PARAM_NAME = "name";
const char* const ChartParameters::PARAM_USE_DEFAULT_NAME = "use_default_name";
const char* const ChartParameters::PARAM_SHOW_GROUP_NAME = "show_group_name";
const char* const ChartParameters::PARAM_STYLE = "style";
const char* const ChartParameters::PARAM_SYMBOL = "symbol";
const char* const ChartParameters::PARAM_LINE_STYLE = "line_style";
const char* const ChartParameters::PARAM_FILL_STYLE = "fill_style";
const char* const ChartParameters::PARAM_COMPUTE_COLOR = "compute_color";
const char* const ChartParameters::PARAM_NUM_BASE_POINTS = "spline_base_points";
const Kyb::Color ChartParameters::DEFAULT_COLOR(56, 56, 180);

ChartParameters::ChartParameters()
    : m_symbol(Symbol::CIRCLE, 0.5, false),
      m_lineStyle(0.1, LineStyle::FULL, DEFAULT_COLOR),
      m_fillStyle(DEFAULT_COLOR)
{
  m_symbol.setColor(DEFAULT_COLOR);
}

ChartParameters::ChartParameters(Style_t style, const Symbol& symbol, const LineStyle& lineStyle,
                                 const FillStyle& fillStyle)
    : m_style(style),
      m_symbol(symbol),
      m_lineStyle(lineStyle),
      m_fillStyle(fillStyle)
{}

ChartVisualisation ChartParameters::getVisualisation() const
{
  return {m_symbol.getType(), m_symbol.getColor()};
}

void ChartParameters::setVisualisation(const ChartVisualisation& visualisation)
{
  m_symbol.setType(visualisation.getSymbolType());
  m_symbol.setColor(visualisation.getColor());
  m_lineStyle.setColor(visualisation.getColor());
  m_fillStyle.setColor(visualisation.getColor());
}

bool ChartParameters::operator==(const ChartParameters& other) const
{
  return m_name == other.m_name && m_useDefaultName == other.m_useDefaultName &&
         m_showGroupName == other.m_showGroupName && m_style == other.m_style && m_symbol == other.m_symbol &&
         m_lineStyle == other.m_lineStyle && m_fillStyle == other.m_fillStyle &&
         m_computeColor == other.m_computeColor && m_basePoints == other.m_basePoints;
}

void ChartParameters::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(Kyb::IO::Stream::blockSize(std::uint64_t(Kyb::IO::Stream::sizeOf(m_name)) + 11),
                    PARAMETERS_VERSION);
  stream.writeString(m_name);
  stream.writeBool(m_useDefaultName);
  stream.writeBool(m_showGroupName);
  stream.writeUInt(m_style);
  stream.writeBool(m_computeColor);
  stream.writeUInt(m_basePoints);
  stream.endBlock();
  m_symbol.save(stream);
  m_lineStyle.save(stream);
  m_fillStyle.save(stream);
}

void ChartParameters::load(Kyb::IO::InStream& stream)
{
  readWrapped("cannot load figure chart parameters: %1", [&] { readBlocks(stream); });
}

void ChartParameters::readBlocks(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, PARAMETERS_VERSION);
  m_name.clear();
  if (version >= 3)
    stream.readString(&m_name);
  m_useDefaultName = true;
  if (version >= 4)
    stream.readBool(&m_useDefaultName);
  m_showGroupName = false;
  if (version >= 5)
    stream.readBool(&m_showGroupName);
  unsigned int style = 0;
  stream.readUInt(&style);
  m_style = static_cast<Style_t>(style);
  stream.readBool(&m_computeColor);
  stream.readUInt(&m_basePoints);
  stream.closeBlock(); // the unused last number of the first version is skipped here
  m_symbol.load(stream);
  m_lineStyle.load(stream);
  m_fillStyle.load(stream);
}

QString ChartParameters::getParameterString(const QString& prefix) const
{
  return Kyb::Parse::createString(prefixed(prefix, PARAM_NAME), m_name) +
         Kyb::Parse::createBool(prefixed(prefix, PARAM_USE_DEFAULT_NAME), m_useDefaultName) +
         Kyb::Parse::createBool(prefixed(prefix, PARAM_SHOW_GROUP_NAME), m_showGroupName) +
         Kyb::Parse::createString(prefixed(prefix, PARAM_STYLE), getStyleParameterName(m_style)) +
         m_symbol.getParameterString(prefixed(prefix, PARAM_SYMBOL)) +
         m_lineStyle.getParameterString(prefixed(prefix, PARAM_LINE_STYLE)) +
         m_fillStyle.getParameterString(prefixed(prefix, PARAM_FILL_STYLE)) +
         Kyb::Parse::createBool(prefixed(prefix, PARAM_COMPUTE_COLOR), m_computeColor) +
         Kyb::Parse::createUInt(prefixed(prefix, PARAM_NUM_BASE_POINTS), m_basePoints);
}

void ChartParameters::createFromParameterString(QString& text, const QString& prefix)
{
  const QString styleKey = prefixed(prefix, PARAM_STYLE);
  if (Kyb::Parse::parameterExists(text, styleKey))
  {
    const QString value = Kyb::Parse::getString(text, styleKey);
    const std::vector<Style_t> styles = getAllStyles();
    const auto found = std::find_if(styles.begin(), styles.end(),
                                    [&](Style_t style) { return getStyleParameterName(style) == value; });
    if (found == styles.end())
      throw Kyb::ParamError(Kyb::translate("Figure_ChartData_err", "unknown chart style: %1").arg(value), -1);
    m_style = *found;
  }
  auto readBool = [&](const char* key, bool* target) {
    if (Kyb::Parse::parameterExists(text, prefixed(prefix, key)))
      *target = Kyb::Parse::getBool(text, prefixed(prefix, key));
  };
  if (Kyb::Parse::parameterExists(text, prefixed(prefix, PARAM_NAME)))
    m_name = Kyb::Parse::getString(text, prefixed(prefix, PARAM_NAME));
  readBool(PARAM_USE_DEFAULT_NAME, &m_useDefaultName);
  readBool(PARAM_SHOW_GROUP_NAME, &m_showGroupName);
  readBool(PARAM_COMPUTE_COLOR, &m_computeColor);
  if (Kyb::Parse::parameterExists(text, prefixed(prefix, PARAM_NUM_BASE_POINTS)))
    m_basePoints = Kyb::Parse::getUInt(text, prefixed(prefix, PARAM_NUM_BASE_POINTS), 0, 4294967295u);
  m_symbol.createFromParameterString(text, prefixed(prefix, PARAM_SYMBOL));
  m_lineStyle.createFromParameterString(text, prefixed(prefix, PARAM_LINE_STYLE));
  m_fillStyle.createFromParameterString(text, prefixed(prefix, PARAM_FILL_STYLE));
}

QString ChartParameters::getStyleParameterName(Style_t style)
{
  return style < STYLE_NAMES.size() ? QString::fromLatin1(STYLE_NAMES[style].parameterName) : QString();
}

QString ChartParameters::getStyleName(Style_t style)
{
  return style < STYLE_NAMES.size() ? Kyb::translate("Figure_ChartParameters", STYLE_NAMES[style].displayName)
                                    : QString();
}

std::vector<ChartParameters::Style_t> ChartParameters::getAllStyles()
{
  return {LINE, BARS, POINTS, SPLINE, SPIKES, X_MARKER, Y_MARKER};
}

std::ostream& operator<<(std::ostream& stream, const ChartParameters& parameters)
{
  stream << PARAMETERS_TEXT_VERSION << ' ';
  StreamSupport::writeToken(stream, parameters.getName());
  stream << ' ' << int(parameters.getUseDefaultName()) << ' ' << int(parameters.getShowGroupName()) << ' '
         << std::uint32_t(parameters.getStyle()) << ' ' << int(parameters.getComputeColor()) << ' '
         << parameters.getNumberOfBasePoints() << ' ' << parameters.getSymbol() << ' ' << parameters.getLineStyle()
         << ' ' << parameters.getFillStyle() << ' ';
  return stream;
}

std::istream& operator>>(std::istream& stream, ChartParameters& parameters)
{
  unsigned int version = 0;
  QString name;
  int useDefaultName = 0;
  int showGroupName = 0;
  std::uint32_t style = 0;
  int computeColor = 0;
  std::uint32_t basePoints = 0;
  Symbol symbol;
  LineStyle lineStyle;
  FillStyle fillStyle;
  stream >> version;
  StreamSupport::readToken(stream, &name);
  stream >> useDefaultName;
  if (version >= 2)
    stream >> showGroupName;
  stream >> style >> computeColor >> basePoints >> symbol >> lineStyle >> fillStyle;
  // An end of input right after the last item still counts as read.
  if (stream.fail())
    return stream;
  parameters.m_name = name;
  parameters.m_useDefaultName = useDefaultName != 0;
  parameters.m_showGroupName = showGroupName != 0;
  parameters.m_style = static_cast<ChartParameters::Style_t>(style);
  parameters.m_computeColor = computeColor != 0;
  parameters.m_basePoints = basePoints;
  parameters.m_symbol = symbol;
  parameters.m_lineStyle = lineStyle;
  parameters.m_fillStyle = fillStyle;
  return stream;
}

// ---- ChartPoint ---------------------------------------------------------------

bool ChartPoint::isValid() const
{
  return m_point.x != DBL_MAX && m_point.y != DBL_MAX;
}

void ChartPoint::save(Kyb::IO::OutStream& stream) const
{
  stream.beginBlock(STORED_SIZE, POINT_VERSION);
  stream.writeInt(m_id);
  Kyb::IO::writeVec2d(stream, m_point);
  stream.writeDouble(m_value);
  stream.endBlock();
}

void ChartPoint::load(Kyb::IO::InStream& stream)
{
  openBlockUpTo(stream, POINT_VERSION);
  stream.readInt(&m_id);
  Kyb::IO::readVec2d(stream, &m_point);
  stream.readDouble(&m_value);
  stream.closeBlock();
}

// ---- ChartDataset ---------------------------------------------------------------

ChartDataset::ChartDataset(const QString& id)
    : m_id(id),
      m_rangeX(EMPTY_RANGE),
      m_rangeY(EMPTY_RANGE),
      m_displayText(id)
{}

void ChartDataset::widenRanges(const BaVec2d<double>& point)
{
  // Infinite coordinates would make every later range computation divide by infinity.
  if (!isFinitePoint(point))
    return;
  m_rangeX = {std::min(m_rangeX.x, point.x), std::max(m_rangeX.y, point.x)};
  m_rangeY = {std::min(m_rangeY.x, point.y), std::max(m_rangeY.y, point.y)};
}

void ChartDataset::addPoint(const ChartPoint& point)
{
  m_points.push_back(point);
  if (point.isValid())
    widenRanges(point.getPoint());
}

void ChartDataset::getRange(BaVec2d<double>* rangeX, BaVec2d<double>* rangeY) const
{
  *rangeX = m_rangeX;
  *rangeY = m_rangeY;
}

ChartDataset::PointIterator ChartDataset::getPointBegin(unsigned int index)
{
  return index < m_points.size() ? m_points.begin() + index : m_points.end();
}

ChartDataset::PointConstIterator ChartDataset::getPointBegin(unsigned int index) const
{
  return index < m_points.size() ? m_points.begin() + index : m_points.end();
}

bool ChartDataset::pointExists(int id) const
{
  return std::any_of(m_points.begin(), m_points.end(), [id](const ChartPoint& point) { return point.getId() == id; });
}

QString ChartDataset::toString() const
{
  return QStringLiteral("Chart Dataset ID: %1\n").arg(m_id) + QStringLiteral("  Points: %1\n").arg(m_points.size()) +
         QStringLiteral("  Range X: %1, %2\n").arg(m_rangeX.x, 0, 'f', 2).arg(m_rangeX.y, 0, 'f', 2) +
         QStringLiteral("  Range Y: %1, %2\n").arg(m_rangeY.x, 0, 'f', 2).arg(m_rangeY.y, 0, 'f', 2) +
         QStringLiteral("  Display text: %1\n").arg(m_displayText);
}

void ChartDataset::save(Kyb::IO::OutStream& stream) const
{
  const std::uint64_t size = std::uint64_t(Kyb::IO::Stream::sizeOf(m_id)) + Kyb::IO::Stream::sizeOf(m_displayText) + 36;
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), DATASET_VERSION);
  stream.writeString(m_id);
  stream.writeString(m_displayText);
  Kyb::IO::writeVec2d(stream, m_rangeX);
  Kyb::IO::writeVec2d(stream, m_rangeY);
  stream.writeUInt(static_cast<unsigned int>(m_points.size()));
  stream.endBlock();
  for (const ChartPoint& point : m_points)
    point.save(stream);
  m_parameters.save(stream);
}

void ChartDataset::load(Kyb::IO::InStream& stream)
{
  readWrapped("cannot load figure chart dataset: %1", [&] { readBlocks(stream); });
}

void ChartDataset::readBlocks(Kyb::IO::InStream& stream)
{
  const std::uint32_t version = openBlockUpTo(stream, DATASET_VERSION);
  stream.readString(&m_id);
  stream.readString(&m_displayText);
  m_rangeX = EMPTY_RANGE;
  m_rangeY = EMPTY_RANGE;
  if (version >= 2)
  {
    Kyb::IO::readVec2d(stream, &m_rangeX);
    Kyb::IO::readVec2d(stream, &m_rangeY);
  }
  unsigned int count = 0;
  stream.readUInt(&count);
  stream.closeBlock();
  // Every point is a block of its own: a damaged count ends at the end of the
  // stream instead of allocating in advance.
  m_points.clear();
  for (unsigned int i = 0; i < count; ++i)
  {
    ChartPoint point;
    point.load(stream);
    m_points.push_back(point);
  }
  // The first version stored no ranges; an auto-ranged chart needs them.
  if (version < 2)
  {
    for (const ChartPoint& point : m_points)
    {
      if (point.isValid())
        widenRanges(point.getPoint());
    }
  }
  m_parameters.load(stream);
}

// ---- ChartData -------------------------------------------------------------------

// What the chart-data block holds besides the fields stored directly.
struct ChartData::BlockContents
{
  std::uint32_t version = 0;
  std::vector<QString> ids;
  bool hasContainer = false;
  bool interfaceIsContainer = false;
};

ChartData::ChartData()
    : m_legend(&Kyb::uLength),
      m_unitX(&Kyb::uLength),
      m_unitY(&Kyb::uLength),
      m_axisXRange(DBL_MAX, DBL_MAX),
      m_axisYRange(DBL_MAX, DBL_MAX)
{}

ChartData::ChartData(const ChartData& other)
    : m_hasLegendData(other.m_hasLegendData),
      m_legend(other.m_legend),
      m_legendData(other.m_legendData),
      m_histogram(other.m_histogram),
      m_tokenInterface(other.m_tokenInterface),
      m_computeStatistics(other.m_computeStatistics),
      m_infoPoints(other.m_infoPoints),
      m_infoPointColor(other.m_infoPointColor),
      m_unitX(other.m_unitX),
      m_unitY(other.m_unitY),
      m_hasAxisXRange(other.m_hasAxisXRange),
      m_hasAxisYRange(other.m_hasAxisYRange),
      m_axisXRange(other.m_axisXRange),
      m_axisYRange(other.m_axisYRange),
      m_supportsStageMarkers(other.m_supportsStageMarkers),
      m_supportsPointMarkers(other.m_supportsPointMarkers)
{
  // Copied under the source's keys: a data set renamed after it was added keeps
  // its key, so its own id need not be unique.
  for (const auto& [id, dataset] : other.m_datasets)
    m_datasets.emplace(id, std::make_unique<ChartDataset>(*dataset));
  for (const ChartMarker* marker : other.m_markers)
    m_markers.push_back(marker->copy());
  if (other.m_tokenContainer)
  {
    m_tokenContainer = std::make_unique<Kyb::TokenContainer>(*other.m_tokenContainer);
    if (other.m_tokenInterface == other.m_tokenContainer.get())
      m_tokenInterface = m_tokenContainer.get();
  }
}

ChartData::~ChartData()
{
  clearMarkers();
}

void ChartData::addDataset(ChartDataset* dataset)
{
  if (m_datasets.count(dataset->getId()) != 0)
    reportProgError("Kyb::Fig2::ChartData::addDataset", "Duplicate dataset id");
  m_datasets.emplace(dataset->getId(), std::unique_ptr<ChartDataset>(dataset));
}

void ChartData::removeDataset(const QString& id)
{
  if (m_datasets.erase(id) == 0)
    reportProgError("Kyb::Fig2::ChartData::removeDataset", "Dataset not found");
}

bool ChartData::datasetExists(const QString& id) const
{
  return m_datasets.count(id) != 0;
}

const ChartDataset* ChartData::getDataset(const QString& id) const
{
  const auto found = m_datasets.find(id);
  if (found == m_datasets.end())
    reportProgError("Kyb::Fig2::ChartData::getDataset", "Dataset does not exist");
  return found->second.get();
}

void ChartData::addMarker(ChartMarker* marker)
{
  m_markers.push_back(marker);
}

void ChartData::clearMarkers()
{
  for (ChartMarker* marker : m_markers)
    delete marker;
  m_markers.clear();
}

void ChartData::clear()
{
  m_datasets.clear();
  clearMarkers();
  m_histogram.clear();
  m_hasLegendData = false;
}

void ChartData::setLegendData(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data)
{
  m_legend = *legend;
  m_legendData = *data;
  m_histogram.clear();
  m_hasLegendData = true;
}

void ChartData::setLegendData(const Kyb::Legend2::Legend* legend, const Kyb::Legend2::Data* data,
                              const Kyb::Legend2::HistogramData* histogram)
{
  m_legend = *legend;
  m_legendData = *data;
  m_histogram = *histogram;
  m_hasLegendData = true;
}

bool ChartData::getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data) const
{
  *legend = m_hasLegendData ? &m_legend : nullptr;
  *data = m_hasLegendData ? &m_legendData : nullptr;
  return m_hasLegendData;
}

bool ChartData::getLegendData(const Kyb::Legend2::Legend** legend, const Kyb::Legend2::Data** data,
                              const Kyb::Legend2::HistogramData** histogram) const
{
  *histogram = m_hasLegendData ? &m_histogram : nullptr;
  return getLegendData(legend, data);
}

void ChartData::computeLegendData()
{
  double minimum = DBL_MAX;
  double maximum = -DBL_MAX;
  double sum = 0.0;
  std::uint64_t count = 0;
  auto forEachY = [&](auto&& visit) {
    for (const auto& entry : m_datasets)
    {
      for (auto point = entry.second->getPointBegin(0); point != entry.second->getPointEnd(); ++point)
      {
        if (point->getPoint().y != DBL_MAX)
          visit(point->getPoint().y);
      }
    }
  };
  forEachY([&](double y) {
    minimum = std::min(minimum, y);
    maximum = std::max(maximum, y);
    sum += y;
    ++count;
  });
  double average = 0.0;
  double sigma = 0.0;
  if (count > 0)
  {
    average = sum / double(count);
    double squares = 0.0;
    forEachY([&](double y) { squares += (average - y) * (average - y); });
    sigma = std::sqrt(squares / double(count));
  }
  Kyb::Legend2::Legend legend(&Kyb::uLength);
  legend.setUnitData(m_unitY);
  Kyb::Legend2::Data data;
  data.setDynamicMinimum(minimum);
  data.setDynamicMaximum(maximum);
  data.setAverage(average);
  data.setSigmaValue(sigma);
  m_legend = legend;
  m_legendData = data;
  m_histogram.clear();
  m_hasLegendData = true;
}

void ChartData::setTokenContainer(Kyb::TokenContainer* container)
{
  m_tokenContainer.reset(container);
}

QString ChartData::toString() const
{
  QString text;
  for (const auto& entry : m_datasets)
    text += entry.second->toString() + QLatin1Char('\n');
  return text;
}

void ChartData::save(Kyb::IO::OutStream& stream) const
{
  std::uint64_t size = 52 + 16 * std::uint64_t(m_infoPoints.size());
  for (const auto& entry : m_datasets)
    size += Kyb::IO::Stream::sizeOf(entry.first);
  stream.beginBlock(Kyb::IO::Stream::blockSize(size), CHART_DATA_VERSION);
  stream.writeUInt(static_cast<unsigned int>(m_datasets.size()));
  for (const auto& entry : m_datasets)
    stream.writeString(entry.first);
  stream.writeUInt(static_cast<unsigned int>(m_infoPoints.size()));
  stream.writeColor(m_infoPointColor);
  for (const BaVec2d<double>& point : m_infoPoints)
    Kyb::IO::writeVec2d(stream, point);
  stream.writeBool(m_hasAxisXRange);
  stream.writeBool(m_hasAxisYRange);
  Kyb::IO::writeVec2d(stream, m_axisXRange);
  Kyb::IO::writeVec2d(stream, m_axisYRange);
  stream.writeBool(m_supportsStageMarkers);
  stream.writeBool(m_supportsPointMarkers);
  stream.writeBool(m_hasLegendData);
  stream.writeBool(m_computeStatistics);
  stream.writeBool(m_tokenContainer != nullptr);
  stream.writeBool(m_tokenContainer != nullptr && m_tokenInterface == m_tokenContainer.get());
  stream.endBlock();
  for (const auto& entry : m_datasets)
    entry.second->save(stream);
  ChartMarker::save(stream, m_markers);
  m_legend.save(&stream);
  m_legendData.save(&stream);
  m_histogram.save(&stream);
  m_unitX.save(&stream);
  m_unitY.save(&stream);
  if (m_tokenContainer)
    m_tokenContainer->save(&stream);
}

void ChartData::load(Kyb::IO::InStream& stream)
{
  readWrapped("cannot load figure chart data: %1", [&] { readBlocks(stream); });
}

void ChartData::resetTokenData()
{
  m_tokenContainer.reset();
  m_tokenInterface = nullptr;
}

void ChartData::readHeaderBlock(Kyb::IO::InStream& stream, BlockContents* contents)
{
  const std::uint32_t version = openBlockUpTo(stream, CHART_DATA_VERSION);
  contents->version = version;
  unsigned int count = 0;
  stream.readUInt(&count);
  checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), count,
                  4); // every id takes at least its length word
  for (unsigned int i = 0; i < count; ++i)
  {
    QString id;
    stream.readString(&id);
    contents->ids.push_back(id);
  }
  unsigned int infoCount = 0;
  stream.readUInt(&infoCount);
  stream.readColor(&m_infoPointColor);
  checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), infoCount, Kyb::IO::SIZE_OF_VEC2D);
  m_infoPoints.clear();
  for (unsigned int i = 0; i < infoCount; ++i)
  {
    BaVec2d<double> point;
    Kyb::IO::readVec2d(stream, &point);
    m_infoPoints.push_back(point);
  }
  m_hasAxisXRange = false;
  m_hasAxisYRange = false;
  if (version >= 8)
  {
    stream.readBool(&m_hasAxisXRange);
    stream.readBool(&m_hasAxisYRange);
  }
  m_axisXRange = {DBL_MAX, DBL_MAX};
  m_axisYRange = {DBL_MAX, DBL_MAX};
  if (version >= 3)
  {
    Kyb::IO::readVec2d(stream, &m_axisXRange);
    Kyb::IO::readVec2d(stream, &m_axisYRange);
  }
  m_supportsStageMarkers = true;
  m_supportsPointMarkers = true;
  if (version >= 12)
  {
    stream.readBool(&m_supportsStageMarkers);
    stream.readBool(&m_supportsPointMarkers);
  }
  if (version >= 6 && version <= 12)
  {
    bool supportsMarkers = true;
    stream.readBool(&supportsMarkers);
    m_supportsStageMarkers = supportsMarkers;
    m_supportsPointMarkers = supportsMarkers;
  }
  double oldMarkerX = DBL_MAX;
  if (version >= 2 && version <= 12)
    stream.readDouble(&oldMarkerX);
  std::vector<BaVec2d<double>> oldMarkerPoints;
  if (version >= 7 && version <= 12)
  {
    unsigned int valueCount = 0;
    stream.readUInt(&valueCount);
    checkRecordsFit(stream, stream.getBlockSize() - stream.getBytesLeft(), valueCount, 8);
    for (unsigned int i = 0; i < valueCount; ++i)
    {
      double value = 0.0;
      stream.readDouble(&value);
      oldMarkerPoints.emplace_back(oldMarkerX, value);
    }
  }
  if (oldMarkerX != DBL_MAX && !oldMarkerPoints.empty())
  {
    m_markers.push_back(new LineChartMarker(oldMarkerX));
    m_markers.push_back(new PointsChartMarker(oldMarkerPoints));
  }
  m_hasLegendData = false;
  if (version >= 4)
    stream.readBool(&m_hasLegendData);
  m_computeStatistics = true;
  if (version >= 5)
    stream.readBool(&m_computeStatistics);
  if (version >= 11)
  {
    stream.readBool(&contents->hasContainer);
    stream.readBool(&contents->interfaceIsContainer);
  }
  stream.closeBlock();
}

void ChartData::readBlocks(Kyb::IO::InStream& stream)
{
  clear();
  resetTokenData();
  BlockContents contents;
  readHeaderBlock(stream, &contents);
  for (const QString& id : contents.ids)
  {
    auto dataset = std::make_unique<ChartDataset>(QString());
    dataset->load(stream);
    m_datasets[id] = std::move(dataset);
  }
  if (contents.version >= 12)
  {
    std::vector<ChartMarker*> markers;
    ChartMarker::load(stream, &markers);
    clearMarkers();
    m_markers = markers;
  }
  m_legend.load(&stream);
  m_legendData.load(&stream);
  m_histogram.clear();
  if (contents.version >= 14)
    m_histogram.load(&stream);
  // The token records of versions up to 9 are those of the previous figure format.
  if (contents.version <= 9)
    throw Kyb::IO::StreamException(Kyb::translate("Figure_ChartData_err", "unsupported token data version"));
  m_unitX.load(&stream);
  m_unitY.load(&stream);
  if (contents.hasContainer)
  {
    auto container = std::make_unique<Kyb::TokenContainer>();
    container->load(&stream);
    m_tokenContainer = std::move(container);
  }
  if (contents.interfaceIsContainer)
    m_tokenInterface = m_tokenContainer.get();
}

} // namespace Kyb::Fig2
