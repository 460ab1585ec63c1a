#include "AdjResult.h"

#include "MathStream.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <cmath>

namespace Kyb
{
void AdjResult::reset()
{
  *this = AdjResult();
}

void AdjResult::addObservation(const BaVec3d<double>& point, double deviation)
{
  if (m_count == 0 || deviation < m_min)
  {
    m_min = deviation;
    m_minPoint = point;
  }
  if (m_count == 0 || deviation > m_max)
  {
    m_max = deviation;
    m_maxPoint = point;
  }
  ++m_count;
  m_sum += deviation;
  m_sumSquares += deviation * deviation;
}

double AdjResult::getSigma() const
{
  if (m_count == 0)
    return 0.0;
  if (m_count == 1)
    return std::fabs(m_sum);
  return std::sqrt(m_sumSquares / double(m_count - 1));
}

double AdjResult::getMean() const
{
  return m_count == 0 ? 0.0 : m_sum / double(m_count);
}

void AdjResult::save(IO::OutStream& stream) const
{
  stream.writeUInt(m_count);
  stream.writeDouble(m_sum);
  stream.writeDouble(m_sumSquares);
  stream.writeDouble(m_min);
  IO::writeVec3d(stream, m_minPoint);
  stream.writeDouble(m_max);
  IO::writeVec3d(stream, m_maxPoint);
}

void AdjResult::load(IO::InStream& stream)
{
  stream.readUInt(&m_count);
  stream.readDouble(&m_sum);
  stream.readDouble(&m_sumSquares);
  stream.readDouble(&m_min);
  IO::readVec3d(stream, &m_minPoint);
  stream.readDouble(&m_max);
  IO::readVec3d(stream, &m_maxPoint);
}

} // namespace Kyb
