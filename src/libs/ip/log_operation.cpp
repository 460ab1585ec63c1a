#include "ip_frame.h"

namespace Kyb::IP
{
namespace IPNS
{
template <class I>
Image* _logicalOperation(const I& img1, const I& img2, LogicalOp_t operation)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::IPNS::_logicalOperation", "log_operation");
  requireSameDepthAndSize(img1, img2, reporter);
  std::unique_ptr<I> result(blankCopy(img1));
  using Pixel = PixelOf<I>;
  switch (operation)
  {
  case LOGICAL_AND:
    zipPixels(img1, img2, *result, [](Pixel a, Pixel b) { return a & b; });
    break;
  case LOGICAL_OR:
    zipPixels(img1, img2, *result, [](Pixel a, Pixel b) { return a | b; });
    break;
  case LOGICAL_XOR:
    zipPixels(img1, img2, *result, [](Pixel a, Pixel b) { return a ^ b; });
    break;
  default:
    reporter.fail("Nicht implementierte logische Operation");
  }
  return result.release();
}

} // namespace IPNS

Image* logicalOperation(const Image* img1, const Image* img2, LogicalOp_t operation)
{
  return IPNS::onGreyPair(img1, img2, KYB_IP_REPORTER("Kyb::IP::logicalOperation", "log_operation"),
                          [&](const auto& a, const auto& b) { return IPNS::_logicalOperation(a, b, operation); });
}

} // namespace Kyb::IP
