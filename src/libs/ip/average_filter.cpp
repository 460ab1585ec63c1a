#include "ip_frame.h"

#include <limits>

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Exact quotient n / d of 32-bit numbers by one multiplication: with
// c = ceil(2^64 / d), (c * n) >> 64 equals floor(n / d) for all 32-bit n and d.
class Divider
{
public:
  explicit Divider(std::uint64_t divisor)
    : divisor(divisor), magic(divisor > 1 ? std::numeric_limits<std::uint64_t>::max() / divisor + 1 : 0)
  {
  }

  std::uint64_t divide32(std::uint64_t n) const
  {
    return divisor == 1 ? n : static_cast<std::uint64_t>((static_cast<unsigned __int128>(magic) * n) >> 64);
  }
  std::uint64_t divide64(std::uint64_t n) const { return n / divisor; }

  std::uint64_t divisor;

private:
  std::uint64_t magic;
};

// Box mean over the window clipped to the image, rounded half up, from column
// sums over the window's rows and a running sum along the row. Sum is wide
// enough for the sum of one window.
template <class Sum, class I>
void boxMean(const I& src, I& dst, std::uint32_t reach)
{
  using Pixel = PixelOf<I>;
  constexpr bool narrow = sizeof(Sum) == 4;
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  std::vector<Sum> columns(width, 0);
  const auto addRow = [&](std::uint32_t y, bool add) {
    const Pixel* row = rowOf(src, y);
    for (std::uint32_t x = 0; x < width; ++x)
      columns[x] = add ? columns[x] + row[x] : columns[x] - row[x];
  };
  for (std::uint32_t y = 0; y <= std::min<std::uint64_t>(reach, height - 1); ++y)
    addRow(y, true);
  const std::uint32_t fullColumns = std::min<std::uint64_t>(2 * std::uint64_t(reach) + 1, width);
  std::vector<Divider> dividers; // by the number of columns in the window
  for (std::uint32_t y = 0; y < height; ++y) {
    if (y > 0) {
      if (std::uint64_t(y) + reach < height)
        addRow(y + reach, true);
      if (y > reach)
        addRow(y - reach - 1, false);
    }
    const std::uint32_t rows = clippedSpan(y, reach, height).count();
    dividers.clear();
    for (std::uint64_t count = 0; count <= fullColumns; ++count)
      dividers.emplace_back(std::max<std::uint64_t>(count * rows, 1));
    Sum sum = 0;
    for (std::uint32_t x = 0; x <= std::min<std::uint64_t>(reach, width - 1); ++x)
      sum += columns[x];
    Pixel* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x) {
      if (x > 0) {
        if (std::uint64_t(x) + reach < width)
          sum += columns[x + reach];
        if (x > reach)
          sum -= columns[x - reach - 1];
      }
      const Divider& divider = dividers[clippedSpan(x, reach, width).count()];
      const std::uint64_t rounded = std::uint64_t(sum) + divider.divisor / 2;
      out[x] = static_cast<Pixel>(narrow ? divider.divide32(rounded) : divider.divide64(rounded));
    }
  }
}

template <class I>
Image* averaged(const I& src, std::uint32_t size)
{
  using Pixel = PixelOf<I>;
  std::unique_ptr<I> result(blankCopy(src));
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const std::uint32_t reach = size / 2;
  // 32-bit sums (and the quotient by multiplication) while a window's sum plus
  // half its count stays below 2^32.
  const std::uint64_t side = 2 * std::uint64_t(reach) + 1;
  const std::uint64_t pixels = std::min<std::uint64_t>(side, src.getWidth()) * std::min<std::uint64_t>(side, src.getHeight());
  const bool fitsIn32 = sizeof(Pixel) < 4 && pixels * (std::uint64_t(std::numeric_limits<Pixel>::max()) + 1) < (std::uint64_t(1) << 32);
  if (fitsIn32)
    boxMean<std::uint32_t>(src, *result, reach);
  else
    boxMean<std::uint64_t>(src, *result, reach);
  return result.release();
}

} // namespace

Image* averageFilter(const Image* src, std::uint32_t size)
{
  return onGreyImage(src, KYB_IP_REPORTER("Kyb::IP::averageFilter", "average_filter"),
                     [&](const auto& image) { return averaged(image, size); },
                     "Image8, Image16 or Image32 needed for src ");
}

} // namespace Kyb::IP
