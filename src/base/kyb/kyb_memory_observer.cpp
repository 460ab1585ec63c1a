#include "kyb_memory_observer.h"

#include "kyb_os.h"

#include <algorithm>
#include <iostream>

namespace Kyb
{
MemoryObserver::MemoryObserver(const QString& name) : m_name(name), m_start(Time::actualTime()) {}

double MemoryObserver::millisecondsSinceStart(const Time& now) const
{
  const double startMs = m_start.getUSec() / 1000.0;
  const double nowMs = now.getUSec() / 1000.0;
  if (now.getSec() > m_start.getSec())
    return (1000.0 - startMs) + nowMs + (double(now.getSec()) - double(m_start.getSec()) - 1.0) * 1000.0;
  return nowMs - startMs;
}

void MemoryObserver::storeMemoryUsage()
{
  const Time now = Time::currentTime();
  const std::uint32_t usage = OS::getSizeOfProcess();
  m_curve.emplace_back(millisecondsSinceStart(now), usage);
  m_minimum = std::min(m_minimum, usage);
  m_maximum = std::max(m_maximum, usage);
}

std::uint32_t MemoryObserver::getAverageMemoryUsage(const MemoryCurve& curve)
{
  if (curve.size() < 2)
    return 0;
  const double span = curve.back().first - curve.front().first;
  if (span == 0.0)
    return 0;
  double area = 0.0;
  for (std::size_t i = 1; i < curve.size(); ++i)
    area += (double(curve[i - 1].second) + double(curve[i].second)) / 2.0 * (curve[i].first - curve[i - 1].first);
  // A wall clock set back while sampling can make the span negative.
  const double mean = area / span;
  if (!(mean > 0.0))
    return 0;
  return mean >= double(UINT32_MAX) ? UINT32_MAX : std::uint32_t(mean);
}

void MemoryObserver::printMemoryUsage(bool details) const
{
  std::cout << "Memory usage: " << m_name.toLocal8Bit().constData() << '\n'
            << "min    : " << m_minimum << '\n'
            << "max    : " << m_maximum << '\n'
            << "average: " << getAverageMemoryUsage() << '\n';
  if (details)
  {
    std::cout << "Details: " << '\n';
    for (const auto& [milliseconds, usage] : m_curve)
      std::cout << "t:" << milliseconds << " memory: " << usage << '\n';
  }
  std::cout.flush();
}

} // namespace Kyb
