#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// c is a dark defect between a and b when both are brighter by more than
// threshold; it then becomes their mean.
template <class Pixel>
Pixel repaired(Pixel a, Pixel c, Pixel b, std::uint32_t threshold)
{
  if (a > c && b > c && std::uint32_t(a - c) > threshold && std::uint32_t(b - c) > threshold)
    return static_cast<Pixel>((std::uint64_t(a) + b) / 2);
  return c;
}

template <class I>
Image* repairRows(const I& src, std::uint32_t threshold)
{
  std::unique_ptr<I> result(new I(src, true));
  for (std::uint32_t y = 1; y + 1 < src.getHeight(); ++y)
  {
    const auto *above = rowOf(src, y - 1), *row = rowOf(src, y), *below = rowOf(src, y + 1);
    auto* out = rowOf(*result, y);
    for (std::uint32_t x = 0, width = src.getWidth(); x < width; ++x)
      out[x] = repaired(above[x], row[x], below[x], threshold);
  }
  return result.release();
}

template <class I>
Image* repairColumns(const I& src, std::uint32_t threshold)
{
  std::unique_ptr<I> result(new I(src, true));
  for (std::uint32_t y = 0, height = src.getHeight(); y < height; ++y)
  {
    const auto* row = rowOf(src, y);
    auto* out = rowOf(*result, y);
    for (std::uint32_t x = 1; x + 1 < src.getWidth(); ++x)
      out[x] = repaired(row[x - 1], row[x], row[x + 1], threshold);
  }
  return result.release();
}

} // namespace

Image* correctRowErrors(const Image* img, std::uint32_t threshold)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::correctRowErrors", "correct_errors"),
                     [&](const auto& src) { return repairRows(src, threshold); });
}

Image* correctColumnErrors(const Image* img, std::uint32_t threshold)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::correctColumnErrors", "correct_errors"),
                     [&](const auto& src) { return repairColumns(src, threshold); });
}

} // namespace Kyb::IP
