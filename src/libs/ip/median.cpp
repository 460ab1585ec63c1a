#include "ip_frame.h"

#include <array>

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Counts of the window's values at several resolutions (4 bits more per
// level), so that the k-th smallest value is found in 16 steps per level.
template <unsigned Bits>
class LevelHistogram
{
public:
  LevelHistogram()
  {
    for (unsigned level = 0; level < LEVELS; ++level)
      counts[level].assign(std::size_t(1) << (4 * (level + 1)), 0);
  }

  void add(std::uint32_t value)
  {
    for (unsigned level = 0; level < LEVELS; ++level)
      ++counts[level][value >> (Bits - 4 * (level + 1))];
  }
  void remove(std::uint32_t value)
  {
    for (unsigned level = 0; level < LEVELS; ++level)
      --counts[level][value >> (Bits - 4 * (level + 1))];
  }

  // The value at 0-based index k of the window's values in ascending order.
  std::uint32_t kth(std::uint32_t k) const
  {
    std::uint32_t bin = 0;
    for (unsigned level = 0; level < LEVELS; ++level) {
      bin *= 16;
      for (const std::uint32_t* count = &counts[level][bin]; k >= *count; ++count, ++bin)
        k -= *count;
    }
    return bin;
  }

private:
  static constexpr unsigned LEVELS = Bits / 4;
  std::array<std::vector<std::uint32_t>, LEVELS> counts;
};

// The window's values kept sorted; for pixels too wide to count.
template <class Pixel>
class SortedWindow
{
public:
  explicit SortedWindow(std::size_t capacity) { values.reserve(capacity); }

  void add(Pixel value) { values.insert(std::upper_bound(values.begin(), values.end(), value), value); }
  void remove(Pixel value) { values.erase(std::upper_bound(values.begin(), values.end(), value) - 1); }
  Pixel kth(std::uint32_t k) const { return values[k]; }

private:
  std::vector<Pixel> values;
};

template <class I, class Window>
void medianRows(const I& src, I& dst, std::uint32_t reach, Window& window)
{
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  for (std::uint32_t y = 0; y < height; ++y) {
    const Span rows = clippedSpan(y, reach, height);
    const auto column = [&](std::uint32_t x, bool add) {
      for (std::uint32_t r = rows.first; r <= rows.last; ++r)
        add ? window.add(rowOf(src, r)[x]) : window.remove(rowOf(src, r)[x]);
    };
    for (std::uint32_t x = 0; x <= std::min<std::uint64_t>(reach, width - 1); ++x)
      column(x, true);
    auto* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x) {
      if (x > 0) {
        if (x > reach)
          column(x - reach - 1, false);
        if (std::uint64_t(x) + reach < width)
          column(x + reach, true);
      }
      out[x] = window.kth(rows.count() * clippedSpan(x, reach, width).count() / 2);
    }
    const Span last = clippedSpan(width - 1, reach, width);
    for (std::uint32_t x = last.first; x <= last.last; ++x)
      column(x, false);
  }
}

template <class I>
Image* median(const I& src, std::uint32_t size)
{
  using Pixel = PixelOf<I>;
  std::unique_ptr<I> result(blankCopy(src));
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const std::uint32_t reach = size / 2;
  if constexpr (sizeof(Pixel) < 4) {
    LevelHistogram<8 * sizeof(Pixel)> window;
    medianRows(src, *result, reach, window);
  } else {
    const std::uint64_t side = 2 * std::uint64_t(reach) + 1;
    SortedWindow<Pixel> window(std::min<std::uint64_t>(side, src.getWidth()) * std::min<std::uint64_t>(side, src.getHeight()));
    medianRows(src, *result, reach, window);
  }
  return result.release();
}

} // namespace

Image* medianFilter(const Image* img, std::uint32_t size)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::medianFilter", "median"),
                     [&](const auto& image) { return median(image, size); });
}

} // namespace Kyb::IP
