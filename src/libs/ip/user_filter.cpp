#include "ip_frame.h"

#include "KybStorageMatrix.h"

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Correlation with the kernel laid over the image unmirrored; kernel cells
// outside the image add nothing. Sums are 64-bit, so no kernel overflows them.
template <class I>
Image* filtered(const I& src, const StorageMatrix<int>& kernel, std::int64_t divisor, std::int64_t offset,
                bool absolute)
{
  std::unique_ptr<I> result(blankCopy(src));
  const std::int64_t largest = largestGray(src);
  const std::int64_t width = src.getWidth(), height = src.getHeight();
  const std::int64_t size = kernel.getWidth(), reach = size / 2;
  std::vector<std::int64_t> sums(width);
  for (std::int64_t y = 0; y < height; ++y)
  {
    std::fill(sums.begin(), sums.end(), 0);
    for (std::int64_t ky = 0; ky < size; ++ky)
    {
      const std::int64_t sourceY = y - reach + ky;
      if (sourceY < 0 || sourceY >= height)
        continue;
      const auto* row = rowOf(src, static_cast<std::uint32_t>(sourceY));
      for (std::int64_t kx = 0; kx < size; ++kx)
      {
        const std::int64_t weight = kernel[static_cast<std::uint32_t>(ky)][kx];
        const std::int64_t shift = kx - reach;
        // x + shift must lie inside the row.
        for (std::int64_t x = std::max<std::int64_t>(0, -shift), end = std::min(width, width - shift); x < end; ++x)
          sums[x] += weight * row[x + shift];
      }
    }
    auto* out = rowOf(*result, static_cast<std::uint32_t>(y));
    for (std::int64_t x = 0; x < width; ++x)
    {
      std::int64_t value = sums[x] / divisor + offset;
      if (absolute && value < 0)
        value = -value;
      out[x] = static_cast<PixelOf<I>>(std::clamp<std::int64_t>(value, 0, largest));
    }
  }
  return result.release();
}

} // namespace

Image* userDefinedFilter(const Image* img, const StorageMatrix<int>& filter, std::int32_t divisor, std::int32_t offset,
                         bool absolute)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::userDefinedFilter", "user_filter");
  if (filter.getWidth() != filter.getHeight())
    reporter.fail("Filtermatrix muß quadratisch sein");
  return onGreyImage(img, reporter, [&](const auto& src) {
    if (divisor == 0)
      reporter.fail("divisor must not be 0");
    return filtered(src, filter, divisor, offset, absolute);
  });
}

} // namespace Kyb::IP
