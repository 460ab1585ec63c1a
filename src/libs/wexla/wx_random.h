#pragma once
// Normally distributed pseudo-random numbers for start values and simulated
// points. Each user holds its own generator, so fits on worker threads never
// share state.

#include "wexla_global.h"

#include <cstdint>

namespace D3D
{

// Linear congruential generator with 15-bit output (0 .. 32767).
class WEXLA_EXPORT Zufall15
{
public:
  explicit Zufall15(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t seed) { state_ = seed; }
  int next()
  {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

private:
  uint32_t state_;
};

// Two independent normal numbers with standard deviations a and b (polar
// method); returns v[0].
WEXLA_EXPORT double normalpaar(Zufall15& generator, double v[2], double a, double b);
// Standard normal pair that depends on seed only: the same seed always gives
// the same pair.
WEXLA_EXPORT double zufallsnormale(double v[2], double seed);

} // namespace D3D
