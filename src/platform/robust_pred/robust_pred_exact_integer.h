#pragma once

#include <cstdint>
#include <vector>

namespace RobustPred
{

// Signed integer of any size, for the rare inputs whose coordinates span more
// binary orders than expansions of doubles can hold. Only what the
// determinants need: construction from a double, +, -, *, sign.
class ExactInteger
{
public:
  ExactInteger() = default;
  // value / 2^unitExponent; value must be a multiple of 2^unitExponent.
  ExactInteger(double value, int unitExponent);

  // Exponent of the least significant bit a nonzero value can have.
  static int unitExponentOf(double value);

  int sign() const;

  friend ExactInteger operator+(const ExactInteger& a, const ExactInteger& b);
  friend ExactInteger operator-(const ExactInteger& a, const ExactInteger& b);
  friend ExactInteger operator*(const ExactInteger& a, const ExactInteger& b);

private:
  using Limbs = std::vector<std::uint32_t>; // little-endian, no leading zero limb

  static ExactInteger signedSum(const ExactInteger& a, const ExactInteger& b, bool negateB);
  static int compareMagnitudes(const Limbs& a, const Limbs& b);
  static Limbs addMagnitudes(const Limbs& a, const Limbs& b);
  static Limbs subtractMagnitudes(const Limbs& larger, const Limbs& smaller);
  static void trim(Limbs& limbs);

  Limbs m_limbs; // empty for zero
  bool m_negative = false;
};

} // namespace RobustPred
