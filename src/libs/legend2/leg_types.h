#pragma once

// Enumerations and limits shared by the colour legend classes. Every
// enumeration value is the index into the text list that parameter texts and
// editors show; files store them as unsigned 32-bit numbers.

#include "leg_global.h"

#include <cstdint>

namespace Kyb::Legend2
{
enum ColorMode_t : std::uint32_t
{
  ColorFullRange = 0,
  ColorFixedZero = 1,
  ColorSymmetric = 2
};

enum ScaleMode_t : std::uint32_t
{
  ScaleFixed = 0,
  ScaleAutomatic = 1,
  ScaleConstraints = 2
};

enum Auto_t : std::uint32_t
{
  AutoAutomatic = 0,
  AutoValue = 1,
  AutoRange = 2
};

inline constexpr int MAX_DIGITS = 10;
inline constexpr double MAX_LEGEND = 1e10;
inline constexpr unsigned int MAX_TICKS = 100;

// A value without a computed result: the largest finite float, held as double.
inline constexpr double UNCOMPUTED_VALUE = 3.4028234663852886e38;

} // namespace Kyb::Legend2
