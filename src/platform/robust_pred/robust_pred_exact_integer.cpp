#include "robust_pred_exact_integer.h"

#include <cmath>

namespace RobustPred
{

int ExactInteger::unitExponentOf(double value)
{
  // A double is its 53-bit significand times 2^(exponent - 52), also when subnormal.
  return std::ilogb(value) - 52;
}

ExactInteger::ExactInteger(double value, int unitExponent)
{
  if (value == 0.0)
    return;
  m_negative = value < 0.0;
  const int exponent = unitExponentOf(value);
  const auto significand = static_cast<std::uint64_t>(std::ldexp(std::fabs(value), -exponent));
  const int shift = exponent - unitExponent;
  const std::size_t limbShift = static_cast<std::size_t>(shift / 32);
  const int bitShift = shift % 32;
  m_limbs.assign(limbShift + 3, 0);
  const unsigned __int128 shifted = static_cast<unsigned __int128>(significand) << bitShift;
  for (std::size_t i = 0; i < 3; ++i)
    m_limbs[limbShift + i] = static_cast<std::uint32_t>(shifted >> (32 * i));
  trim(m_limbs);
}

int ExactInteger::sign() const
{
  if (m_limbs.empty())
    return 0;
  return m_negative ? -1 : 1;
}

ExactInteger operator+(const ExactInteger& a, const ExactInteger& b)
{
  return ExactInteger::signedSum(a, b, false);
}

ExactInteger operator-(const ExactInteger& a, const ExactInteger& b)
{
  return ExactInteger::signedSum(a, b, true);
}

ExactInteger operator*(const ExactInteger& a, const ExactInteger& b)
{
  ExactInteger product;
  if (a.m_limbs.empty() || b.m_limbs.empty())
    return product;
  product.m_limbs.assign(a.m_limbs.size() + b.m_limbs.size(), 0);
  for (std::size_t i = 0; i < a.m_limbs.size(); ++i)
  {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.m_limbs.size(); ++j)
    {
      const std::uint64_t t = static_cast<std::uint64_t>(a.m_limbs[i]) * b.m_limbs[j] + product.m_limbs[i + j] + carry;
      product.m_limbs[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    product.m_limbs[i + b.m_limbs.size()] = static_cast<std::uint32_t>(carry);
  }
  ExactInteger::trim(product.m_limbs);
  product.m_negative = a.m_negative != b.m_negative;
  return product;
}

ExactInteger ExactInteger::signedSum(const ExactInteger& a, const ExactInteger& b, bool negateB)
{
  const bool bNegative = b.m_negative != negateB;
  ExactInteger result;
  if (a.m_negative == bNegative)
  {
    result.m_limbs = addMagnitudes(a.m_limbs, b.m_limbs);
    result.m_negative = a.m_negative;
  }
  else if (compareMagnitudes(a.m_limbs, b.m_limbs) >= 0)
  {
    result.m_limbs = subtractMagnitudes(a.m_limbs, b.m_limbs);
    result.m_negative = a.m_negative;
  }
  else
  {
    result.m_limbs = subtractMagnitudes(b.m_limbs, a.m_limbs);
    result.m_negative = bNegative;
  }
  if (result.m_limbs.empty())
    result.m_negative = false;
  return result;
}

int ExactInteger::compareMagnitudes(const Limbs& a, const Limbs& b)
{
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;)
    if (a[i] != b[i])
      return a[i] < b[i] ? -1 : 1;
  return 0;
}

ExactInteger::Limbs ExactInteger::addMagnitudes(const Limbs& a, const Limbs& b)
{
  const Limbs& longer = a.size() >= b.size() ? a : b;
  const Limbs& shorter = a.size() >= b.size() ? b : a;
  Limbs sum(longer.size() + 1, 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < longer.size(); ++i)
  {
    const std::uint64_t t = static_cast<std::uint64_t>(longer[i]) + (i < shorter.size() ? shorter[i] : 0) + carry;
    sum[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  sum[longer.size()] = static_cast<std::uint32_t>(carry);
  trim(sum);
  return sum;
}

ExactInteger::Limbs ExactInteger::subtractMagnitudes(const Limbs& larger, const Limbs& smaller)
{
  Limbs difference(larger.size(), 0);
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < larger.size(); ++i)
  {
    std::int64_t t = static_cast<std::int64_t>(larger[i]) - (i < smaller.size() ? smaller[i] : 0) - borrow;
    borrow = t < 0 ? 1 : 0;
    if (t < 0)
      t += std::int64_t{1} << 32;
    difference[i] = static_cast<std::uint32_t>(t);
  }
  trim(difference);
  return difference;
}

void ExactInteger::trim(Limbs& limbs)
{
  while (!limbs.empty() && limbs.back() == 0)
    limbs.pop_back();
}

} // namespace RobustPred
