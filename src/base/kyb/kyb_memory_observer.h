#pragma once

#include "kyb_time.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace Kyb
{
// Watches the memory use of the process over an operation: the observed code
// takes samples at points of interest, and the report gives their minimum,
// maximum and time-weighted average.
class KYB_EXPORT MemoryObserver
{
public:
  // Samples as (milliseconds since the start, usage in KiB), in the order taken.
  using MemoryCurve = std::vector<std::pair<double, std::uint32_t>>;

  explicit MemoryObserver(const QString& name = QString());

  void storeMemoryUsage();

  std::uint32_t getMinMemoryUsage() const { return m_minimum; }
  std::uint32_t getMaxMemoryUsage() const { return m_maximum; }
  const MemoryCurve& getMemoryCurve() const { return m_curve; }
  std::uint32_t getAverageMemoryUsage() const { return getAverageMemoryUsage(m_curve); }
  // The trapezoid-rule mean over the curve's time span; 0 when the span is empty.
  static std::uint32_t getAverageMemoryUsage(const MemoryCurve& curve);

  void printMemoryUsage(bool details) const;

private:
  double millisecondsSinceStart(const Time& now) const;

  QString m_name;
  Time m_start;
  std::uint32_t m_minimum = UINT32_MAX;
  std::uint32_t m_maximum = 0;
  MemoryCurve m_curve;
};

} // namespace Kyb
