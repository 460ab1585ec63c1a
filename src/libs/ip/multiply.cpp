#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Truncation toward zero through a 64-bit integer whose low 32 bits are kept;
// a product outside the 64-bit range or not a number gives 0 instead of
// undefined behaviour.
std::uint32_t truncateToLow32Bits(double product)
{
  constexpr double limit = 9223372036854775808.0; // 2^63
  if (!(product > -limit && product < limit))
    return 0;
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(product)));
}

} // namespace

Image* phaseCorrectMultiplication(const Image* img, double factor)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::phaseCorrectMultiplication", "multiply"),
                     [&](const auto& src) -> Image* {
                       const std::uint32_t largest = largestGray(src);
                       return mappedCopy(src, [=](std::uint32_t a) {
                         return truncateToLow32Bits(static_cast<double>(a) * factor) & largest;
                       });
                     });
}

} // namespace Kyb::IP
