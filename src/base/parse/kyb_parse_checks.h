#pragma once

#include "kyb_param_error.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace Kyb
{
// Checks every reader of parameter values applies alike. Bounds are inclusive
// and compared with a tolerance of 1e-12; a failure throws ParamError.

namespace ParseCheckDetail
{
inline constexpr double TOLERANCE = 1e-12;

// Integers in decimal, doubles with six significant digits, as the messages show them.
template <class T>
QString numberText(T value)
{
  if constexpr (std::is_floating_point_v<T>)
    return QString::number(double(value), 'g', 6);
  else
    return QString::number(value);
}

// 0 inside [min, max] (within the tolerance), -1 below, +1 above.
template <class T>
int rangeSide(T value, T min, T max)
{
  if (double(min) > double(value) + TOLERANCE)
    return -1;
  if (double(max) < double(value) - TOLERANCE)
    return 1;
  return 0;
}
} // namespace ParseCheckDetail

// The value, moved onto a bound when it lies outside by at most the tolerance.
template <class T>
T checkRange(const QString& name, T value, T min, T max)
{
  using namespace ParseCheckDetail;
  switch (rangeSide(value, min, max))
  {
  case -1:
    throwParamError("Kyb_Parse_err", "value too small for parameter %3 (%1 < %2)", numberText(value), numberText(min),
                    name);
  case 1:
    throwParamError("Kyb_Parse_err", "value too large for parameter %3 (%1 > %2)", numberText(value), numberText(max),
                    name);
  default:
    return std::min(std::max(value, min), max);
  }
}

// The same for values that have no parameter name (parts of a date or colour).
template <class T>
T checkRange(T value, T min, T max)
{
  using namespace ParseCheckDetail;
  switch (rangeSide(value, min, max))
  {
  case -1:
    throwParamError("Kyb_Parse_err", "value too small (%1 < %2)", numberText(value), numberText(min));
  case 1:
    throwParamError("Kyb_Parse_err", "value too large (%1 > %2)", numberText(value), numberText(max));
  default:
    return std::min(std::max(value, min), max);
  }
}

template <class T>
void checkVectorSize(const std::vector<T>& values, const QString& name, unsigned int minCount, unsigned int maxCount)
{
  const auto count = std::uint64_t(values.size());
  if (count < minCount)
    throwParamError("Kyb_Parse_err", "vector size too small for parameter %3 (%1 < %2)", QString::number(count),
                    QString::number(minCount), name);
  if (count > maxCount)
    throwParamError("Kyb_Parse_err", "vector size too large for parameter %3 (%1 > %2)", QString::number(count),
                    QString::number(maxCount), name);
}

// Size check, then the range check of every entry in order, each entry replaced
// by its checked value. On failure the entries before the failing one are
// already changed: pass a working copy.
template <class T>
void checkVectorRange(unsigned int minCount, unsigned int maxCount, std::vector<T>* values, const QString& name, T min,
                      T max)
{
  checkVectorSize(*values, name, minCount, maxCount);
  for (T& value : *values)
    value = checkRange(name, value, min, max);
}

// How often a name occurred: scalar readers expect exactly one occurrence.
template <class T>
void checkCount(unsigned int expected, const std::vector<T>& found, const QString& name)
{
  if (found.size() != expected)
    throwParamError("Parse_err", "unexpected number of parameters named '%3', expected %1 but got %2",
                    QString::number(expected), QString::number(std::uint64_t(found.size())), name);
}

} // namespace Kyb
