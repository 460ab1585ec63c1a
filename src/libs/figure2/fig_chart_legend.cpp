#include "fig_chart_legend.h"

#include "fig_calculator.h"
#include "fig_chart.h"
#include "fig_connector.h"
#include "fig_painter.h"
#include "fig_stream_support.h"
#include "fig_token_interface.h"
#include "fig_tools.h"

#include "kyb_num_string.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace Kyb::Fig2
{
namespace
{
constexpr int TEXT_VERSION = 0;

const ElementRegistration s_chartLegendCreator(Element::CHART_LEGEND, []() -> Element* { return new ChartLegend(); });
} // namespace

ChartLegend::ChartLegend() : LabelBase(CHART_LEGEND) {}

ChartLegend::ChartLegend(const ChartLegend& other) : LabelBase(other), m_symbolSize(other.m_symbolSize) {}

ChartLegend::~ChartLegend() = default;

unsigned int ChartLegend::getEstimatedObjectSize() const
{
  std::size_t size = sizeof(ChartLegend) - sizeof(LabelBase) + m_entries.capacity() * sizeof(Entry);
  for (const Entry& entry : m_entries)
    size += std::size_t(entry.text.capacity()) * sizeof(QChar);
  return LabelBase::getEstimatedObjectSize() + static_cast<unsigned int>(size);
}

const ChartBase* ChartLegend::findChart() const
{
  for (auto connector = getConnectorBegin(); connector != getConnectorEnd(); ++connector)
  {
    if ((*connector)->getSource() != this || (*connector)->getTarget() == nullptr)
      continue;
    const Element* target = (*connector)->getTarget();
    if (target->getType() == GENERIC_CHART || target->getType() == CHART)
      return static_cast<const ChartBase*>(target);
  }
  return nullptr;
}

std::vector<ChartLegend::Entry> ChartLegend::buildEntries(const FigureTokenInterface* tokens) const
{
  std::vector<Entry> entries;
  const ChartBase* chart = findChart();
  if (chart == nullptr)
    return entries;
  ChartInterface* chartInterface = ChartInterface::getInterface(this);
  if (chart->getType() == GENERIC_CHART && chartInterface != nullptr)
  {
    for (const GenericChart::Series& series : static_cast<const GenericChart*>(chart)->getData())
    {
      const QString text = series.second.getUseDefaultName()
                               ? chartInterface->getLegendDescription(series.first, series.second)
                               : series.second.getName();
      entries.push_back({series.second, text});
    }
  }
  else if (chart->getType() == CHART && !chart->getToken().isEmpty() && tokens != nullptr)
  {
    const QString token = chart->getToken();
    if (const ChartData* data = tokens->getChart(token))
    {
      for (auto entry = data->getDatasetBegin(); entry != data->getDatasetEnd(); ++entry)
      {
        const ChartParameters& parameters = entry->second->getParameters();
        entries.push_back(
            {parameters, parameters.getUseDefaultName() ? entry->second->getDisplayText() : parameters.getName()});
      }
      tokens->releaseChart(token);
    }
  }
  // Natural order: "set 2" before "set 10"; equal texts keep the chart's order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return Kyb::NumString(a.text) < Kyb::NumString(b.text); });
  return entries;
}

void ChartLegend::computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens)
{
  LabelBase::computeDynamicData(stage, tokens);
  m_entries = buildEntries(tokens);
  m_contentWidth = 0.0;
  m_contentHeight = 0.0;
  if (m_entries.empty())
    return;
  const Calculator* calculator = Calculator::getInstance();
  double width = 0.0;
  double height = 0.0;
  for (const Entry& entry : m_entries)
  {
    const Kyb::BaVec2d<double> size = calculator->getTextSize(getFont(), entry.text);
    width = std::max(width, size.x);
    height = std::max(height, size.y);
  }
  const double spacing = getSpacing();
  const double count = double(m_entries.size());
  m_symbolSize = {3.0 * height, height};
  m_contentWidth = spacing + 2.0 * getMargin() + 3.0 * height + width;
  m_contentHeight = height * count + spacing * (count - 1.0);
  Kyb::BaVec2d<double> minimumSize = getMinimumSize();
  minimumSize.x = std::max(minimumSize.x, m_contentWidth);
  minimumSize.y += m_contentHeight;
  if (!Tools::stripRTFTags(getResolvedText()).isEmpty())
    minimumSize.y += spacing;
  setMinimumSize(minimumSize);
  if (getAutoSize())
  {
    const Kyb::BaVec2d<double> alignmentOrigin = getAlignmentOrigin();
    setSize(minimumSize);
    setAlignmentOrigin(alignmentOrigin);
  }
  else
    setSize({std::max(getSize().x, minimumSize.x), std::max(getSize().y, minimumSize.y)});
  AreaBase::computeDynamicData(stage, tokens);
}

bool ChartLegend::isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const
{
  // Valid only while a fresh build gives exactly the rows shown.
  return LabelBase::isDataValid(stage, tokens) && buildEntries(tokens) == m_entries;
}

bool ChartLegend::canConnectTo(const Element* target, const QString&) const
{
  return target != nullptr && (target->getType() == CHART || target->getType() == GENERIC_CHART);
}

bool ChartLegend::draw(const FigureTokenInterface* tokens, Painter& painter, int step) const
{
  if (step != 0)
    return true;
  const Rotation rotation(this);
  for (auto connector = getConnectorBegin(); connector != getConnectorEnd(); ++connector)
  {
    Kyb::BaVec2d<double> start;
    Kyb::BaVec2d<double> end;
    const Element* target = (*connector)->getTarget();
    if (target != nullptr && computeConnectorPoints(*connector, tokens, &start, &end) &&
        target->getDragPolygon().isInPolygon(end))
      painter.drawLine(start, end, getConnectorStyle(), Rotation());
  }
  drawBackground(painter);
  const double margin = getMargin();
  const double spacing = getSpacing();
  Kyb::BaVec2d<double> origin = getDrawingOrigin() + Kyb::BaVec2d<double>(margin, margin);
  const Kyb::BaVec2d<double> size = getDrawingSize();
  const Kyb::BaVec2d<double> titleSize = getResolvedTextSize();
  const double blockWidth = std::max(m_contentWidth, titleSize.x);
  const double freeWidth = size.x - 2.0 * margin - blockWidth;
  double freeHeight = size.y - 2.0 * margin - titleSize.y - m_contentHeight;
  if (titleSize.y > 0.0 && m_contentHeight > 0.0)
    freeHeight -= spacing;
  if (freeWidth > 0.0)
    origin.x += getTextAlignmentX() == Kyb::ALIGN_CENTER ? freeWidth / 2.0
                : getTextAlignmentX() == Kyb::ALIGN_END  ? freeWidth
                                                         : 0.0;
  if (freeHeight > 0.0)
    origin.y += getTextAlignmentY() == Kyb::ALIGN_CENTER ? freeHeight / 2.0
                : getTextAlignmentY() == Kyb::ALIGN_END  ? freeHeight
                                                         : 0.0;
  if (titleSize.x > 0.0)
    painter.drawRichText(origin + getResolvedTextOffset(), getResolvedText(), getFont(), -1.0, rotation,
                         getTextCacheId());
  Kyb::BaVec2d<double> sample = origin;
  if (titleSize.y > 0.0)
    sample.y += titleSize.y + spacing;
  Kyb::BaVec2d<double> text(origin.x + m_symbolSize.x + spacing, sample.y);
  for (const Entry& entry : m_entries)
  {
    painter.drawVisualisation(sample, m_symbolSize, entry.parameters, rotation);
    painter.drawText(text, getFont(), entry.text, getFontColor(), rotation);
    sample.y += m_symbolSize.y + spacing;
    text.y += m_symbolSize.y + spacing;
  }
  drawBorder(painter);
  return true;
}

std::ostream& ChartLegend::saveToStream(std::ostream& out) const
{
  out << TEXT_VERSION << ' ';
  return LabelBase::saveToStream(out);
}

std::istream& ChartLegend::loadFromStream(std::istream& in)
{
  int version = -1;
  in >> version;
  if (version != TEXT_VERSION)
    StreamSupport::throwWrongBlockVersion();
  return LabelBase::loadFromStream(in);
}

} // namespace Kyb::Fig2
