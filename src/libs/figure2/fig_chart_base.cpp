#include "fig_chart_base.h"

#include "fig_axis.h"
#include "fig_block_tools.h"
#include "fig_chart_data.h"
#include "fig_connector.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"
#include "kyb_parse_parameter.h"
#include "kyb_translator.h"
#include "leg_tolerance.h"
#include "token_container.h"

#include <cfloat>

namespace Kyb::Fig2
{
namespace
{
constexpr std::uint32_t CHART_BLOCK_VERSION = 10;
constexpr std::uint32_t CHART_BLOCK_SIZE = 18;
} // namespace

const char* const ChartBase::PARAM_SHOW_CURRENT_STAGE = "show_current_stage";
const char* const ChartBase::PARAM_SHOW_POINT_MARKERS = "show_point_markers";
const char* const ChartBase::PARAM_LEFT_MARGIN = "left_margin";
const char* const ChartBase::PARAM_RIGHT_MARGIN = "right_margin";
const char* const ChartBase::PARAM_AXIS_X = "axis_x";
const char* const ChartBase::PARAM_AXIS_Y = "axis_y";
const char* const ChartBase::PARAM_GRID = "grid";
const char* const ChartBase::PARAM_INNER_BORDER = "inner_border";
const char* const ChartBase::PARAM_CURRENT_STAGE_STYLE = "current_stage_style";
const char* const ChartBase::PARAM_POINT_MARKER_SYMBOL = "point_marker_symbol";
const char* const ChartBase::PARAM_CURRENT_STAGE_MARKER_SYMBOL = "current_stage_marker_symbol";
const char* const ChartBase::PARAM_CURRENT_STAGE_MARKER_SIZE = "current_stage_marker_size";
const Kyb::Color ChartBase::CURRENT_STAGE_COLOR(56, 180, 56);

ChartBase::ChartBase(Type_t type)
    : AreaBase(type),
      m_axisX(std::make_unique<Axis>(Axis::HORIZONTAL_BOTTOM)),
      m_axisY(std::make_unique<Axis>(Axis::VERTICAL_LEFT)),
      m_innerBorder(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)),
      m_currentStageStyle(0.1, LineStyle::DOTTED, CURRENT_STAGE_COLOR),
      m_pointMarkerSymbol(Symbol::MARKER, 5.0, false),
      m_legend(&Kyb::uLength)
{
  setBorder(LineStyle(0.1, LineStyle::FULL, Kyb::Color(0, 0, 0)));
}

ChartBase::ChartBase(const ChartBase& other)
    : AreaBase(other),
      m_token(other.m_token),
      m_axisX(std::make_unique<Axis>(*other.m_axisX)),
      m_axisY(std::make_unique<Axis>(*other.m_axisY)),
      m_grid(other.m_grid),
      m_innerBorder(other.m_innerBorder),
      m_leftMargin(other.m_leftMargin),
      m_rightMargin(other.m_rightMargin),
      m_showCurrentStage(other.m_showCurrentStage),
      m_showPointMarkers(other.m_showPointMarkers),
      m_currentStageStyle(other.m_currentStageStyle),
      m_pointMarkerSymbol(other.m_pointMarkerSymbol),
      m_legend(&Kyb::uLength),
      m_modifiedCounter(other.m_modifiedCounter),
      m_clipMinX(other.m_clipMinX),
      m_clipMaxX(other.m_clipMaxX),
      m_clipMinY(other.m_clipMinY),
      m_clipMaxY(other.m_clipMaxY),
      m_plotOffset(other.m_plotOffset),
      m_plotSize(other.m_plotSize),
      m_dataOrigin(other.m_dataOrigin),
      m_dataScale(other.m_dataScale)
{}

ChartBase::~ChartBase() = default;

void ChartBase::setAxisX(const Axis& axis)
{
  *m_axisX = axis;
}

void ChartBase::setAxisY(const Axis& axis)
{
  *m_axisY = axis;
}

void ChartBase::setGrid(const Grid& grid)
{
  m_grid = grid;
  invalidate();
}

void ChartBase::setInnerBorder(const LineStyle& border)
{
  m_innerBorder = border;
  invalidate();
}

void ChartBase::setLeftMargin(double margin)
{
  m_leftMargin = margin;
  invalidate();
}

void ChartBase::setRightMargin(double margin)
{
  m_rightMargin = margin;
  invalidate();
}

void ChartBase::setShowCurrentStage(bool show)
{
  m_showCurrentStage = show;
  invalidate();
}

void ChartBase::setShowPointMarkers(bool show)
{
  m_showPointMarkers = show;
  invalidate();
}

void ChartBase::setCurrentStageStyle(const LineStyle& style)
{
  m_currentStageStyle = style;
  invalidate();
}

void ChartBase::setPointMarkerSymbol(const Symbol& symbol)
{
  m_pointMarkerSymbol = symbol;
  invalidate();
}

unsigned int ChartBase::getEstimatedObjectSize() const
{
  return AreaBase::getEstimatedObjectSize() + m_axisX->getEstimatedObjectSize() + m_axisY->getEstimatedObjectSize() +
         static_cast<unsigned int>(sizeof(ChartBase) - sizeof(AreaBase));
}

bool ChartBase::isTokenUsed(const QString& token) const
{
  return token == m_token;
}

bool ChartBase::isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const
{
  bool valid = AreaBase::isDataValid(stage, tokens);
  if (m_token.isEmpty() || tokens == nullptr)
    return valid;
  if (tokens->getChart(m_token) != nullptr)
  {
    valid = valid && int(tokens->getModifiedCounter(m_token)) == m_modifiedCounter;
    tokens->releaseChart(m_token);
  }
  return valid;
}

bool ChartBase::getLegendData(const FigureTokenInterface* tokens, Kyb::Legend2::Legend* legend,
                              Kyb::Legend2::Data* data, bool* toleranceMode, Kyb::Legend2::ToleranceParams* tolerances,
                              Kyb::Legend2::HistogramData* histogram, bool* mergeable) const
{
  bool found = false;
  const ChartData* chartData = tokens != nullptr && !m_token.isEmpty() ? tokens->getChart(m_token) : nullptr;
  if (chartData != nullptr)
  {
    const Kyb::Legend2::Legend* dataLegend = nullptr;
    const Kyb::Legend2::Data* legendData = nullptr;
    const Kyb::Legend2::HistogramData* dataHistogram = nullptr;
    if (chartData->getLegendData(&dataLegend, &legendData, &dataHistogram))
    {
      *legend = *dataLegend;
      *data = *legendData;
      if (histogram != nullptr)
        *histogram = *dataHistogram;
      found = true;
    }
    tokens->releaseChart(m_token);
  }
  if (mergeable != nullptr)
    *mergeable = true;
  if (toleranceMode != nullptr)
    *toleranceMode = false;
  if (tolerances != nullptr)
    *tolerances = Kyb::Legend2::ToleranceParams();
  return found;
}

bool ChartBase::computeConnectorPoints(const Connector* connector, const FigureTokenInterface* tokens,
                                       Kyb::BaVec2d<double>* start, Kyb::BaVec2d<double>* end) const
{
  const Element* other = connector->getSource() == this ? connector->getTarget() : connector->getSource();
  return other != nullptr && other->computeConnectorPoints(connector, tokens, start, end);
}

const ChartParameters* ChartBase::getChartParameters(const ChartDataset* dataset) const
{
  return &dataset->getParameters();
}

QString ChartBase::getDatasetDescription(const ChartDataset* dataset) const
{
  return dataset->getDisplayText();
}

const ChartDataset* ChartBase::findDatasetForToken(const ChartData* data, const QString& prefix,
                                                   const QString& token) const
{
  const QString id = token.mid(prefix.size());
  if (data->datasetExists(id) && isDatasetUsed(id))
    return data->getDataset(id);
  return nullptr;
}

bool ChartBase::hasMultistepCapability(const ChartDataset* dataset) const
{
  const ChartParameters* parameters = getChartParameters(dataset);
  switch ((parameters != nullptr ? parameters : &dataset->getParameters())->getStyle())
  {
  case ChartParameters::POINTS:
  case ChartParameters::SPIKES:
  case ChartParameters::X_MARKER:
  case ChartParameters::Y_MARKER:
    return true;
  default:
    return false;
  }
}

void ChartBase::save(Kyb::IO::OutStream& stream, int arg1, int arg2) const
{
  AreaBase::save(stream, arg1, arg2);
  stream.beginBlock(CHART_BLOCK_SIZE, CHART_BLOCK_VERSION);
  stream.writeBool(m_showCurrentStage);
  stream.writeBool(m_showPointMarkers);
  stream.writeDouble(m_leftMargin);
  stream.writeDouble(m_rightMargin);
  stream.endBlock();
  m_axisX->save(stream);
  m_axisY->save(stream);
  m_grid.save(stream);
  m_innerBorder.save(stream);
  m_currentStageStyle.save(stream);
  m_pointMarkerSymbol.save(stream);
}

void ChartBase::load(Kyb::IO::InStream& stream, int arg1, int arg2)
{
  AreaBase::load(stream, arg1, arg2);
  const int elementVersion = getBlockVersion();
  m_showCurrentStage = false;
  std::uint32_t version = 0;
  const bool hasChartBlock = elementVersion >= 3;
  if (hasChartBlock)
  {
    version = openBlockUpTo(stream, CHART_BLOCK_VERSION);
    stream.readBool(&m_showCurrentStage);
    if (version >= 4)
    {
      m_showPointMarkers = false;
      stream.readBool(&m_showPointMarkers);
    }
    if (version >= 9)
    {
      m_leftMargin = 0.0;
      m_rightMargin = 0.0;
      stream.readDouble(&m_leftMargin);
      stream.readDouble(&m_rightMargin);
    }
    else
    {
      m_leftMargin = 0.0;
      m_rightMargin = 0.0;
    }
    if (version < 10)
    {
      // Older blocks rebuild the marker symbol inside the block. A version-4
      // block holds the type exactly when its payload has room for it.
      const bool hasType = version >= 5 || (version == 4 && stream.getBlockSize() >= 14);
      unsigned int type = Symbol::MARKER;
      double size = 5.0;
      if (hasType)
        stream.readUInt(&type);
      if (version >= 3)
        stream.readDouble(&size);
      m_pointMarkerSymbol = Symbol(static_cast<Symbol::Type>(type), size, false);
    }
    stream.closeBlock();
  }
  m_axisX->load(stream);
  m_axisY->load(stream);
  m_grid.load(stream);
  m_innerBorder.load(stream);
  if (elementVersion < 3)
    m_currentStageStyle = LineStyle(0.1, LineStyle::DOTTED, CURRENT_STAGE_COLOR);
  else
    m_currentStageStyle.load(stream);
  if (hasChartBlock && version >= 10)
    m_pointMarkerSymbol.load(stream);
  else
    m_pointMarkerSymbol.setColor(m_currentStageStyle.getColor());
  if (!hasChartBlock)
    return;
  // Data that older versions kept with the element is no longer used.
  if (version >= 2 && version < 7)
    throw Kyb::IO::StreamException(Kyb::translate("Figure_Chart_err", "unsupported token data version"));
  if (version == 7)
    Kyb::TokenContainer().load(&stream);
}

std::istream& ChartBase::loadFromStream(std::istream&)
{
  Kyb::progError("Kyb::Fig2::ChartBase::loadFromStream", "fig_chart", __LINE__, "not implemented");
}

std::ostream& ChartBase::saveToStream(std::ostream&) const
{
  Kyb::progError("Kyb::Fig2::ChartBase::saveToStream", "fig_chart", __LINE__, "function not implemented");
}

QString ChartBase::getParameterString() const
{
  return AreaBase::getParameterString() + Kyb::Parse::createBool(PARAM_SHOW_CURRENT_STAGE, m_showCurrentStage) +
         Kyb::Parse::createBool(PARAM_SHOW_POINT_MARKERS, m_showPointMarkers) +
         Kyb::Parse::createDouble(PARAM_LEFT_MARGIN, m_leftMargin) +
         Kyb::Parse::createDouble(PARAM_RIGHT_MARGIN, m_rightMargin) +
         m_axisX->getParameterString(QLatin1String(PARAM_AXIS_X)) +
         m_axisY->getParameterString(QLatin1String(PARAM_AXIS_Y)) +
         m_grid.getParameterString(QLatin1String(PARAM_GRID)) +
         m_innerBorder.getParameterString(QLatin1String(PARAM_INNER_BORDER)) +
         m_currentStageStyle.getParameterString(QLatin1String(PARAM_CURRENT_STAGE_STYLE)) +
         m_pointMarkerSymbol.getParameterString(QLatin1String(PARAM_POINT_MARKER_SYMBOL));
}

void ChartBase::createFromParameterString(QString& parameters)
{
  AreaBase::createFromParameterString(parameters);
  auto exists = [&](const char* key) { return Kyb::Parse::parameterExists(parameters, QLatin1String(key)); };
  if (exists(PARAM_SHOW_CURRENT_STAGE))
    m_showCurrentStage = Kyb::Parse::getBool(parameters, QLatin1String(PARAM_SHOW_CURRENT_STAGE));
  if (exists(PARAM_SHOW_POINT_MARKERS))
    m_showPointMarkers = Kyb::Parse::getBool(parameters, QLatin1String(PARAM_SHOW_POINT_MARKERS));
  if (exists(PARAM_LEFT_MARGIN))
    m_leftMargin = Kyb::Parse::getDouble(parameters, QLatin1String(PARAM_LEFT_MARGIN), 0.0, DBL_MAX);
  if (exists(PARAM_RIGHT_MARGIN))
    m_rightMargin = Kyb::Parse::getDouble(parameters, QLatin1String(PARAM_RIGHT_MARGIN), 0.0, DBL_MAX);
  m_axisX->createFromParameterString(parameters, QLatin1String(PARAM_AXIS_X));
  m_axisY->createFromParameterString(parameters, QLatin1String(PARAM_AXIS_Y));
  m_grid.createFromParameterString(parameters, QLatin1String(PARAM_GRID));
  m_innerBorder.createFromParameterString(parameters, QLatin1String(PARAM_INNER_BORDER));
  m_currentStageStyle.createFromParameterString(parameters, QLatin1String(PARAM_CURRENT_STAGE_STYLE));
  m_pointMarkerSymbol.createFromParameterString(parameters, QLatin1String(PARAM_POINT_MARKER_SYMBOL));
  // Keys of older texts.
  if (exists(PARAM_CURRENT_STAGE_MARKER_SYMBOL))
  {
    m_pointMarkerSymbol.setType(
        Symbol::getTypeFromId(Kyb::Parse::getString(parameters, QLatin1String(PARAM_CURRENT_STAGE_MARKER_SYMBOL))));
    m_pointMarkerSymbol.setColor(m_currentStageStyle.getColor());
  }
  if (exists(PARAM_CURRENT_STAGE_MARKER_SIZE))
  {
    m_pointMarkerSymbol.setSize(
        Kyb::Parse::getDouble(parameters, QLatin1String(PARAM_CURRENT_STAGE_MARKER_SIZE), 0.0, DBL_MAX));
    m_pointMarkerSymbol.setColor(m_currentStageStyle.getColor());
  }
  invalidate();
}

} // namespace Kyb::Fig2
