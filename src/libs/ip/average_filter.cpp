#include "ip_frame.h"

#include <limits>

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Exact quotients by one multiplication. With c = ceil(2^64 / d),
// (c * n) >> 64 equals floor(n / d) for all 32-bit n; with c = ceil(2^32 / d),
// (c * n) >> 32 does so while n * d <= 2^32, which the caller ensures.
class Divider
{
public:
  explicit Divider(std::uint64_t divisor)
      : divisor(divisor),
        magic64(divisor > 1 ? std::numeric_limits<std::uint64_t>::max() / divisor + 1 : 0),
        magic32(divisor > 1 ? ((std::uint64_t(1) << 32) + divisor - 1) / divisor : 0)
  {}

  std::uint64_t divide(std::uint64_t n) const
  {
    return divisor == 1 ? n : static_cast<std::uint64_t>((static_cast<unsigned __int128>(magic64) * n) >> 64);
  }
  std::uint32_t divideSmall(std::uint32_t n) const
  {
    return divisor == 1 ? n : static_cast<std::uint32_t>((std::uint64_t(n) * magic32) >> 32);
  }

  const std::uint64_t divisor;

private:
  const std::uint64_t magic64;
  const std::uint64_t magic32;
};

// Box mean over the window clipped to the image, rounded half up: column sums
// over the window's rows, then window sums along the row, then one quotient
// per pixel. Sums of Sum never wrap: the caller picks 32 bits only where a
// window's sum plus half its count stays below 2^32 (and then also
// sum * count <= 2^32 for the multiplying quotient).
template <class Sum, class I>
void boxMean(const I& src, I& dst, std::uint32_t reach)
{
  using Pixel = PixelOf<I>;
  constexpr bool small = sizeof(Sum) == 4;
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  // Column sums with reach + 1 zeros before and reach after them, so that the
  // window sum moves along the row without tests.
  std::vector<Sum> padded(width + 2 * std::size_t(reach) + 1, 0), sums(width);
  Sum* const columns = padded.data() + reach + 1;
  const auto addRow = [&](std::uint32_t y) {
    const Pixel* row = rowOf(src, y);
    for (std::uint32_t x = 0; x < width; ++x)
      columns[x] += row[x];
  };
  const auto subtractRow = [&](std::uint32_t y) {
    const Pixel* row = rowOf(src, y);
    for (std::uint32_t x = 0; x < width; ++x)
      columns[x] -= row[x];
  };
  for (std::uint32_t y = 0; y <= clippedSpan(0, reach, height).last; ++y)
    addRow(y);
  // Columns whose window is not cut by the border.
  const std::uint32_t innerFirst = std::min(reach, width);
  const std::uint32_t innerEnd = std::uint64_t(reach) < width ? width - reach : 0;
  for (std::uint32_t y = 0; y < height; ++y)
  {
    if (y > 0)
    {
      if (std::uint64_t(y) + reach < height)
        addRow(y + reach);
      if (y > reach)
        subtractRow(y - reach - 1);
    }
    // padded[x + 1 .. x + 2 reach + 1] is the window of column x.
    Sum sum = 0;
    for (std::size_t i = 0; i <= 2 * std::size_t(reach); ++i)
      sum += padded[i];
    const Sum* entering = padded.data() + 2 * std::size_t(reach) + 1;
    for (std::uint32_t x = 0; x < width; ++x)
    {
      sum += entering[x] - padded[x];
      sums[x] = sum;
    }
    const std::uint32_t rows = clippedSpan(y, reach, height).count();
    Pixel* out = rowOf(dst, y);
    const auto quotient = [&](std::uint32_t x, const Divider& divider) {
      const Sum rounded = sums[x] + static_cast<Sum>(divider.divisor / 2);
      return static_cast<Pixel>(small ? divider.divideSmall(static_cast<std::uint32_t>(rounded))
                                      : divider.divide(rounded));
    };
    const auto cutColumn = [&](std::uint32_t x) {
      out[x] = quotient(x, Divider(std::uint64_t(rows) * clippedSpan(x, reach, width).count()));
    };
    for (std::uint32_t x = 0; x < innerFirst; ++x)
      cutColumn(x);
    const Divider inner(std::uint64_t(rows) * (2 * std::uint64_t(reach) + 1));
    for (std::uint32_t x = innerFirst; x < innerEnd; ++x)
      out[x] = quotient(x, inner);
    for (std::uint32_t x = std::max(innerFirst, innerEnd); x < width; ++x)
      cutColumn(x);
  }
}

template <class I>
Image* averaged(const I& src, std::uint32_t size)
{
  using Pixel = PixelOf<I>;
  std::unique_ptr<I> result(blankCopy(src));
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const std::uint32_t reach = windowReach(size, src.getWidth(), src.getHeight());
  const std::uint64_t side = 2 * std::uint64_t(reach) + 1;
  const std::uint64_t count =
      std::min<std::uint64_t>(side, src.getWidth()) * std::min<std::uint64_t>(side, src.getHeight());
  const std::uint64_t greatestRounded = count * std::numeric_limits<Pixel>::max() + count / 2;
  if (sizeof(Pixel) < 4 && count <= 65536 && greatestRounded * count <= (std::uint64_t(1) << 32))
    boxMean<std::uint32_t>(src, *result, reach);
  else
    boxMean<std::uint64_t>(src, *result, reach);
  return result.release();
}

} // namespace

Image* averageFilter(const Image* src, std::uint32_t size)
{
  return onGreyImage(
      src, KYB_IP_REPORTER("Kyb::IP::averageFilter", "average_filter"),
      [&](const auto& image) { return averaged(image, size); }, "Image8, Image16 or Image32 needed for src ");
}

} // namespace Kyb::IP
