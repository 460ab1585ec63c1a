#include "ip_frame.h"

#include <algorithm>

namespace Kyb::IP
{
namespace IPNS
{
namespace
{
// Differences stretched linearly onto 0..largest, rounded.
template <class I>
void subtractScaled(I& dst, const I& img1, const I& img2, std::uint32_t largest)
{
  if (img1.getWidth() == 0 || img1.getHeight() == 0)
    return;
  std::int64_t lo = std::int64_t(rowOf(img1, 0)[0]) - rowOf(img2, 0)[0];
  std::int64_t hi = lo;
  forEachPixelPair(img1, img2, [&](std::int64_t a, std::int64_t b) {
    lo = std::min(lo, a - b);
    hi = std::max(hi, a - b);
  });
  const double factor = hi == lo ? 1.0 : largest / static_cast<double>(hi - lo);
  zipPixels(img1, img2, dst, [=](std::int64_t a, std::int64_t b) {
    return static_cast<std::uint64_t>(static_cast<double>(a - b - lo) * factor + 0.5);
  });
}

} // namespace

template <class I>
void _subtractImages(I& dst, const I& img1, const I& img2, Sub_t mode)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::IPNS::_subtractImages", "subtract_img");
  if (img1.getBpp() != img2.getBpp() || dst.getBpp() != img2.getBpp())
    reporter.fail("img1, img2 and dts must have the same bit-depth");
  if (img1.getWidth() != img2.getWidth() || img1.getHeight() != img2.getHeight() || dst.getWidth() != img2.getWidth() ||
      dst.getHeight() != img2.getHeight())
    reporter.fail("img1, img2 and dst must have the same size");
  if (img1.getBpp() > 32)
    reporter.fail("can't handle images with this bit-depth");
  const std::uint32_t largest = largestGray(img1);
  // The wrap of a negative difference; at 32 significant bits it is the
  // 64-bit integer's own wrap modulo 2^32.
  const std::int64_t range = std::int64_t(largest) + 1;
  using Pixel = PixelOf<I>;
  switch (mode)
  {
  case SUB_SCALE:
    subtractScaled(dst, img1, img2, largest);
    break;
  // In the pixel type itself (the greater minus the other one), which keeps
  // the loops vectorisable.
  case SUB_ABS:
    zipPixels(img1, img2, dst, [](Pixel a, Pixel b) -> Pixel { return std::max(a, b) - std::min(a, b); });
    break;
  case SUB_CLIP:
    zipPixels(img1, img2, dst, [](Pixel a, Pixel b) -> Pixel { return std::max(a, b) - b; });
    break;
  case SUB_CLIP_REVERSE:
    zipPixels(img1, img2, dst, [](Pixel a, Pixel b) -> Pixel { return std::max(a, b) - a; });
    break;
  case SUB_OFFSET:
  {
    const double middle = largest / 2;
    zipPixels(img1, img2, dst, [=](std::int64_t a, std::int64_t b) {
      return static_cast<std::int64_t>(static_cast<double>(a - b) * 0.5 + middle);
    });
    break;
  }
  case SUB_MODULO:
    zipPixels(img1, img2, dst, [=](std::int64_t a, std::int64_t b) { return a >= b ? a - b : a - b + range; });
    break;
  default:
    reporter.fail("Nicht implementierte Subtraktion");
  }
}

} // namespace IPNS

Image* subtractImages(const Image* img1, const Image* img2, Sub_t mode)
{
  return IPNS::onGreyPair(img1, img2, KYB_IP_REPORTER("Kyb::IP::subtractImages", "subtract_img"),
                          [&](const auto& a, const auto& b) -> Image* {
                            std::unique_ptr<std::remove_cvref_t<decltype(a)>> result(IPNS::blankCopy(a));
                            IPNS::_subtractImages(*result, a, b, mode);
                            return result.release();
                          });
}

void subtractImages(Image* dst, const Image* img1, const Image* img2, Sub_t mode)
{
  const IPNS::Reporter reporter = KYB_IP_REPORTER("Kyb::IP::subtractImages", "subtract_img");
  // All three must be of one class.
  IPNS::onGreyPair(img1, img2, reporter, [&](const auto& a, const auto& b) {
    using I = std::remove_cvref_t<decltype(a)>;
    auto* target = dynamic_cast<I*>(dst);
    if (!target)
      reporter.fail(IPNS::SAME_GREY_IMAGES_NEEDED);
    IPNS::_subtractImages(*target, a, b, mode);
  });
}

} // namespace Kyb::IP
