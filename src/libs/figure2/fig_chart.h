#pragma once

#include "fig_chart_base.h"
#include "fig_chart_data.h"
#include "fig_chart_interface.h"
#include "fig_global.h"

#include <set>
#include <utility>
#include <vector>

namespace Kyb::Fig2
{
class GenericChart;

// The chart of the chart data that one user-given chart token names; it shows all data sets.
class KYBFIGURE2_EXPORT Chart : public ChartBase
{
public:
  Chart();
  Chart(const Chart& other);
  // Shows the generic chart's token; the data sets of its series take the series' parameters.
  Chart(const GenericChart& generic, ChartData* data);
  ~Chart() override;

  void setToken(const QString& token);

  Element* copy() const override { return new Chart(*this); }
  unsigned int getEstimatedObjectSize() const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  bool isDatasetUsed(const QString&) const override { return true; }

  static const char* const PARAM_TOKEN;
};

// A chart composed from series the host offers through the chart interface:
// one x series and y series with their own parameters. Its chart token is
// derived from them and registered with the interface while the chart shows it.
class KYBFIGURE2_EXPORT GenericChart : public ChartBase
{
public:
  using DataToken = ChartInterface::DataToken;
  using Series = std::pair<DataToken, ChartParameters>;

  GenericChart();
  GenericChart(const GenericChart& other);
  ~GenericChart() override;

  const std::vector<Series>& getData() const { return m_data; }
  void setData(const std::vector<Series>& data);
  const QString& getTokenX() const { return m_tokenX; }
  void setTokenX(const QString& token);

  // Releases the chart token's registration.
  void unregisterToken();
  // Drops the series the host no longer offers.
  void tokenDeleted(const std::set<DataToken>& tokensX, const std::set<DataToken>& tokensY);

  Element* copy() const override { return new GenericChart(*this); }
  unsigned int getEstimatedObjectSize() const override;
  void load(Kyb::IO::InStream& stream, int arg1, int arg2) override;
  void save(Kyb::IO::OutStream& stream, int arg1, int arg2) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  QString getParameterString() const override;
  void createFromParameterString(QString& parameters) override;
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;
  void getTokens(const ChartData* data, std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(const Kyb::StageIdentifier& stage, const ChartData* data, const QString& token) const override;
  const ChartParameters* getChartParameters(const ChartDataset* dataset) const override;
  bool isDatasetUsed(const QString& id) const override;

  static const char* const PARAM_TOKEN_X;
  static const char* const PARAM_TOKENS_Y;
  static const char* const TOKEN_VALUE_AXIS_X;

protected:
  QString getDatasetDescription(const ChartDataset* dataset) const override;

private:
  void registerToken();
  void updateToken();
  // Unregisters, stores, derives and registers the token again, and invalidates.
  void replaceSeries(const QString& tokenX, const std::vector<Series>& data);
  const Series* findSeries(const QString& id) const;
  void readBlock(Kyb::IO::InStream& stream, unsigned int* count);

  std::vector<Series> m_data;
  QString m_tokenX;
  // The interface the token is registered with: a chart that moves to another
  // figure still releases its registration where it made it.
  ChartInterface* m_registeredWith = nullptr;
};

} // namespace Kyb::Fig2
