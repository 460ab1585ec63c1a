// Layout and drawing of the figure colour legend.

#include "fig_calculator.h"
#include "fig_legend.h"
#include "fig_painter.h"
#include "fig_range_calc.h"

#include "kyb_error.h"
#include "kyb_translator.h"
#include "leg_handler.h"

#include <algorithm>
#include <cfloat>
#include <map>

namespace Kyb::Fig2
{
namespace
{
double visibleWidth(const LineStyle& style)
{
  return style.getStyle() != LineStyle::NONE ? style.getWidth() : 0.0;
}

[[noreturn]] void reportProgError(const char* function, const char* message)
{
  Kyb::progError(function, "fig_legend", __LINE__, message);
}
} // namespace

Legend::Measures Legend::measures() const
{
  Measures m{};
  m.margin = getMargin();
  m.spacing = getSpacing();
  m.border = visibleWidth(getBorder());
  m.tickBox = visibleWidth(m_tickBoxStyle);
  m.tick = std::max(m.tickBox, visibleWidth(m_tickStyle));
  m.bar = m_barWidth;
  m.extrema = !m_shownToleranceMode && m_shownLegend.getUseExtremaColors();
  m.histogram = m_shownToleranceMode ? 0.0 : 2.0 * m_barWidth;
  m.histogramOffset = !m_shownToleranceMode && m_showHistogram ? 2.0 * m_barWidth + m.tickBox : 0.0;
  return m;
}

Legend::Orientation_t Legend::getOrientation() const
{
  const Kyb::BaVec2d<double> size = getDrawingSize();
  return size.y < size.x ? HORIZONTAL : VERTICAL;
}

bool Legend::isDrawBlocksActive() const
{
  return m_shownLegend.isDiscrete() && m_equalSizedBlocks;
}

void Legend::computeTicks(bool withTitle)
{
  const Measures m = measures();
  m_barLength = 0.0;
  if (m_shownToleranceMode)
    computeToleranceTicks(m);
  else
    computeValueTicks(m, withTitle);
  m_textHeight = m_titleSize.y;
  if (getOrientation() == HORIZONTAL)
    computePositionsHorizontal();
  else
    computePositionsVertical();
}

void Legend::computeToleranceTicks(const Measures& m)
{
  const Calculator* calculator = Calculator::getInstance();
  m_title = QStringLiteral("[%1]").arg(m_shownToleranceParams.getTitle());
  m_titleSize = calculator->getTextSize(getFont(), m_title);
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const double frame = 2.0 * m.margin + m.border + m.tick;
  m_barLength = getOrientation() == HORIZONTAL ? drawing.x - frame : drawing.y - frame - (m_titleSize.y + m.spacing);
  m_barLength = std::max(m_barLength, m.bar);
  m_labels = m_shownToleranceParams.getStringsForDrawing();
  const std::size_t ticks = m_labels.size() + 1;
  m_tickValues.assign(ticks, DBL_MAX);
  m_tickPositions.resize(ticks);
  // Without any class there is no block to place: its single tick stays at the start.
  for (std::size_t i = 0; i < ticks; ++i)
    m_tickPositions[i] = ticks > 1 ? m_barLength * double(i) / double(ticks - 1) : 0.0;
  m_tickIndices.clear();
  m_labelSizes.clear();
  m_labelWidth = 0.0;
  for (const QString& label : m_labels)
  {
    m_labelSizes.push_back(calculator->getTextSize(getFont(), label));
    m_labelWidth = std::max(m_labelWidth, m_labelSizes.back().x);
  }
}

void Legend::computeValueTicks(const Measures& m, bool withTitle)
{
  const Calculator* calculator = Calculator::getInstance();
  if (!m_dataValid)
    m_title = QStringLiteral("[%1]").arg(Kyb::translate("Fig_Legend", "invalid"));
  else if (m_shownLegend.getUnitName().isEmpty() || !withTitle)
    m_title.clear();
  else
    m_title = QStringLiteral("[%1]").arg(m_shownLegend.getUnitName());
  m_titleSize = calculator->getTextSize(getFont(), m_title.isEmpty() ? QStringLiteral("BLA") : m_title);
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const double frame = 2.0 * m.margin + m.border + m.tick;
  const double extremaBoxes = m.extrema ? 2.0 * (m.bar + m.spacing + m.tickBox) : 0.0;
  const bool horizontal = getOrientation() == HORIZONTAL;
  if (horizontal)
    m_barLength = drawing.x - frame - extremaBoxes;
  else
    m_barLength = drawing.y - frame - (m_title.isEmpty() ? 0.0 : m_titleSize.y + m.spacing) - extremaBoxes;
  m_barLength = std::max(m_barLength, m.bar);
  if (m_dataValid)
  {
    RangeCalculator range(getFont());
    range.computeForLegend(&m_shownLegend, &m_shownData, horizontal, m_barLength, m_shownLegend.getDigits());
    m_labelWidth = range.getMaxLabelWidth();
    m_tickPositions = range.getTickPositions();
    m_tickValues = range.getTickValues();
    m_tickIndices = range.getTickIndices();
    m_labels = range.getTexts();
    m_labelSizes = range.getTextSizes();
  }
  else
  {
    m_labelWidth = 0.0;
    m_tickPositions.clear();
    m_tickValues.clear();
    m_tickIndices.clear();
    m_labels.clear();
    m_labelSizes.clear();
  }
  if (const Kyb::Unit* unit = m_shownLegend.getUnit())
    for (double& value : m_tickValues)
      value = unit->from(value, m_shownLegend.getActiveUnit());
  const std::size_t count = m_tickPositions.size();
  if (isDrawBlocksActive() && count >= 3)
  {
    const double start = m_tickPositions.front();
    for (std::size_t i = 0; i < count; ++i)
      m_tickPositions[i] = start + double(i) * m_barLength / double(count - 1);
  }
}

void Legend::computePositionsHorizontal()
{
  if (getOrientation() != HORIZONTAL)
    reportProgError("Kyb::Fig2::Legend::computePositionsHorizontal", "Invalid use of function");
  const Measures m = measures();
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const double xMin = m.border / 2.0 + m.tickBox / 2.0 + m.margin;
  const double xBar =
      m.extrema ? xMin + m.bar + m.tickBox / 2.0 + m.tick / 2.0 + m.spacing : m.margin + m.border / 2.0 + m.tick / 2.0;
  const double xMax = xBar + m_barLength + m.tickBox / 2.0 + m.tick / 2.0 + m.spacing;
  const double right =
      m.extrema ? xMax + m.bar + m.border / 2.0 + m.tickBox / 2.0 : xBar + m_barLength + m.border / 2.0 + m.tick / 2.0;
  const double xTitle = (m.margin + right) / 2.0 - m_titleSize.x / 2.0;
  const double content = m.tickBox + 2.0 * (m.spacing + m_textHeight) + m.bar + m.histogramOffset;
  const double top = (drawing.y - content - m.border) / 2.0;
  const double yHistogram = top + m_textHeight + m.tickBox / 2.0 + m.spacing;
  const double yBar = yHistogram + m.histogramOffset;
  const double yLabels = yHistogram + m.bar + m.tickBox / 2.0 + m.spacing + m.histogramOffset;
  double minimumWidth = m.tickBox + 2.0 * (m.margin + m.border) + m.bar;
  if (m.extrema)
    minimumWidth += 2.0 * (m.bar + 2.0 * m.tickBox);
  setMinimumSize({minimumWidth, content + 2.0 * (m.margin + m.border)});
  m_titleRect = {xTitle, top, m_titleSize.x, m_titleSize.y};
  m_maxBoxRect = {xMax, yBar, m.bar, m.bar};
  m_minBoxRect = {xMin, yBar, m.bar, m.bar};
  m_labelRect = {xBar, yLabels, m_barLength, m_textHeight};
  m_barRect = {xBar, yBar, m_barLength, m.bar};
  m_histogramRect = {xBar, yHistogram, m_barLength, m.histogram};
}

void Legend::computePositionsVertical()
{
  if (getOrientation() == HORIZONTAL)
    reportProgError("Kyb::Fig2::Legend::computePositionsVertical", "Invalid use of function");
  const Measures m = measures();
  const Kyb::BaVec2d<double> drawing = getDrawingSize();
  const bool withTitle = !m_title.isEmpty();
  const double top = m.border / 2.0 + m.margin;
  const double yMax = top + m.tickBox / 2.0 + (withTitle ? m_textHeight + m.spacing : 0.0);
  const double yBar =
      m.extrema ? yMax + m.bar + m.tickBox / 2.0 + m.tick / 2.0 + m.spacing : yMax - m.tickBox / 2.0 + m.tick / 2.0;
  const double yMin = yBar + m_barLength + m.tickBox / 2.0 + m.tick / 2.0 + m.spacing;
  const double contentWidth = std::max(m.spacing + m.tickBox + m_labelWidth + m.bar, m_titleSize.x);
  if (m_legacyLayout)
  {
    // Older files stored wider legends: shrink once to the content.
    const double excess = (drawing.x - contentWidth) / 2.0 - m.tickBox / 2.0 + m.margin;
    if (excess > 1e-50)
    {
      setOrigin(getOrigin() + Kyb::BaVec2d<double>(excess / 2.0, 0.0));
      setSize(getSize() - Kyb::BaVec2d<double>(excess, 0.0));
    }
    m_legacyLayout = false;
  }
  double xTitle = m.margin + (contentWidth - m_titleSize.x) / 2.0;
  const double xBar = m.tickBox / 2.0 + m.margin;
  const double xLabels = xBar + m.bar + m.tickBox / 2.0 + m.spacing;
  double minimumWidth = contentWidth + 2.0 * m.margin + m.border + m.histogramOffset;
  double minimumHeight = m.tickBox + 2.0 * m.margin + m.border + m.bar;
  if (withTitle)
    minimumHeight += m_textHeight + m.spacing;
  if (m.extrema)
    minimumHeight += 2.0 * (m.tickBox + m.spacing + m.bar);
  const double o = m.histogramOffset;
  m_titleRect = {xTitle + o, top, m_titleSize.x, m_titleSize.y};
  m_maxBoxRect = {xBar + o, yMax, m.bar, m.bar};
  m_minBoxRect = {xBar + o, yMin, m.bar, m.bar};
  m_labelRect = {xLabels + o, yBar, m_labelWidth, m_barLength};
  m_barRect = {xBar + o, yBar, m.bar, m_barLength};
  m_histogramRect = {xBar, yBar, m.histogram, m_barLength};
  if (!m_dataValid)
  {
    // The empty bar stands centred under the title.
    const double width = std::max(m.bar + m.tickBox + o, m_titleSize.x);
    minimumWidth = m.border + width + 2.0 * m.margin;
    xTitle = m.margin + (width - m_titleSize.x) / 2.0;
    m_titleRect.x = xTitle;
    m_barRect.x = m.margin + (o + width - m.bar) / 2.0;
    m_histogramRect.x = m.margin + (width - m.bar - o) / 2.0;
  }
  setMinimumSize({minimumWidth, minimumHeight});
}

LegendRect Legend::computeLabelRect(unsigned int index) const
{
  if (!m_dataValid || index >= m_labelSizes.size())
    reportProgError("Kyb::Fig2::Legend::computeLabelRect", "Invalid data index");
  const Kyb::BaVec2d<double> origin = getDrawingOrigin();
  const double x = m_labelRect.x + origin.x;
  const double y = m_labelRect.y + origin.y;
  const double w = m_labelSizes[index].x;
  const double h = m_labelSizes[index].y;
  const double length = m_barLength;
  const bool vertical = getOrientation() == VERTICAL;
  const std::vector<double>& p = m_tickPositions;
  if (m_shownToleranceMode)
  {
    const double centre = (p[index] + p[index + 1]) / 2.0;
    return vertical ? LegendRect{x + m_labelWidth - w, y + length - centre - h / 2.0, w, h}
                    : LegendRect{x + centre - w / 2.0, y, w, h};
  }
  const double titleY = m_titleRect.y + origin.y;
  if (index + 1 == p.size())
    return vertical ? LegendRect{x + m_labelWidth - w, y + length - p[index], w, m_textHeight}
                    : LegendRect{x + length - w, titleY, w, m_textHeight};
  if (index == 0)
    return vertical ? LegendRect{x + m_labelWidth - w, y + length - p[0] - m_textHeight, w, m_textHeight}
                    : LegendRect{x, titleY, w, m_textHeight};
  return vertical ? LegendRect{x + m_labelWidth - w, y + length - p[index] - h / 2.0, w, h}
                  : LegendRect{x + p[index] - w / 2.0, y, w, h};
}

void Legend::computeLabelVisibility()
{
  const std::size_t count = m_labels.size();
  m_labelVisible.assign(count, true);
  if (count < 2 || !m_dataValid || m_labelSizes.size() < count)
    return;
  const Measures m = measures();
  const bool horizontal = getOrientation() == HORIZONTAL;
  const double originX = getDrawingOrigin().x;
  const double innerLeft = originX + m.margin + m.border / 2.0;
  const double innerRight = originX + getSize().x - (m.margin + m.border / 2.0);
  LegendRect first = computeLabelRect(0);
  LegendRect last = computeLabelRect(unsigned(count - 1));
  if (horizontal)
    first.width += m.spacing;
  if (last.intersects(first))
    m_labelVisible[count - 1] = false;
  if (horizontal)
    last = {last.x - m.spacing, last.y, last.width + m.spacing, last.height};
  LegendRect previous = first;
  for (std::size_t i = 1; i + 1 < count; ++i)
  {
    LegendRect rect = computeLabelRect(unsigned(i));
    if (rect.x < innerLeft || innerRight + 1e-12 < rect.x + rect.width)
      m_labelVisible[i] = false;
    else if (!rect.intersects(first) && !rect.intersects(last) && !rect.intersects(previous))
    {
      if (horizontal)
        rect.width += m.spacing;
      previous = rect;
    }
    else
      m_labelVisible[i] = false;
  }
}

bool Legend::getColorBoxRect(unsigned int index, LegendRect* rect) const
{
  if (!m_dataValid || (!m_shownToleranceMode && !m_shownLegend.isDiscrete()) || index + 1 >= m_tickPositions.size())
    return false;
  const Kyb::BaVec2d<double> origin = getDrawingOrigin();
  const std::vector<double>& p = m_tickPositions;
  const std::size_t n = p.size();
  const bool gaps = m_shownToleranceMode || isDrawBlocksActive();
  const double half = gaps ? getSpacing() / 2.0 : 0.0;
  const double nearGap = index > 0 ? half : 0.0;
  const double farGap = index + 2 < n ? half : 0.0;
  const double start = p[index] + nearGap;
  const double length = p[index + 1] - p[index] - nearGap - farGap;
  const LegendRect bar = m_barRect.movedBy(origin);
  if (getOrientation() == HORIZONTAL)
    *rect = {bar.x + start, bar.y, length, bar.height};
  else
    *rect = {bar.x, bar.y + m_barLength - start - length, bar.width, length};
  return true;
}

bool Legend::getMaxColorRect(LegendRect* rect) const
{
  if (m_shownToleranceMode || !m_shownLegend.getUseExtremaColors())
    return false;
  *rect = m_maxBoxRect.movedBy(getDrawingOrigin());
  return true;
}

bool Legend::getMinColorRect(LegendRect* rect) const
{
  if (m_shownToleranceMode || !m_shownLegend.getUseExtremaColors())
    return false;
  *rect = m_minBoxRect.movedBy(getDrawingOrigin());
  return true;
}

bool Legend::getValueLabelRect(unsigned int index, LegendRect* rect) const
{
  if (!m_dataValid)
    return false;
  if (!m_shownToleranceMode &&
      (!m_shownLegend.isDiscrete() || (m_shownLegend.getScaleMode() != 0 && m_shownLegend.getColorMode() == 2)))
    return false;
  if (index >= m_labelSizes.size() || index >= m_labelVisible.size() || !m_labelVisible[index])
    return false;
  *rect = computeLabelRect(index);
  return true;
}

bool Legend::getMinLabelRect(LegendRect* rect) const
{
  if (!m_dataValid || m_shownToleranceMode || m_labelSizes.empty() || m_labelVisible.empty() || !m_labelVisible[0])
    return false;
  *rect = computeLabelRect(0);
  return true;
}

bool Legend::getMaxLabelRect(LegendRect* rect) const
{
  if (!m_dataValid || m_shownToleranceMode || m_labelSizes.empty() || m_labelVisible.empty() || !m_labelVisible.back())
    return false;
  *rect = computeLabelRect(unsigned(m_labelSizes.size() - 1));
  return true;
}

bool Legend::getEditTitleRect(LegendRect* rect) const
{
  if (!m_dataValid || (!m_shownToleranceMode && !m_shownLegend.getUnitData().hasUnit()))
    return false;
  *rect = m_titleRect.movedBy(getDrawingOrigin());
  return true;
}

unsigned int Legend::getNumberOfTickLabels() const
{
  return !m_dataValid || m_labels.size() < 2 ? 0 : unsigned(m_labels.size());
}

int Legend::getLUTIndexForLabelIndex(unsigned int index) const
{
  return index < m_tickIndices.size() ? m_tickIndices[index] : -1;
}

bool Legend::draw(const FigureTokenInterface*, Painter& painter, int step) const
{
  if (step != 0)
    return true;
  const Rotation rotation(this);
  drawBackground(painter);
  drawTitle(painter, rotation);
  drawExtrema(painter, rotation);
  drawColors(painter, rotation);
  drawTicks(painter, m_barRect.movedBy(getDrawingOrigin()), rotation);
  drawLabels(painter, rotation);
  drawHistogram(painter, rotation);
  drawBorder(painter);
  return true;
}

void Legend::drawTitle(Painter& painter, const Rotation& rotation) const
{
  if (!m_title.isEmpty())
    painter.drawText(m_titleRect.movedBy(getDrawingOrigin()).corner(), getFont(), m_title, getFontColor(), rotation);
}

void Legend::drawExtrema(Painter& painter, const Rotation& rotation) const
{
  LegendRect box;
  if (getMaxColorRect(&box))
    painter.drawRect(box.corner(), box.size(), m_tickBoxStyle,
                     m_dataValid && m_shownLegend.isMaxColorValid() ? FillStyle(m_shownLegend.getMaxColor())
                                                                    : FillStyle::null,
                     rotation);
  if (getMinColorRect(&box))
    painter.drawRect(box.corner(), box.size(), m_tickBoxStyle,
                     m_dataValid && m_shownLegend.isMinColorValid() ? FillStyle(m_shownLegend.getMinColor())
                                                                    : FillStyle::null,
                     rotation);
}

void Legend::drawColors(Painter& painter, const Rotation& rotation) const
{
  const LegendRect bar = m_barRect.movedBy(getDrawingOrigin());
  const bool outlined = m_tickBoxStyle.getStyle() != LineStyle::NONE;
  if (!m_dataValid)
  {
    painter.drawRect(bar.corner(), bar.size(), m_tickBoxStyle, FillStyle::null, rotation);
    return;
  }
  LegendRect box;
  if (m_shownToleranceMode)
  {
    const std::vector<Kyb::Legend2::TolerancePassType_t> passTypes = m_shownToleranceParams.getPassTypesForDrawing();
    for (unsigned int i = 0; i < passTypes.size() && getColorBoxRect(i, &box); ++i)
    {
      if (m_shownToleranceParams.isColorValid(passTypes[i]))
        painter.drawRect(box.corner(), box.size(), LineStyle::null,
                         FillStyle(m_shownToleranceParams.getColor(passTypes[i])), rotation);
      if (outlined)
        painter.drawRect(box.corner(), box.size(), m_tickBoxStyle, FillStyle::null, rotation);
    }
    return;
  }
  const Kyb::Legend2::LegendHandler handler(&m_shownLegend, &m_shownData);
  if (m_shownLegend.isDiscrete())
  {
    for (unsigned int i = 0; getColorBoxRect(i, &box); ++i)
    {
      const double value = (m_tickValues[i] + m_tickValues[i + 1]) / 2.0;
      if (handler.isValid(value))
        painter.drawRect(box.corner(), box.size(), LineStyle::null, FillStyle(handler.getColor(value, Kyb::Color())),
                         rotation);
      if (outlined && isDrawBlocksActive())
        painter.drawRect(box.corner(), box.size(), m_tickBoxStyle, FillStyle::null, rotation);
    }
    if (outlined && !isDrawBlocksActive())
      painter.drawRect(bar.corner(), bar.size(), m_tickBoxStyle, FillStyle::null, rotation);
    return;
  }
  painter.drawColors(bar.corner(), bar.size(), getOrientation() == HORIZONTAL, handler.getColors(), rotation);
  painter.drawRect(bar.corner(), bar.size(), m_tickBoxStyle, FillStyle::null, rotation);
}

void Legend::drawTicks(Painter& painter, const LegendRect& area, const Rotation& rotation) const
{
  if (!m_dataValid || m_shownToleranceMode || isDrawBlocksActive())
    return;
  const bool horizontal = getOrientation() == HORIZONTAL;
  for (std::size_t i = 1; i + 1 < m_tickPositions.size(); ++i)
  {
    const double p = m_tickPositions[i];
    if (horizontal)
      painter.drawLine({area.x + p, area.y}, {area.x + p, area.y + area.height}, m_tickStyle, rotation);
    else
      painter.drawLine({area.x, area.y + m_barLength - p}, {area.x + area.width, area.y + m_barLength - p}, m_tickStyle,
                       rotation);
  }
}

void Legend::drawLabels(Painter& painter, const Rotation& rotation) const
{
  if (!m_dataValid)
    return;
  for (unsigned int i = 0; i < m_labels.size() && i < m_labelSizes.size(); ++i)
    if (i < m_labelVisible.size() && m_labelVisible[i])
      painter.drawText(computeLabelRect(i).corner(), getFont(), m_labels[i], getFontColor(), rotation);
}

void Legend::drawHistogram(Painter& painter, const Rotation& rotation) const
{
  if (m_shownToleranceMode || !m_showHistogram)
    return;
  const LegendRect area = m_histogramRect.movedBy(getDrawingOrigin());
  painter.drawRect(area.corner(), area.size(), m_tickBoxStyle, FillStyle::null, rotation);
  if (!m_dataValid)
    return;
  drawTicks(painter, area, rotation);
  const std::vector<double>& v = m_tickValues;
  const std::vector<double>& p = m_tickPositions;
  // An empty histogram has no height to scale to: only its box and ticks are drawn.
  if (!m_shownHistogram.isValid() || v.size() < 2 || v.front() == v.back() || m_shownHistogram.getMaxCount() == 0)
    return;
  const bool horizontal = getOrientation() == HORIZONTAL;
  const double extent = horizontal ? area.height : area.width;
  const double scale = extent / double(m_shownHistogram.getMaxCount());
  LineStyle line = m_tickStyle;
  line.setStyle(LineStyle::FULL);
  line.setWidth(2.0 * m_tickStyle.getWidth());
  std::map<double, unsigned int> bins;
  m_shownHistogram.getHistogram(&bins);
  bool hasPrevious = false;
  Kyb::BaVec2d<double> previous;
  for (const auto& [value, count] : bins)
  {
    for (std::size_t i = 0; i + 1 < v.size() && i + 1 < p.size(); ++i)
    {
      if (!(v[i] <= value && value < v[i + 1]))
        continue;
      const double q = p[i] + (value - v[i]) / (v[i + 1] - v[i]) * (p[i + 1] - p[i]);
      const Kyb::BaVec2d<double> point =
          horizontal ? Kyb::BaVec2d<double>(area.x + q, area.y + area.height - scale * count)
                     : Kyb::BaVec2d<double>(area.x + area.width - scale * count, area.y + area.height - q);
      if (hasPrevious)
        painter.drawLine(previous, point, line, rotation);
      previous = point;
      hasPrevious = true;
    }
  }
}

} // namespace Kyb::Fig2
