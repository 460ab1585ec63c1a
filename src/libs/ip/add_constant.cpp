#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

Image* addConstant(const Image* img, std::int32_t constant, ConstAdd_t mode)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::addConstant", "add_constant"), [&](const auto& src) -> Image* {
    const std::uint32_t largest = largestGray(src);
    if (mode == CONSTADD_CLIP)
    {
      const std::int64_t c = constant;
      return mappedCopy(src, [=](std::uint32_t a) -> std::uint32_t {
        if (c <= 0 && a < -c)
          return 0;
        // A pixel above the grey range is not saturated by a positive constant.
        if (c >= 0 && a <= largest && largest - a < c)
          return largest;
        return a + static_cast<std::uint32_t>(c);
      });
    }
    // The range is a power of two, so masking wraps negative constants too.
    return mappedCopy(src, [=](std::uint32_t a) { return (a + static_cast<std::uint32_t>(constant)) & largest; });
  });
}

} // namespace Kyb::IP
