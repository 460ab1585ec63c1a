#pragma once

#include "fig_token_interface.h"
#include "token_value.h"

#include <QString>
#include <map>

namespace Kyb::Fig2::Testing
{
// Plain token values with modified counters that a test sets and raises.
class FakeValueTokens : public FigureTokenInterface
{
public:
  ~FakeValueTokens() override;

  void setValue(const QString& name, const Kyb::Value& value);
  // Raises the counter, as a data source does when a value changes.
  void touch(const QString& name) { ++m_counters[name]; }

  void getTokens(std::vector<Kyb::TokenInfo>* tokens) const override;
  Kyb::Value getValue(QString name, const Kyb::IndexIdentifier& index,
                      const Kyb::StageIdentifier& stage) const override;
  std::uint32_t getModifiedCounter(const QString& name) const override;
  const ImageData* getImage(const QString&) const override { return nullptr; }
  void releaseImage(const QString&) const override {}
  const ChartData* getChart(const QString&) const override { return nullptr; }
  void releaseChart(const QString&) const override {}
  const SnapshotData* getSnapshot(const QString&) const override { return nullptr; }
  void releaseSnapshot(const QString&) const override {}

private:
  std::map<QString, Kyb::Value> m_values;
  std::map<QString, std::uint32_t> m_counters;
};

} // namespace Kyb::Fig2::Testing
