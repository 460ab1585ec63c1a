// Dynamic data, layout, coordinate mapping, drawing and chart values of ChartBase.

#include "fig_axis.h"
#include "fig_chart_base.h"
#include "fig_chart_data.h"
#include "fig_chart_marker.h"
#include "fig_connector.h"
#include "fig_label.h"
#include "fig_painter.h"
#include "fig_token_interface.h"

#include "BaVec3d.h"
#include "Polygon2d.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "leg_color_map.h"
#include "leg_handler.h"
#include "leg_tolerance.h"
#include "spline.h"
#include "token_container.h"
#include "token_info.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Kyb::Fig2
{
namespace
{
constexpr unsigned int POINTS_PER_STEP = 10000;
constexpr int MAX_VALUE_DIGITS = 20;
const Kyb::Color BLACK(0, 0, 0);

// The data-set tokens in the order charts offer and test them.
struct DatasetToken
{
  const char* prefix;
  const char* description;
  Kyb::TokenInfo::Type_t type;
};
const DatasetToken DATASET_TOKENS[] = {{"NAME_", "name", Kyb::TokenInfo::TYPE_STRING},
                                       {"MIN_X_", "minimum x", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"MIN_Y_", "minimum y", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"MAX_X_", "maximum x", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"MAX_Y_", "maximum y", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"AVERAGE_", "average", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"VARIANCE_", "variance", Kyb::TokenInfo::TYPE_DOUBLE},
                                       {"STD_DEVIATION_", "standard deviation", Kyb::TokenInfo::TYPE_DOUBLE}};

double convertToDisplay(const Kyb::UnitData& unit, double value)
{
  return unit.hasUnit() ? unit.getUnit()->to(value, unit.getCurrentUnit()) : value;
}

bool isFinite(const BaVec2d<double>& point)
{
  return std::isfinite(point.x) && std::isfinite(point.y);
}

bool isEmptyRange(const BaVec2d<double>& range)
{
  return range.y < range.x || std::fabs(range.y - range.x) < 1e-50;
}

QString unitName(const Axis& axis)
{
  const Kyb::UnitData unit = axis.computeUnitData();
  return unit.hasUnit() ? unit.getUnit()->getUName(unit.getCurrentUnit()) : unit.getUnitName();
}
} // namespace

const char* const ChartBase::TOKEN_UNIT_AXIS_X = "X_UNIT";
const char* const ChartBase::TOKEN_UNIT_AXIS_Y = "Y_UNIT";
const char* const ChartBase::TOKEN_NAME = "NAME_";
const char* const ChartBase::TOKEN_MIN_X = "MIN_X_";
const char* const ChartBase::TOKEN_MIN_Y = "MIN_Y_";
const char* const ChartBase::TOKEN_MAX_X = "MAX_X_";
const char* const ChartBase::TOKEN_MAX_Y = "MAX_Y_";
const char* const ChartBase::TOKEN_AVERAGE = "AVERAGE_";
const char* const ChartBase::TOKEN_VARIANCE = "VARIANCE_";
const char* const ChartBase::TOKEN_DEVIATION = "STD_DEVIATION_";

// ---- Layout -------------------------------------------------------------------

void ChartBase::getMargins(double* left, double* right, double* top, double* bottom) const
{
  const double width = getDrawingSize().x;
  const double leftMargin = std::min(0.4 * width, m_leftMargin);
  const double rightMargin = std::min(0.4 * width, m_rightMargin);
  const bool yAtLeft = m_axisY->getType() == Axis::VERTICAL_LEFT;
  const bool xAtTop = m_axisX->getType() == Axis::HORIZONTAL_TOP;
  *left = *right = *top = *bottom = 0.0;
  if (m_axisX->isVisible() && m_axisY->isVisible())
  {
    *left = std::max(yAtLeft ? m_axisY->getSize().x : m_axisX->getMargin(), leftMargin);
    *right = std::max(yAtLeft ? m_axisX->getMargin() : m_axisY->getSize().x, rightMargin);
    *top = xAtTop ? m_axisX->getSize().y : m_axisY->getMargin();
    *bottom = xAtTop ? m_axisY->getMargin() : m_axisX->getSize().y;
  }
  else if (m_axisX->isVisible())
  {
    *left = std::max(m_axisX->getMargin(), leftMargin);
    *right = std::max(m_axisX->getMargin(), rightMargin);
    (xAtTop ? *top : *bottom) = m_axisX->getSize().y;
  }
  else if (m_axisY->isVisible())
  {
    (yAtLeft ? *left : *right) = m_axisY->getSize().x;
    *top = *bottom = m_axisY->getMargin();
  }
  *left = std::min(0.4 * width, *left);
  *right = std::min(0.4 * width, *right);
}

void ChartBase::getSizeAndOffset(BaVec2d<double>& size, BaVec2d<double>& offset) const
{
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  getMargins(&left, &right, &top, &bottom);
  const BaVec2d<double> drawingSize = getDrawingSize();
  offset = getDrawingOrigin() + BaVec2d<double>(left, top);
  size = {std::max(drawingSize.x - left - right, 0.0), std::max(drawingSize.y - top - bottom, 0.0)};
}

void ChartBase::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  AreaBase::computeDynamicData(stage, tokens);
  m_valueCache.clear();
  if (m_token.isEmpty())
    return;
  const ChartData* data = tokens != nullptr ? tokens->getChart(m_token) : nullptr;
  if (data != nullptr)
  {
    computeAxisRanges(data);
    m_axisX->computeDynamicData(stage, data);
    m_axisY->computeDynamicData(stage, data);
  }
  chooseLegend(tokens, data);
  layOutAxes();
  extendUpdatePolygon();
  if (tokens != nullptr)
    m_modifiedCounter = int(tokens->getModifiedCounter(m_token));
  if (data != nullptr)
    tokens->releaseChart(m_token);
}

void ChartBase::computeAxisRanges(const ChartData* data)
{
  double xMin = DBL_MAX;
  double xMax = -DBL_MAX;
  double yMin = DBL_MAX;
  double yMax = -DBL_MAX;
  for (auto entry = data->getDatasetBegin(); entry != data->getDatasetEnd(); ++entry)
  {
    if (!isDatasetUsed(entry->first))
      continue;
    BaVec2d<double> rangeX;
    BaVec2d<double> rangeY;
    entry->second->getRange(&rangeX, &rangeY);
    xMin = std::min(xMin, rangeX.x);
    xMax = std::max(xMax, rangeX.y);
    yMin = std::min(yMin, rangeY.x);
    yMax = std::max(yMax, rangeY.y);
  }
  auto widen = [](double& min, double& max) {
    if (std::fabs(min - max) < 1e-50)
    {
      min -= 1.0;
      max += 1.0;
    }
  };
  widen(xMin, xMax);
  widen(yMin, yMax);
  auto bound = [](Axis::RangeMode mode, bool hasFixed, double fixed, double collected, double start, double stored) {
    if (mode != Axis::RANGE_AUTO && mode != Axis::RANGE_OPTIMUM)
      return stored;
    if (mode == Axis::RANGE_OPTIMUM && hasFixed)
      return fixed;
    return collected != start ? collected : stored;
  };
  const BaVec2d<double> storedX = m_axisX->getRange();
  const BaVec2d<double> storedY = m_axisY->getRange();
  const BaVec2d<double> fixedX = data->getAxisXRange();
  const BaVec2d<double> fixedY = data->getAxisYRange();
  const bool hasX = data->getHasAxisXRange();
  const bool hasY = data->getHasAxisYRange();
  m_axisX->setRange({bound(m_axisX->getRangeModeMin(), hasX, fixedX.x, xMin, DBL_MAX, storedX.x),
                     bound(m_axisX->getRangeModeMax(), hasX, fixedX.y, xMax, -DBL_MAX, storedX.y)});
  m_axisY->setRange({bound(m_axisY->getRangeModeMin(), hasY, fixedY.x, yMin, DBL_MAX, storedY.x),
                     bound(m_axisY->getRangeModeMax(), hasY, fixedY.y, yMax, -DBL_MAX, storedY.y)});
}

void ChartBase::chooseLegend(const FigureTokenInterface* tokens, const ChartData* data)
{
  bool connected = false;
  bool conflict = false;
  for (auto connector = getConnectorBegin(); connector != getConnectorEnd() && !conflict; ++connector)
  {
    const Element* source = (*connector)->getSource();
    if ((*connector)->getTarget() != this || source == nullptr || source->getType() != LEGEND)
      continue;
    Kyb::Legend2::Legend legend(&Kyb::uLength);
    Kyb::Legend2::Data legendData;
    bool toleranceMode = false;
    Kyb::Legend2::ToleranceParams tolerances;
    source->getLegendData(tokens, &legend, &legendData, &toleranceMode, &tolerances, nullptr, nullptr);
    if (!connected)
    {
      m_legend = legend;
      m_legendData = legendData;
      connected = true;
    }
    else if (legend != m_legend || legendData != m_legendData)
      conflict = true;
    if (toleranceMode)
      conflict = true;
  }
  if (connected && !conflict)
    return;
  const Kyb::Legend2::Legend* dataLegend = nullptr;
  const Kyb::Legend2::Data* legendData = nullptr;
  if (!conflict && data != nullptr && data->getLegendData(&dataLegend, &legendData))
  {
    m_legend = *dataLegend;
    m_legendData = *legendData;
    return;
  }
  m_legend = Kyb::Legend2::Legend(&Kyb::uLength);
  m_legendData = Kyb::Legend2::Data();
}

void ChartBase::layOutAxes()
{
  const BaVec2d<double> drawingSize = getDrawingSize();
  const double leftMargin = std::min(0.4 * drawingSize.x, m_leftMargin);
  const double rightMargin = std::min(0.4 * drawingSize.x, m_rightMargin);
  const int digits = Kyb::Legend2::ColorMap::getGlobalLegendParams().getDigits();
  for (Axis* axis : {m_axisX.get(), m_axisY.get()})
  {
    axis->setFont(getFont());
    axis->setFontColor(getFontColor());
    axis->update(leftMargin, rightMargin, digits);
  }
  double lengthX = drawingSize.x;
  double lengthY = drawingSize.y;
  if (m_axisY->isVisible())
  {
    const double yWidth = m_axisY->getSize().x;
    const double xMargin = m_axisX->getMargin();
    const bool atLeft = m_axisY->getType() == Axis::VERTICAL_LEFT;
    lengthX -= std::max(yWidth, atLeft ? leftMargin : rightMargin) - xMargin;
    lengthX -= std::max((atLeft ? rightMargin : leftMargin) - xMargin, 0.0);
  }
  if (m_axisX->isVisible())
    lengthY -= m_axisX->getSize().y - m_axisY->getMargin();
  m_axisX->setLength(lengthX);
  m_axisY->setLength(lengthY);
  m_axisX->update(leftMargin, rightMargin, digits);
  m_axisY->update(leftMargin, rightMargin, digits);

  getSizeAndOffset(m_plotSize, m_plotOffset);
  const BaVec2d<double> rangeX = m_axisX->getVisibleRange();
  const BaVec2d<double> rangeY = m_axisY->getVisibleRange();
  m_dataOrigin = {rangeX.x, rangeY.x};
  m_dataScale = {(m_axisX->getLength() - 2.0 * m_axisX->getMargin()) / (rangeX.y - rangeX.x),
                 (m_axisY->getLength() - 2.0 * m_axisY->getMargin()) / (rangeY.y - rangeY.x)};
  const double widthX = std::fabs(rangeX.y - rangeX.x);
  const double widthY = std::fabs(rangeY.y - rangeY.x);
  m_clipMinX = rangeX.x - widthX;
  m_clipMaxX = rangeX.y + widthX;
  m_clipMinY = rangeY.x - widthY;
  m_clipMaxY = rangeY.y + widthY;

  const double margin = 2.0 * getMargin();
  BaVec2d<double> minimumSize(margin, margin);
  for (const Axis* axis : {m_axisX.get(), m_axisY.get()})
  {
    if (axis->isVisible())
      minimumSize += axis->getMinimumSize();
  }
  setMinimumSize(minimumSize);
}

// The connector lines of labels pointing at the chart are repainted with it.
void ChartBase::extendUpdatePolygon()
{
  Kyb::Polygon2d polygon = m_updatePolygon;
  for (auto connector = getConnectorBegin(); connector != getConnectorEnd(); ++connector)
  {
    const Element* source = (*connector)->getSource();
    if ((*connector)->getTarget() != this || source == nullptr || source->getType() != LABEL)
      continue;
    const BaVec2d<double> start = source->getOrigin();
    BaVec2d<double> direction = getOrigin() - start;
    if (direction.length() < 1e-50)
      direction = {0.0, 0.0};
    else
      direction.normalize();
    const double halfWidth = static_cast<const LabelBase*>(source)->getConnectorStyle().getWidth() / 2.0;
    const BaVec2d<double> side = BaVec2d<double>(direction.y, -direction.x) * halfWidth;
    polygon.addPoint(start + side);
    polygon.addPoint(start - side);
  }
  m_updatePolygon = polygon.getConvexHull();
}

// ---- Mapping ---------------------------------------------------------------------

BaVec2d<double> ChartBase::getFigureCoordinates(const BaVec2d<double>& point) const
{
  const double x = std::clamp(convertToDisplay(m_axisX->getVisibleUnit(), point.x), m_clipMinX, m_clipMaxX);
  const double y = std::clamp(convertToDisplay(m_axisY->getVisibleUnit(), point.y), m_clipMinY, m_clipMaxY);
  return {m_plotOffset.x + (x - m_dataOrigin.x) * m_dataScale.x,
          m_plotOffset.y + m_plotSize.y - (y - m_dataOrigin.y) * m_dataScale.y};
}

void ChartBase::getDataOriginAndScale(BaVec2d<double>& origin, BaVec2d<double>& scale) const
{
  BaVec2d<double> size;
  BaVec2d<double> offset;
  getSizeAndOffset(size, offset);
  const BaVec2d<double> rangeX = m_axisX->getVisibleRange();
  const BaVec2d<double> rangeY = m_axisY->getVisibleRange();
  scale = {(m_axisX->getLength() - 2.0 * m_axisX->getMargin()) / (rangeX.y - rangeX.x),
           (m_axisY->getLength() - 2.0 * m_axisY->getMargin()) / (rangeY.y - rangeY.x)};
  origin = {offset.x - rangeX.x * scale.x, offset.y + size.y + rangeY.x * scale.y};
}

BaVec2d<double> ChartBase::getChartCoordinates(const BaVec2d<double>& point) const
{
  BaVec2d<double> origin;
  BaVec2d<double> scale;
  getDataOriginAndScale(origin, scale);
  // An empty visible range has no inverse: answer its origin.
  if (!(std::isfinite(scale.x) && std::isfinite(scale.y)) || scale.x == 0.0 || scale.y == 0.0)
    return {m_axisX->getVisibleRange().x, m_axisY->getVisibleRange().x};
  Rotation back(this);
  back.setAngle(-back.getAngle());
  const BaVec2d<double> p = back.applyTo(point);
  return {(p.x - origin.x) / scale.x, -(p.y - origin.y) / scale.y};
}

// ---- Drawing -----------------------------------------------------------------------

bool ChartBase::hasSupportedLayout() const
{
  const Axis::Type x = m_axisX->getType();
  const Axis::Type y = m_axisY->getType();
  return (x == Axis::HORIZONTAL_TOP || x == Axis::HORIZONTAL_BOTTOM) &&
         (y == Axis::VERTICAL_LEFT || y == Axis::VERTICAL_RIGHT);
}

bool ChartBase::hasEmptyVisibleRange() const
{
  return isEmptyRange(m_axisX->getVisibleRange()) || isEmptyRange(m_axisY->getVisibleRange()) ||
         !std::isfinite(m_dataScale.x) || !std::isfinite(m_dataScale.y);
}

void ChartBase::drawMessageFrame(Painter& painter, const QString& message) const
{
  const Rotation rotation(this);
  const BaVec2d<double> origin = getOrigin() - getSize() / 2.0;
  painter.drawRect(origin, getSize(), LineStyle(0.1, LineStyle::FULL, getBorder().getColor()), FillStyle::null,
                   rotation);
  painter.setClipping(getDrawingOrigin(), getDrawingSize(), rotation);
  painter.drawText(getDrawingOrigin() + BaVec2d<double>(1.0, 1.0), getFont(), message, getBorder().getColor(),
                   rotation);
  painter.resetClipping();
}

bool ChartBase::drawFrame(const ChartData* data, Painter& painter) const
{
  const Rotation rotation(this);
  if (data == nullptr)
  {
    drawMessageFrame(painter, m_token.isEmpty()
                                  ? Kyb::translate("Figure_Chart_err", "chart token not set")
                                  : Kyb::translate("Figure_Chart_err", "unknown chart token: %1").arg(m_token));
    return true;
  }
  if (!hasSupportedLayout())
  {
    drawMessageFrame(painter, Kyb::translate("Figure_Chart_err", "Unhandled axis position"));
    return true;
  }
  const bool xAtTop = m_axisX->getType() == Axis::HORIZONTAL_TOP;
  const bool yAtLeft = m_axisY->getType() == Axis::VERTICAL_LEFT;
  BaVec2d<double> size;
  BaVec2d<double> offset;
  getSizeAndOffset(size, offset);
  const BaVec2d<double> axisXPosition(offset.x - m_axisX->getMargin(),
                                      xAtTop ? offset.y - m_axisX->getSize().y : offset.y + size.y);
  const BaVec2d<double> axisYPosition(yAtLeft ? offset.x - m_axisY->getSize().x : offset.x + size.x,
                                      offset.y - m_axisY->getMargin());
  if (m_axisX->isVisible())
    m_axisX->draw(painter, axisXPosition, rotation);
  if (m_axisY->isVisible())
    m_axisY->draw(painter, axisYPosition, rotation);
  if (m_grid.getLineStyle().getStyle() != LineStyle::NONE)
    m_grid.draw(painter, offset, size, *m_axisX, *m_axisY, rotation);
  painter.drawRect(offset, size, m_innerBorder, FillStyle::null, rotation);
  return hasEmptyVisibleRange();
}

bool ChartBase::draw(const FigureTokenInterface* tokens, Painter& painter, int step) const
{
  const ChartData* data = tokens != nullptr && !m_token.isEmpty() ? tokens->getChart(m_token) : nullptr;
  // Without a layout for the data (missing data, unsupported axes, empty ranges)
  // only the frame is drawn.
  bool noPlot = data == nullptr;
  if (step == 0)
  {
    drawBackground(painter);
    noPlot = drawFrame(data, painter);
    drawBorder(painter);
  }
  else if (data != nullptr)
    noPlot = hasEmptyVisibleRange() || !hasSupportedLayout();
  bool done = true;
  if (data != nullptr)
  {
    if (!noPlot)
      done = drawDatasets(data, painter, step);
    tokens->releaseChart(m_token);
    if (!done)
      return false;
  }
  BaVec2d<double> size;
  BaVec2d<double> offset;
  getSizeAndOffset(size, offset);
  painter.drawRect(offset, size, m_innerBorder, FillStyle::null, Rotation(this));
  drawBorder(painter);
  return true;
}

bool ChartBase::drawDatasets(const ChartData* data, Painter& painter, int step) const
{
  struct Entry
  {
    const ChartDataset* dataset;
    bool bars;
  };
  std::vector<Entry> entries;
  std::uint64_t total = 0;
  for (auto entry = data->getDatasetBegin(); entry != data->getDatasetEnd(); ++entry)
  {
    if (!isDatasetUsed(entry->first))
      continue;
    const ChartDataset* dataset = entry->second.get();
    entries.push_back({dataset, getChartParameters(dataset) != nullptr &&
                                    getChartParameters(dataset)->getStyle() == ChartParameters::BARS});
    total += dataset->getNumberOfPoints();
  }
  // Bars are painted underneath lines and symbols.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.bars && !b.bars; });
  if (painter.getMode() == Painter::MODE_PRINT || total < POINTS_PER_STEP)
  {
    for (const Entry& entry : entries)
      drawDataset(*entry.dataset, painter, 0, entry.dataset->getNumberOfPoints());
    drawOverlay(painter, data);
    return true;
  }
  int stepIndex = 0;
  for (const Entry& entry : entries)
  {
    const unsigned int points = entry.dataset->getNumberOfPoints();
    const bool multistep = hasMultistepCapability(entry.dataset);
    const int steps = multistep ? int(points / POINTS_PER_STEP + 1) : 1;
    if (step < stepIndex + steps)
    {
      const unsigned int count = multistep ? POINTS_PER_STEP : points;
      drawDataset(*entry.dataset, painter, count * unsigned(step - stepIndex), count);
      return false;
    }
    stepIndex += steps;
  }
  drawOverlay(painter, data);
  return true;
}

void ChartBase::drawSymbol(Painter& painter, const BaVec2d<double>& position, double value, const Symbol& symbol,
                           const LineStyle& line, const FillStyle& fill, const Rotation& rotation) const
{
  painter.drawSymbol(position, symbol, line, fill, rotation);
  if (!symbol.getShowValue())
    return;
  const int digits = int(std::min<std::uint32_t>(symbol.getDigits(), MAX_VALUE_DIGITS));
  const double half = symbol.getSize() / 2.0;
  painter.drawText(position + BaVec2d<double>(half, half), symbol.getFont(),
                   QStringLiteral("%1").arg(value, 0, 'f', digits), line.getColor(), rotation);
}

void ChartBase::drawDataset(const ChartDataset& dataset, Painter& painter, unsigned int first, unsigned int count) const
{
  if (dataset.getNumberOfPoints() == 0)
    return;
  const Rotation rotation(this);
  painter.setClipping(m_plotOffset, m_plotSize, rotation);
  const ChartParameters* chosen = getChartParameters(&dataset);
  const ChartParameters& parameters = chosen != nullptr ? *chosen : dataset.getParameters();
  LineStyle line = parameters.getLineStyle();
  const Symbol& symbol = parameters.getSymbol();
  const LineStyle symbolLine(0.1, LineStyle::NONE, symbol.getColor());
  FillStyle symbolFill(symbol.getColor());
  const Kyb::Legend2::LegendHandler handler(&m_legend, &m_legendData);
  const bool byValue = parameters.getComputeColor();
  auto colorOf = [&](double value) { return handler.getColor(value, BLACK); };
  const std::uint32_t spacing = symbol.getSpacing();
  auto takesPart = [spacing](std::size_t index) { return spacing == 0 || index % (std::size_t(spacing) + 1) == 0; };
  const bool withSymbols = symbol.getType() != Symbol::NONE;
  auto drawPointSymbol = [&](const BaVec2d<double>& position, double value) {
    if (byValue)
      symbolFill.setColor(colorOf(value));
    drawSymbol(painter, position, value, symbol, symbolLine, symbolFill, rotation);
  };
  // Symbols of the line styles: every valid point that takes part.
  auto drawSymbols = [&]() {
    if (!withSymbols)
      return;
    std::size_t index = 0;
    for (auto point = dataset.getPointBegin(0); point != dataset.getPointEnd(); ++point, ++index)
    {
      const BaVec2d<double> position = getFigureCoordinates(point->getPoint());
      if (point->isValid() && takesPart(index) && isFinite(position))
        drawPointSymbol(position, point->getValue());
    }
  };
  const unsigned int end = unsigned(std::min<std::uint64_t>(std::uint64_t(first) + count, dataset.getNumberOfPoints()));
  switch (parameters.getStyle())
  {
  case ChartParameters::LINE:
  {
    Kyb::Polygon2d polyline(false);
    unsigned int validPoints = 0;
    BaVec2d<double> single;
    auto flush = [&]() {
      if (polyline.getNumberOfPoints() > 1)
        painter.drawPolygon(polyline, line, FillStyle::null, rotation, false);
      polyline.clear();
    };
    for (auto point = dataset.getPointBegin(0); point != dataset.getPointEnd(); ++point)
    {
      const BaVec2d<double> position = getFigureCoordinates(point->getPoint());
      if (!point->isValid() || !isFinite(position))
      {
        flush();
        continue;
      }
      ++validPoints;
      single = position;
      polyline.addPoint(position);
    }
    if (validPoints == 1)
    {
      polyline.clear();
      painter.drawLine({m_plotOffset.x, single.y}, {m_plotOffset.x + m_plotSize.x, single.y}, line, rotation);
    }
    flush();
    drawSymbols();
    break;
  }
  case ChartParameters::BARS:
    drawBars(dataset, parameters, painter, rotation);
    break;
  case ChartParameters::POINTS:
    for (unsigned int index = first; index < end; ++index)
    {
      const ChartPoint& point = *dataset.getPointBegin(index);
      const BaVec2d<double> position = getFigureCoordinates(point.getPoint());
      if (point.isValid() && takesPart(index) && isFinite(position))
        drawPointSymbol(position, point.getValue());
    }
    break;
  case ChartParameters::SPLINE:
  {
    if (parameters.getNumberOfBasePoints() != 0)
    {
      Kyb::Spline spline;
      for (auto point = dataset.getPointBegin(0); point != dataset.getPointEnd(); ++point)
      {
        const BaVec2d<double> position = getFigureCoordinates(point->getPoint());
        if (point->isValid() && isFinite(position))
          spline.appendPoint(BaVec3d<double>(position.x, position.y, 0.0));
      }
      if (spline.getNumberOfPoints() > 1)
      {
        std::vector<BaVec3d<double>> samples;
        spline.interpolatePoints(0.0, 1.0, 10 * spline.getNumberOfPoints(), &samples);
        for (std::size_t i = 1; i < samples.size(); ++i)
          painter.drawLine({samples[i - 1].x, samples[i - 1].y}, {samples[i].x, samples[i].y}, line, rotation);
      }
    }
    drawSymbols();
    break;
  }
  case ChartParameters::SPIKES:
    for (unsigned int index = first; index < end; ++index)
    {
      const ChartPoint& point = *dataset.getPointBegin(index);
      const BaVec2d<double> position = getFigureCoordinates(point.getPoint());
      if (!point.isValid() || !isFinite(position))
        continue;
      if (byValue)
        line.setColor(colorOf(point.getValue()));
      if (takesPart(index))
        painter.drawLine(position, getFigureCoordinates({point.getPoint().x, 0.0}), line, rotation);
      if (withSymbols && takesPart(index))
        drawPointSymbol(position, point.getValue());
    }
    break;
  case ChartParameters::X_MARKER:
  case ChartParameters::Y_MARKER:
  {
    const bool horizontal = parameters.getStyle() == ChartParameters::X_MARKER;
    for (unsigned int index = first; index < end; ++index)
    {
      // Invalid points are mapped too: clamped, their lines fall outside the plot.
      const ChartPoint& point = *dataset.getPointBegin(index);
      const BaVec2d<double> position = getFigureCoordinates(point.getPoint());
      if (!isFinite(position))
        continue;
      if (byValue)
        line.setColor(colorOf(point.getValue()));
      if (takesPart(index))
      {
        if (horizontal)
          painter.drawLine({m_plotOffset.x, position.y}, {m_plotOffset.x + m_plotSize.x, position.y}, line, rotation);
        else
          painter.drawLine({position.x, m_plotOffset.y}, {position.x, m_plotOffset.y + m_plotSize.y}, line, rotation);
      }
      if (withSymbols && takesPart(index))
        drawPointSymbol(position, point.getValue());
    }
    break;
  }
  }
  painter.resetClipping();
}

void ChartBase::drawBars(const ChartDataset& dataset, const ChartParameters& parameters, Painter& painter,
                         const Rotation& rotation) const
{
  struct Bar
  {
    double x;
    double y;
    double value;
  };
  std::vector<Bar> bars;
  for (auto point = dataset.getPointBegin(0); point != dataset.getPointEnd(); ++point)
  {
    const BaVec2d<double> position = getFigureCoordinates(point->getPoint());
    if (point->isValid() && isFinite(position))
      bars.push_back({position.x, position.y, point->getValue()});
  }
  std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.x < b.x; });
  FillStyle fill = parameters.getFillStyle();
  const Kyb::Legend2::LegendHandler handler(&m_legend, &m_legendData);
  auto setFill = [&](double value) {
    if (parameters.getComputeColor())
      fill.setColor(handler.getColor(value, BLACK));
  };
  if (bars.size() == 1)
  {
    // A single bar: a tenth of the plot wide, 0.1 high just below the point.
    setFill(bars[0].value);
    painter.drawRect({bars[0].x - m_plotSize.x / 20.0, bars[0].y + 0.1}, {m_plotSize.x / 10.0, -0.1},
                     parameters.getLineStyle(), fill, rotation);
    return;
  }
  const double base = getFigureCoordinates({0.0, 0.0}).y;
  for (std::size_t i = 0; i < bars.size(); ++i)
  {
    const double x = bars[i].x;
    const double leftGap = i > 0 ? x - bars[i - 1].x : bars[1].x - x;
    const double rightGap = i + 1 < bars.size() ? bars[i + 1].x - x : x - bars[i - 1].x;
    double left = x - leftGap / 2.0;
    double right = x + rightGap / 2.0;
    const double inset = (right - left) / 10.0;
    left += inset;
    right -= inset;
    const double height = std::fabs(base - bars[i].y) < 0.1 ? 0.1 : base - bars[i].y;
    setFill(bars[i].value);
    painter.drawRect({left, bars[i].y}, {right - left, height}, parameters.getLineStyle(), fill, rotation);
  }
}

void ChartBase::drawOverlay(Painter& painter, const ChartData* data) const
{
  const Rotation rotation(this);
  const LineStyle line(0.1, LineStyle::FULL, data->getInfoPointColor());
  if (!data->getInfoPoints().empty())
  {
    painter.setClipping(m_plotOffset, m_plotSize, rotation);
    for (const BaVec2d<double>& point : data->getInfoPoints())
    {
      const BaVec2d<double> position = getFigureCoordinates(point);
      if (point.x != DBL_MAX)
        painter.drawLine({position.x, m_plotOffset.y}, {position.x, m_plotOffset.y + m_plotSize.y}, line, rotation);
      if (point.y != DBL_MAX)
        painter.drawLine({m_plotOffset.x, position.y}, {m_plotOffset.x + m_plotSize.x, position.y}, line, rotation);
    }
    painter.resetClipping();
  }
  for (auto marker = data->getChartMarkerBegin(); marker != data->getChartMarkerEnd(); ++marker)
    (*marker)->draw(painter, *this, m_plotOffset, m_plotSize);
}

// ---- Chart values ----------------------------------------------------------------------

void ChartBase::getTokens(const ChartData* data, std::vector<Kyb::TokenInfo>* tokens) const
{
  tokens->emplace_back(Kyb::TokenInfo::CAT_UNITS, Kyb::TokenInfo::TYPE_STRING, QLatin1String(TOKEN_UNIT_AXIS_X),
                       Kyb::translate("Figure_Chart_Token", "unit axis x"));
  tokens->emplace_back(Kyb::TokenInfo::CAT_UNITS, Kyb::TokenInfo::TYPE_STRING, QLatin1String(TOKEN_UNIT_AXIS_Y),
                       Kyb::translate("Figure_Chart_Token", "unit axis y"));
  if (data == nullptr)
    return;
  if (data->getTokenInterface() != nullptr)
    data->getTokenInterface()->getTokens(tokens);
  if (!data->getComputeStatistics())
    return;
  for (auto entry = data->getDatasetBegin(); entry != data->getDatasetEnd(); ++entry)
  {
    if (!isDatasetUsed(entry->first))
      continue;
    for (const DatasetToken& token : DATASET_TOKENS)
      tokens->emplace_back(Kyb::TokenInfo::CAT_STATISTICS, token.type, QLatin1String(token.prefix) + entry->first,
                           Kyb::translate("Figure_Chart_Token", token.description));
  }
}

Kyb::Value ChartBase::getValue(const Kyb::StageIdentifier& stage, const ChartData* data, const QString& token) const
{
  const auto cached = m_valueCache.find(token);
  if (cached != m_valueCache.end())
    return cached->second;
  Kyb::Value value = Kyb::Value::UNKNOWN;
  if (token == QLatin1String(TOKEN_UNIT_AXIS_X))
    value = Kyb::Value(unitName(*m_axisX));
  else if (token == QLatin1String(TOKEN_UNIT_AXIS_Y))
    value = Kyb::Value(unitName(*m_axisY));
  else
  {
    if (data == nullptr)
      return Kyb::Value::UNKNOWN;
    for (const Kyb::TokenInterface* source :
         {data->getTokenInterface(), static_cast<const Kyb::TokenInterface*>(data->getTokenContainer())})
    {
      if (source == nullptr || value != Kyb::Value::UNKNOWN)
        continue;
      value = source->getValue(token, Kyb::IndexIdentifier::NO_INDEX, stage);
    }
    if (value == Kyb::Value::UNKNOWN)
    {
      const auto matching =
          std::find_if(std::begin(DATASET_TOKENS), std::end(DATASET_TOKENS),
                       [&](const DatasetToken& known) { return token.startsWith(QLatin1String(known.prefix)); });
      if (matching == std::end(DATASET_TOKENS))
        return Kyb::Value::UNKNOWN;
      value = computeDatasetValue(findDatasetForToken(data, QLatin1String(matching->prefix), token),
                                  int(matching - std::begin(DATASET_TOKENS)));
    }
  }
  m_valueCache[token] = value;
  return value;
}

Kyb::Value ChartBase::computeDatasetValue(const ChartDataset* dataset, int tokenIndex) const
{
  if (dataset == nullptr)
    return Kyb::Value::UNKNOWN;
  auto extreme = [&](bool ofX, bool largest) {
    bool found = false;
    double result = 0.0;
    for (auto point = dataset->getPointBegin(0); point != dataset->getPointEnd(); ++point)
    {
      if (!point->isValid())
        continue;
      const double v = ofX ? point->getPoint().x : point->getPoint().y;
      if (!found || (largest ? v > result : v < result))
        result = v;
      found = true;
    }
    return found ? Kyb::Value(result, nullptr) : Kyb::Value::UNKNOWN;
  };
  double variance = 0.0;
  switch (tokenIndex)
  {
  case 0:
    return Kyb::Value(dataset->getDisplayText());
  case 1:
    return extreme(true, false);
  case 2:
    return extreme(false, false);
  case 3:
    return extreme(true, true);
  case 4:
    return extreme(false, true);
  case 5:
    return Kyb::Value(computeAverage(dataset), nullptr);
  case 6:
    return computeVariance(dataset, &variance) ? Kyb::Value(variance, nullptr) : Kyb::Value::UNKNOWN;
  default:
    return computeVariance(dataset, &variance) && variance >= 0.0 ? Kyb::Value(std::sqrt(variance), nullptr)
                                                                  : Kyb::Value::UNKNOWN;
  }
}

double ChartBase::computeAverage(const ChartDataset* dataset) const
{
  double sum = 0.0;
  std::uint64_t count = 0;
  for (auto point = dataset->getPointBegin(0); point != dataset->getPointEnd(); ++point)
  {
    if (point->isValid())
    {
      sum += point->getPoint().y;
      ++count;
    }
  }
  return count > 0 ? sum / double(count) : 0.0;
}

bool ChartBase::computeVariance(const ChartDataset* dataset, double* variance) const
{
  *variance = 0.0;
  const double average = computeAverage(dataset);
  double squares = 0.0;
  std::uint64_t count = 0;
  for (auto point = dataset->getPointBegin(0); point != dataset->getPointEnd(); ++point)
  {
    if (point->isValid())
    {
      squares += (point->getPoint().y - average) * (point->getPoint().y - average);
      ++count;
    }
  }
  if (count < 2)
    return false;
  *variance = squares / double(count - 1);
  return true;
}

} // namespace Kyb::Fig2
