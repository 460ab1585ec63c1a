#include "fake_chart_tokens.h"

#include "leg_unit_data.h"
#include "token_value.h"

namespace Kyb::Fig2::Testing
{
FakeChartTokens::FakeChartTokens() = default;
FakeChartTokens::~FakeChartTokens() = default;

void FakeChartTokens::setChart(const QString& token, ChartData* data)
{
  m_charts[token].reset(data);
}

void FakeChartTokens::getTokens(std::vector<Kyb::TokenInfo>*) const {}

Kyb::Value FakeChartTokens::getValue(QString, const Kyb::IndexIdentifier&, const Kyb::StageIdentifier&) const
{
  return Kyb::Value::UNKNOWN;
}

unsigned int FakeChartTokens::getModifiedCounter(const QString& name) const
{
  const auto found = m_counters.find(name);
  return found != m_counters.end() ? found->second : 0;
}

const ChartData* FakeChartTokens::getChart(const QString& name) const
{
  const auto found = m_charts.find(name);
  if (found == m_charts.end())
    return nullptr;
  ++m_open;
  return found->second.get();
}

void FakeChartTokens::releaseChart(const QString&) const
{
  --m_open;
}

FakeChartInterface::~FakeChartInterface() = default;

Kyb::UnitData FakeChartInterface::getUnit(const DataToken&)
{
  return Kyb::UnitData();
}

std::unique_ptr<ChartDataset> makeDataset(const QString& id, const std::vector<BaVec2d<double>>& points,
                                          ChartParameters::Style_t style)
{
  auto dataset = std::make_unique<ChartDataset>(id);
  int pointId = 0;
  for (const BaVec2d<double>& point : points)
    dataset->addPoint(ChartPoint(pointId++, point, point.y));
  ChartParameters parameters;
  parameters.setStyle(style);
  dataset->setParameters(parameters);
  return dataset;
}

} // namespace Kyb::Fig2::Testing
