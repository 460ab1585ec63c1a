#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

Image8* globalBinarization(const Image* img, std::uint32_t threshold)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::globalBinarization", "binarization_global"), [&](const auto& src) {
    auto result = std::make_unique<Image8>(src.getWidth(), src.getHeight(), src.getFileName());
    result->setTime(src.getTime());
    result->setComment(src.getComment());
    mapPixels(src, *result, [=](std::uint32_t v) { return v > threshold ? 255 : 0; });
    return result.release();
  });
}

} // namespace Kyb::IP
