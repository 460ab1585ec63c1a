#include "ip_frame.h"

#include <algorithm>

namespace Kyb::IP
{
namespace IPNS
{
namespace
{
// Sums stretched linearly onto 0..largest, truncated.
template <class I>
void addScaled(const I& img1, const I& img2, I& dst, std::uint32_t largest)
{
  if (img1.getWidth() == 0 || img1.getHeight() == 0)
    return;
  std::uint32_t lo = std::uint32_t(rowOf(img1, 0)[0]) + rowOf(img2, 0)[0];
  std::uint32_t hi = lo;
  forEachPixelPair(img1, img2, [&](std::uint32_t a, std::uint32_t b) {
    lo = std::min(lo, a + b);
    hi = std::max(hi, a + b);
  });
  const double factor = hi == lo ? 1.0 : largest / static_cast<double>(hi - lo);
  zipPixels(img1, img2, dst, [=](std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint64_t>(static_cast<double>(a + b - lo) * factor);
  });
}

} // namespace

template <class I>
Image* _addImages(const I& img1, const I& img2, Add_t mode)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::IPNS::_addImages", "add_img");
  requireSameDepthAndSize(img1, img2, reporter);
  std::unique_ptr<I> result(blankCopy(img1));
  const std::uint32_t largest = largestGray(img1);
  constexpr bool is32Bit = sizeof(PixelOf<I>) == 4;
  switch (mode)
  {
  case ADD_SCALE:
    addScaled(img1, img2, *result, largest);
    break;
  case ADD_CLIP:
    zipPixels(img1, img2, *result, [=](std::uint32_t a, std::uint32_t b) {
      // The room above a is signed for narrow pixels and unsigned for 32 bits,
      // which decides how a pixel above the grey range saturates.
      const std::int64_t room = is32Bit ? std::int64_t(largest - a) : std::int64_t(largest) - a;
      return room < b ? largest : a + b;
    });
    break;
  case ADD_MEAN:
    if (largest == 0xFFFFFFFFu)
      zipPixels(img1, img2, *result, [](std::uint32_t a, std::uint32_t b) { return a / 2 + b / 2 + (a & b & 1u); });
    else
      zipPixels(img1, img2, *result, [](std::uint32_t a, std::uint32_t b) { return (a + b) / 2; });
    break;
  case ADD_MODULO:
    zipPixels(img1, img2, *result, [=](std::uint32_t a, std::uint32_t b) { return (a + b) & largest; });
    break;
  default:
    reporter.fail("Nicht implementierte Addition");
  }
  return result.release();
}

} // namespace IPNS

Image* addImages(const Image* img1, const Image* img2, Add_t mode)
{
  return IPNS::onGreyPair(img1, img2, KYB_IP_REPORTER("Kyb::IP::addImages", "add_img"),
                          [&](const auto& a, const auto& b) { return IPNS::_addImages(a, b, mode); });
}

} // namespace Kyb::IP
