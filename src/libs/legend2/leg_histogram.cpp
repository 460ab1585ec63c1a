#include "leg_histogram.h"

#include "leg_text_io.h"

#include "BaMath.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <istream>
#include <ostream>

namespace Kyb::Legend2
{
double HistogramData::getDataMin() const
{
  return m_bins.empty() ? DBL_MAX : m_bins.begin()->first;
}

double HistogramData::getDataStep() const
{
  if (m_bins.size() < 2)
    return DBL_MAX;
  return std::next(m_bins.begin())->first - m_bins.begin()->first;
}

unsigned int HistogramData::getMaxCount() const
{
  std::uint32_t maximum = 0;
  for (const auto& [start, count] : m_bins)
    maximum = std::max(maximum, count);
  return maximum;
}

void HistogramData::setData(double min, double step, const std::vector<unsigned int>& counts)
{
  if (!(step > 0))
    Kyb::progError("Kyb::Legend2::HistogramData::setData", __FILE_NAME__, __LINE__, "Positive category width expected");
  m_bins.clear();
  for (std::size_t i = 0; i < counts.size(); ++i)
    m_bins[min + double(i) * step] = counts[i];
}

bool HistogramData::addHistogram(const HistogramData& other)
{
  if (other.m_bins.empty())
    return true;
  if (m_bins.empty())
  {
    m_bins = other.m_bins;
    return true;
  }
  if (m_bins.size() != other.m_bins.size())
    return false;
  if (!std::equal(m_bins.begin(), m_bins.end(), other.m_bins.begin(),
                  [](const auto& mine, const auto& theirs) { return Kyb::isEqual(mine.first, theirs.first); }))
    return false;
  auto theirs = other.m_bins.begin();
  for (auto& bin : m_bins)
    bin.second += (theirs++)->second;
  return true;
}

void HistogramData::getHistogram(std::map<double, unsigned int>* bins) const
{
  if (m_bins.size() < 2)
  {
    *bins = std::map<double, unsigned int>(m_bins.begin(), m_bins.end());
    return;
  }
  bins->clear();
  const double step = getDataStep();
  for (const auto& [start, count] : m_bins)
    (*bins)[start + step * 0.5] = count;
}

void HistogramData::save(Kyb::IO::OutStream* stream) const
{
  stream->beginBlock(Kyb::IO::Stream::blockSize(4 + 12 * std::uint64_t(m_bins.size())), 1);
  stream->writeUInt(static_cast<unsigned int>(m_bins.size()));
  for (const auto& [start, count] : m_bins)
  {
    stream->writeDouble(start);
    stream->writeUInt(count);
  }
  stream->endBlock();
}

void HistogramData::load(Kyb::IO::InStream* stream)
{
  stream->openBlock();
  if (stream->getBlockVersion() != 1)
    throw Kyb::IO::StreamException(QStringLiteral("failed to load histogram data"));
  unsigned int count = 0;
  stream->readUInt(&count);
  if (count > stream->getBytesLeft() / 12)
    throw Kyb::IO::StreamException(QStringLiteral("failed to load histogram data"));
  std::map<double, std::uint32_t> bins;
  for (unsigned int i = 0; i < count; ++i)
  {
    double start = 0.0;
    unsigned int binCount = 0;
    stream->readDouble(&start);
    stream->readUInt(&binCount);
    // NaN keys would break the order of the map.
    if (std::isnan(start))
      throw Kyb::IO::StreamException(QStringLiteral("failed to load histogram data"));
    bins[start] = binCount;
  }
  stream->closeBlock();
  m_bins = std::move(bins);
}

std::ostream& HistogramData::writeToStream(std::ostream& out) const
{
  out << 1 << ' ' << m_bins.size();
  for (const auto& [start, count] : m_bins)
  {
    out << ' ';
    TextIO::writeDouble(out, start);
    out << ' ' << count;
  }
  return out;
}

std::istream& HistogramData::readFromStream(std::istream& in)
{
  unsigned int version = 0;
  if (!(in >> version))
    return in;
  if (version != 1)
  {
    in.setstate(std::ios::failbit);
    return in;
  }
  unsigned int count = 0;
  in >> count;
  std::map<double, std::uint32_t> bins;
  for (unsigned int i = 0; i < count && in; ++i)
  {
    double start = 0.0;
    std::uint32_t binCount = 0;
    TextIO::readDouble(in, &start) >> binCount;
    if (in && std::isnan(start))
      in.setstate(std::ios::failbit);
    if (in)
      bins[start] = binCount;
  }
  if (in)
    m_bins = std::move(bins);
  return in;
}

std::ostream& operator<<(std::ostream& out, const HistogramData& data)
{
  return data.writeToStream(out);
}

std::istream& operator>>(std::istream& in, HistogramData& data)
{
  return data.readFromStream(in);
}

} // namespace Kyb::Legend2
