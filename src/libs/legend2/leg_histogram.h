#pragma once

#include "leg_global.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

namespace Kyb::IO
{
class InStream;
class OutStream;
} // namespace Kyb::IO

namespace Kyb::Legend2
{
// How many values fall into each of a row of equally wide bins, keyed by the
// start value of each bin.
class KYBLEGEND2_EXPORT HistogramData
{
public:
  static constexpr unsigned int DEFAULT_SIZE = 100;

  void clear() { m_bins.clear(); }
  bool isValid() const { return !m_bins.empty(); }
  double getDataMin() const;
  double getDataStep() const;
  unsigned int getMaxCount() const;

  void setData(double min, double step, const std::vector<unsigned int>& counts);
  // Adds the counts of a histogram with the same bins; false, and nothing
  // changes, when the bins differ.
  bool addHistogram(const HistogramData& other);
  // The bins keyed by their centres (a single bin by its start).
  void getHistogram(std::map<double, unsigned int>* bins) const;

  bool operator==(const HistogramData& other) const { return m_bins == other.m_bins; }
  bool operator!=(const HistogramData& other) const { return !(*this == other); }

  void save(Kyb::IO::OutStream* stream) const;
  void load(Kyb::IO::InStream* stream);
  std::ostream& writeToStream(std::ostream& out) const;
  std::istream& readFromStream(std::istream& in);

private:
  std::map<double, std::uint32_t> m_bins;
};

KYBLEGEND2_EXPORT std::ostream& operator<<(std::ostream& out, const HistogramData& data);
KYBLEGEND2_EXPORT std::istream& operator>>(std::istream& in, HistogramData& data);

} // namespace Kyb::Legend2
