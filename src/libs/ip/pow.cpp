#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

Image* powerByConstant(const Image* img, std::uint32_t exponent)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::powerByConstant", "pow"), [&](const auto& src) -> Image* {
    const std::uint32_t largest = largestGray(src);
    return mappedCopy(src, [=](std::uint32_t a) {
      // a^exponent modulo 2^32 by squaring; exponent 0 gives a itself.
      std::uint32_t power = a;
      std::uint32_t base = a;
      for (std::uint32_t rest = exponent > 1 ? exponent - 1 : 0; rest != 0; rest >>= 1)
      {
        if (rest & 1u)
          power *= base;
        base *= base;
      }
      return power & largest;
    });
  });
}

} // namespace Kyb::IP
