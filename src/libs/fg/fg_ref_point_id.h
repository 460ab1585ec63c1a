#pragma once

#include "fg_global.h"

#include "BaPoint3d.h"
#include "math_transformation.h"

#include <cstdint>
#include <vector>

namespace Kyb::FG
{
// Configures the server's online reference-point identification. The meaning
// of u1, d and u2 is the server's; the client carries them unchanged.
class KYBFGRABBER_EXPORT RefPointIdParameter
{
public:
  RefPointIdParameter() = default;
  RefPointIdParameter(std::uint32_t u1, double d, std::uint32_t u2, const std::vector<BaPoint3d<double>>& points);

  std::uint32_t getNetworkSize() const;
  // Writes the byte form at data and returns the position behind it.
  char* serialize(char* data) const;
  // Reads the byte form from [data, end) and returns the position behind it,
  // or null, leaving the object unchanged, when the bytes end before the form.
  const char* unserialize(const char* data, const char* end);

  std::uint32_t u1 = 0;
  double d = 0.0;
  std::uint32_t u2 = 0;
  std::vector<BaPoint3d<double>> refPoints;
};

// The server's answer of a reference-point identification. The meaning of b1,
// b2, i and d is the server's.
class KYBFGRABBER_EXPORT RefPointIdResult
{
public:
  static constexpr std::uint32_t NETWORK_SIZE = 142;

  RefPointIdResult();

  std::uint32_t getNetworkSize() const { return NETWORK_SIZE; }
  // The matrix travels with getMatrix(r, c) at position 4r + c.
  char* serialize(char* data) const;
  // As RefPointIdParameter::unserialize.
  const char* unserialize(const char* data, const char* end);

  std::uint8_t b1 = 0;
  std::uint8_t b2 = 0;
  std::int32_t i = 0;
  double d = 0.0;
  Transformation trafo;
};

} // namespace Kyb::FG
