#pragma once

// Moment-preserving fit of an ideal step to a rising run of grey samples.

#include <cmath>
#include <iterator>

namespace Kyb::EdgeNS
{

// Fits a step from a dark to a bright level that keeps the first three
// moments of the samples in [first, last). On success *position is the edge
// in samples counted from the first one: for k dark samples followed by
// bright ones it lies halfway between sample k - 1 and sample k. Fails on a
// flat run and when the fitted step leaves no bright part.
template <class Iterator>
bool fitStep(Iterator first, Iterator last, double* position)
{
  const double count = double(std::distance(first, last));
  if (count <= 0.0)
    return false;
  double sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
  for (Iterator it = first; it != last; ++it)
  {
    const double v = *it;
    sum1 += v;
    sum2 += v * v;
    sum3 += v * v * v;
  }
  const double m1 = sum1 / count;
  const double m2 = sum2 / count;
  const double m3 = sum3 / count;
  const double variance = m2 - m1 * m1;
  if (!(variance >= 0.0))
    return false;
  const double sigma = std::sqrt(variance);
  const double sigma3 = sigma * sigma * sigma;
  if (std::fabs(sigma3) <= 1e-50)
    return false;
  const double skewness = (m3 - 3.0 * m1 * m2 + 2.0 * m1 * m1 * m1) / sigma3;
  // Fraction of the run at the dark level.
  const double dark = 0.5 * (1.0 + skewness / std::sqrt(skewness * skewness + 4.0));
  if (std::fabs(dark) <= 1e-50 || std::fabs(dark - 1.0) <= 1e-12)
    return false;
  *position = dark * count - 0.5;
  return true;
}

} // namespace Kyb::EdgeNS
