#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

Image* invert(const Image* img)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::invert", "invert"), [](const auto& src) -> Image* {
    const std::uint32_t largest = largestGray(src);
    return mappedCopy(src, [=](std::uint32_t a) { return largest - a; });
  });
}

} // namespace Kyb::IP
