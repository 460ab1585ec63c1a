#include "wx_random.h"

#include <bit>
#include <cmath>

namespace D3D
{

double normalpaar(Zufall15& generator, double v[2], double a, double b)
{
  double u1, u2, s;
  do
  {
    u1 = generator.next() / 16383.5 - 1.0;
    u2 = generator.next() / 16383.5 - 1.0;
    s = u1 * u1 + u2 * u2;
  } while (s >= 1.0 || s <= 0.0);
  const double f = std::sqrt(-2.0 * std::log(s) / s);
  v[0] = a * f * u1;
  v[1] = b * f * u2;
  return v[0];
}

double zufallsnormale(double v[2], double seed)
{
  // Seeds beyond the float range (and NaN) map to 0 instead of overflowing.
  const float narrowed = std::fabs(seed) < 3.402823466e38 ? static_cast<float>(seed) : 0.0f;
  Zufall15 generator(std::bit_cast<uint32_t>(narrowed));
  return normalpaar(generator, v, 1.0, 1.0);
}

} // namespace D3D
