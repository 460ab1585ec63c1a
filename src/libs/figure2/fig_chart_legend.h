#pragma once

#include "fig_chart_data.h"
#include "fig_global.h"
#include "fig_label.h"

#include <QString>

#include <vector>

namespace Kyb::Fig2
{
class ChartBase;
class GenericChart;

// The label that explains the data sets of its connected chart: one row per
// data set with a sample of its look and its name, sorted naturally by name.
// The rows are rebuilt from the chart in every dynamic-data pass and never stored.
class KYBFIGURE2_EXPORT ChartLegend : public LabelBase
{
public:
  struct Entry
  {
    ChartParameters parameters;
    QString text;
    bool operator==(const Entry& other) const { return parameters == other.parameters && text == other.text; }
  };

  ChartLegend();
  // The copy has no rows until its own dynamic data are computed.
  ChartLegend(const ChartLegend& other);
  ~ChartLegend() override;

  const std::vector<Entry>& getEntries() const { return m_entries; }
  const Kyb::BaVec2d<double>& getSymbolSize() const { return m_symbolSize; }
  double getContentWidth() const { return m_contentWidth; }
  double getContentHeight() const { return m_contentHeight; }

  Element* copy() const override { return new ChartLegend(*this); }
  unsigned int getEstimatedObjectSize() const override;
  bool isDataValid(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) const override;
  std::istream& loadFromStream(std::istream& in) override;
  std::ostream& saveToStream(std::ostream& out) const override;
  bool canConnectTo(const Element* target, const QString& targetId) const override;
  bool draw(const FigureTokenInterface* tokens, Painter& painter, int step) const override;
  bool hasFont() const override { return true; }
  bool hasSpacing() const override { return true; }
  bool getSpacingUsed() const override { return hasSpacing(); }
  void computeDynamicData(const Kyb::StageIdentifier& stage, const FigureTokenInterface* tokens) override;

private:
  // The chart this legend is connected to, or null.
  const ChartBase* findChart() const;
  std::vector<Entry> buildEntries(const FigureTokenInterface* tokens) const;

  Kyb::BaVec2d<double> m_symbolSize{0.0, 0.0};
  double m_contentWidth = 0.0;
  double m_contentHeight = 0.0;
  std::vector<Entry> m_entries;
};

} // namespace Kyb::Fig2
