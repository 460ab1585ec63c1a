#pragma once

#include "fig_chart_data.h"
#include "fig_chart_interface.h"
#include "fig_token_interface.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Kyb::Fig2::Testing
{
// A figure token interface that holds chart data by token and counts how often
// charts are fetched and released, so that tests can check every get is paired.
class FakeChartTokens : public FigureTokenInterface
{
public:
  FakeChartTokens();
  ~FakeChartTokens() override;

  // Takes ownership.
  void setChart(const QString& token, ChartData* data);
  void setModifiedCounter(const QString& token, unsigned int counter) { m_counters[token] = counter; }
  int getOpenCharts() const { return m_open; }

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;
  unsigned int getModifiedCounter(const QString& name) const override;
  const ImageData* getImage(const QString&) const override { return nullptr; }
  void releaseImage(const QString&) const override {}
  const ChartData* getChart(const QString& name) const override;
  void releaseChart(const QString& name) const override;
  const SnapshotData* getSnapshot(const QString&) const override { return nullptr; }
  void releaseSnapshot(const QString&) const override {}

private:
  std::map<QString, std::unique_ptr<ChartData>> m_charts;
  std::map<QString, unsigned int> m_counters;
  mutable int m_open = 0;
};

// A chart interface with settable series that records the token notifications.
class FakeChartInterface : public ChartInterface
{
public:
  ~FakeChartInterface() override;

  void chartTokenUsed(const QString& token) override { used.push_back(token); }
  void chartTokenNoMoreUsed(const QString& token) override { released.push_back(token); }
  std::vector<DataToken> getTokensX() override { return tokensX; }
  std::vector<DataToken> getTokensY() override { return tokensY; }
  QString getGroupDisplayName(const QString& group) override { return group; }
  QString getDescription(const DataToken& token) override
  {
    return QStringLiteral("description of ") + token.getName();
  }
  Kyb::UnitData getUnit(const DataToken& token) override;

  std::vector<DataToken> tokensX;
  std::vector<DataToken> tokensY;
  std::vector<QString> used;
  std::vector<QString> released;
};

// Chart data with one data set per entry: points (x, y) with the value y and ids counting from 0.
std::unique_ptr<ChartDataset> makeDataset(const QString& id, const std::vector<BaVec2d<double>>& points,
                                          ChartParameters::Style_t style = ChartParameters::LINE);

} // namespace Kyb::Fig2::Testing
