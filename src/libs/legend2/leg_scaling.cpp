#include "leg_scaling.h"

#include "BaMath.h"
#include "kyb_error.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace Kyb::Legend2
{
namespace
{
constexpr double ZERO_SNAP = 1e-10;
// Beyond this a tick index no longer fits the loop counter.
constexpr double MAX_TICK_INDEX = 4.0e18;

// Brings m into [1, 10] within `epsilon`, scaling `factor` the opposite way.
void normalise(double* m, double* factor, double epsilon)
{
  while (*m - 10 > epsilon)
  {
    *m /= 10;
    *factor *= 10;
  }
  while (1 - *m > epsilon)
  {
    *m *= 10;
    *factor /= 10;
  }
}

bool isUsableStep(double step, double min, double max)
{
  return std::isfinite(step) && step > 0 && std::fabs(min / step) < MAX_TICK_INDEX &&
         std::fabs(max / step) < MAX_TICK_INDEX;
}

void appendInside(double value, double low, double high, std::vector<double>* result)
{
  if (low < value && value < high)
    result->push_back(value);
}
} // namespace

double Scaling::getNiceStep(double step)
{
  if (std::fabs(step) < _epsilon)
    return 1.0;
  double factor = step < 0 ? -1.0 : 1.0;
  double m = std::fabs(step);
  normalise(&m, &factor, _epsilon);
  for (unsigned int i = 0; i + 1 < _num_nice_values; ++i)
    if (_nice_values[i] >= m)
      return factor * _nice_values[i];
  return factor * _nice_values[_num_nice_values - 1];
}

unsigned int Scaling::getNumberOfBlocks(double min, double max, double step, bool centred, double tolerance)
{
  if (step == 0.0)
    return 0;
  const double c = centred ? 0.5 : 0.0;
  const double count = std::round(std::ceil((max - tolerance) / step + c) - std::floor((min + tolerance) / step + c));
  if (!(count > 0))
    return 0;
  return count >= double(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(count);
}

bool Scaling::computeNiceStep(double min, double max, int n, bool centred, double tolerance, double* step)
{
  if (Kyb::isEqual(min, max))
  {
    *step = 0.0;
    return false;
  }
  const double range = max - min;
  unsigned int blocks = 0;
  for (int k = 0; k < 10; ++k)
  {
    *step = getNiceStep((range - 2 * tolerance) / (n - 0.1 * k));
    blocks = getNumberOfBlocks(min, max, *step, centred, tolerance);
    if (blocks <= unsigned(n))
      break;
  }
  return blocks == unsigned(n);
}

bool Scaling::computeLessNiceStep(double min, double max, int n, bool centred, double tolerance, double* step)
{
  if (Kyb::isEqual(min, max))
  {
    *step = 0.0;
    return false;
  }
  double m = (max - min - 2 * tolerance) / n;
  double f = 1.0;
  normalise(&m, &f, _epsilon);
  const unsigned int wanted = unsigned(n);
  double upper = 0, lower = 0;
  unsigned int upperBlocks = 0, lowerBlocks = 0;
  const auto candidates = [&] {
    upper = (std::floor(m) + 1) * f;
    lower = std::floor(m) * f;
    upperBlocks = getNumberOfBlocks(min, max, upper, centred, tolerance);
    lowerBlocks = getNumberOfBlocks(min, max, lower, centred, tolerance);
  };
  candidates();
  if (upperBlocks == wanted)
  {
    *step = upper;
    return true;
  }
  int cycle = 0;
  for (int round = 0;; ++round)
  {
    if (lowerBlocks == wanted || round >= 50)
    {
      *step = lower;
      return lowerBlocks == wanted;
    }
    if (upperBlocks < wanted && lowerBlocks < wanted && m > 1)
    {
      m -= 1;
      cycle = 0;
    }
    else if (upperBlocks > wanted && lowerBlocks > wanted)
    {
      m += 1;
      cycle = 0;
    }
    else
    {
      // Refine the unit in the cycle 1/2, 1/5, 1/10, 1/20, ...
      const double factor = cycle % 3 == 1 ? 2.5 : 2.0;
      m *= factor;
      f /= factor;
      ++cycle;
    }
    candidates();
    if (upperBlocks == wanted)
    {
      *step = upper;
      return true;
    }
  }
}

void Scaling::compute(double min, double max, int n, bool allowFallbacks, bool allowCentring, double tolerance,
                      double* offset, double* step)
{
  *offset = 0.0;
  if (Kyb::isEqual(min, max))
  {
    *step = 0.0;
    return;
  }
  if (computeNiceStep(min, max, n, false, tolerance, step) || !allowFallbacks)
    return;
  if (allowCentring && computeNiceStep(min, max, n, true, tolerance, step))
  {
    *offset = *step / 2;
    return;
  }
  if (computeLessNiceStep(min, max, n, false, tolerance, step))
    return;
  const double lessNice = *step;
  if (allowCentring && computeLessNiceStep(min, max, n, true, tolerance, step))
  {
    *offset = *step / 2;
    return;
  }
  *step = lessNice;
}

bool Scaling::isDegenerate(double min, double max, unsigned int n, std::vector<double>* result)
{
  // Reversed, non-finite or overflowing spans get the two ends only.
  const double span = max - min;
  if (n < 2 || n > 1000 || Kyb::isEqual(min, max) || !std::isfinite(span) || !(span > 0))
  {
    *result = {min, max};
    return true;
  }
  return false;
}

bool Scaling::computeDistribution(double min, double max, unsigned int n, bool force, ColorMode_t mode,
                                  std::vector<double>* result)
{
  if (!result)
    Kyb::progError("Kyb::Legend2::Scaling::computeDistribution", __FILE_NAME__, __LINE__, "Missing result vector");
  result->clear();
  if (isDegenerate(min, max, n, result))
    return true;
  const double a = std::fabs(min) < max ? max : std::fabs(min);
  const bool aroundZero = mode == ColorFixedZero || mode == ColorSymmetric;
  const double tolerance = (max - min) / _end_epsilon;
  double offset = 0.0;
  double step = 0.0;
  if (aroundZero)
    compute(-a, a, int(2 * n), force, false, tolerance, &offset, &step);
  else
    compute(min, max, int(n), force, mode == ColorFullRange, tolerance, &offset, &step);
  if (!isUsableStep(step, min, max))
  {
    *result = {min, max};
    return true;
  }
  result->push_back(min);
  if (mode == ColorFullRange || aroundZero)
  {
    const std::int64_t first = static_cast<std::int64_t>(std::trunc(min / step - 1));
    const std::int64_t last = static_cast<std::int64_t>(std::trunc(max / step + 1));
    for (std::int64_t i = first; i <= last; ++i)
    {
      // Fixed zero keeps every second tick: zero is a tick for even n, a block centre for odd n.
      if (mode == ColorFixedZero && (i & 1) != (n & 1))
        continue;
      double value = double(i) * step + offset;
      if (std::fabs(value) < ZERO_SNAP)
        value = 0.0;
      appendInside(value, min + tolerance, max - tolerance, result);
    }
  }
  result->push_back(max);
  if (force && mode == ColorFullRange && result->size() != n + 1)
  {
    result->resize(n + 1, max);
    result->back() = max;
  }
  return true;
}

bool Scaling::computeV602Distribution(double min, double max, unsigned int n, bool force, ColorMode_t mode,
                                      std::vector<double>* result)
{
  if (!result)
    Kyb::progError("Kyb::Legend2::Scaling::computeV602Distribution", __FILE_NAME__, __LINE__, "Missing result vector");
  result->clear();
  if (isDegenerate(min, max, n, result))
    return true;
  const double a = std::fabs(min) < max ? max : std::fabs(min);
  const bool straddles = min * max < 0;
  double lo = min, hi = max;
  unsigned int count = n;
  if ((mode == ColorSymmetric && straddles) || mode == ColorFixedZero)
  {
    lo = 0.0;
    hi = a;
    if (mode == ColorFixedZero && n % 2 == 0)
      count = n / 2;
  }
  const double stepTolerance = (hi - lo) / _end_epsilon;
  double step = 0.0;
  const bool nice = computeNiceStep(lo, hi, int(count), false, stepTolerance, &step);
  if (force && !nice)
  {
    for (int k = 0; k < 25; ++k)
    {
      step = (hi - lo - 2 * stepTolerance) / (count - 0.1 * k);
      if (getNumberOfBlocks(lo, hi, step, false, stepTolerance) <= count)
        break;
    }
  }
  if (!isUsableStep(step, lo, hi))
  {
    *result = {min, max};
    return true;
  }
  std::vector<double> grid;
  double t = std::floor(lo / step) * step;
  for (; t < hi; t += step)
    grid.push_back(t);
  grid.push_back(t);

  const double tolerance = (max - min) / _end_epsilon;
  const double low = min + tolerance;
  const double high = max - tolerance;
  const std::size_t size = grid.size();
  result->push_back(min);
  if (mode == ColorFullRange || (mode == ColorSymmetric && !straddles))
  {
    for (double value : grid)
      appendInside(value, low, high, result);
  }
  else if (mode == ColorSymmetric)
  {
    for (std::size_t i = size; i-- > 0;)
      appendInside(-grid[i], low, high, result);
    for (std::size_t i = 1; i < size; ++i)
      appendInside(grid[i], low, high, result);
  }
  else if (mode == ColorFixedZero && n % 2 == 0)
  {
    for (std::size_t i = size; i-- > 1;)
      appendInside(-grid[i], low, high, result);
    for (double value : grid)
      appendInside(value, low, high, result);
  }
  else if (mode == ColorFixedZero)
  {
    const std::size_t highestOdd = size % 2 == 0 ? size - 1 : size - 2;
    for (std::size_t i = highestOdd; i >= 1 && i < size; i -= 2)
      appendInside(-grid[i], low, high, result);
    for (std::size_t i = 1; i < size; i += 2)
      appendInside(grid[i], low, high, result);
  }
  result->push_back(max);
  return true;
}

unsigned int Scaling::getNumberOfDigits(double value, unsigned int precision)
{
  if (std::fabs(value) <= 1e-50)
    return 0;
  const QString text = QString::number(std::fabs(value), 'e', int(precision));
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  const int exponent = text.mid(e + 1).toInt();
  const QString mantissa = text.left(qsizetype(precision) + 1);
  int trailingZeros = 0;
  for (qsizetype i = mantissa.size(); i-- > 0 && mantissa[i] == QLatin1Char('0');)
    ++trailingZeros;
  const int r = int(precision) - exponent - 1;
  return trailingZeros > r ? 0 : unsigned(r - trailingZeros);
}

unsigned int Scaling::getNumberOfDigits(const std::vector<double>& values)
{
  const std::size_t n = values.size();
  if (n < 2)
    Kyb::progError("Kyb::Legend2::Scaling::getNumberOfDigits", __FILE_NAME__, __LINE__, "invalid number of values");
  int endMaximum = -1;
  int innerMaximum = -1;
  for (std::size_t i = 1; i < n; ++i)
  {
    const int digits = int(getNumberOfDigits(values[i] - values[i - 1], 3));
    int& maximum = (i == 1 || i == n - 1) ? endMaximum : innerMaximum;
    maximum = std::max(maximum, digits);
  }
  int valueMaximum = -1;
  for (std::size_t i = 0; i < n; ++i)
  {
    // A value far smaller than a neighbour (a tick that should be zero) does not count.
    if ((i > 0 && std::fabs(values[i] / values[i - 1]) < 0.1) ||
        (i < n - 1 && std::fabs(values[i + 1] / values[i]) > 10))
      continue;
    if (i == 1 || i == n - 1)
      valueMaximum = std::max(valueMaximum, int(getNumberOfDigits(values[i], 3)));
  }
  const int result = std::max(innerMaximum + (endMaximum > innerMaximum ? 1 : 0), valueMaximum);
  return unsigned(std::max(result, 0));
}

} // namespace Kyb::Legend2
