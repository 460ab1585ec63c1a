#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
Image8* newImage8Like(const Image& src)
{
  return new Image8(src.getWidth(), src.getHeight(), QString());
}

Image8* to8Bit(const Image8& src)
{
  return new Image8(src, true);
}

// The values present are stretched onto 0..255; the bit depth plays no part.
template <class I>
Image8* to8Bit(const I& src)
{
  std::unique_ptr<Image8> result(newImage8Like(src));
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const auto range = pixelRange(src);
  const auto lo = range.first;
  const double factor = 256.0 / (static_cast<double>(range.second - lo) + 1.0);
  mapPixels(src, *result,
            [=](std::uint32_t v) { return static_cast<std::uint8_t>(static_cast<double>(v - lo) * factor); });
  return result.release();
}

Image8* to8Bit(const ImageColor& src)
{
  std::unique_ptr<Image8> result(newImage8Like(src));
  mapPixels(src, *result, [](const Color& color) { return color.toGray8(); });
  return result.release();
}

} // namespace

Image8* convertTo8Bit(const Image* img)
{
  return onAnyImage(img, KYB_IP_REPORTER("Kyb::IP::convertTo8Bit", "convert_8bit"),
                    [](const auto& src) { return to8Bit(src); });
}

} // namespace Kyb::IP
