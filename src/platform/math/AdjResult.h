#pragma once

#include "BaVec3d.h"
#include "math_global.h"

#include <cstdint>

namespace Kyb
{
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// Summary of the deviations of a fit: count, sigma, mean and the extremes
// with the points where they occur.
class KYBMATH_EXPORT AdjResult
{
public:
  // Stored size: UInt32 count, Double sum, Double sum of squares, Double
  // minimum, Vec3d its point, Double maximum, Vec3d its point.
  static constexpr std::uint32_t STREAM_SIZE = 4 + 3 * 8 + 24 + 8 + 24;

  void reset();
  void addObservation(const BaVec3d<double>& point, double deviation);

  unsigned int getNumberOfObservations() const { return m_count; }
  // sqrt(sum d^2 / (n - 1)); |d| for one observation, 0 for none.
  double getSigma() const;
  double getMean() const;
  double getMinDeviation() const { return m_min; }
  double getMaxDeviation() const { return m_max; }
  const BaVec3d<double>& getMinPoint() const { return m_minPoint; }
  const BaVec3d<double>& getMaxPoint() const { return m_maxPoint; }

  void save(IO::OutStream& stream) const;
  void load(IO::InStream& stream);

private:
  unsigned int m_count = 0;
  double m_sum = 0.0;
  double m_sumSquares = 0.0;
  double m_min = 0.0;
  BaVec3d<double> m_minPoint;
  double m_max = 0.0;
  BaVec3d<double> m_maxPoint;
};

} // namespace Kyb
