#include "ip_frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <emmintrin.h>
#include <utility>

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
    for (unsigned level = 0; level < LEVELS; ++level)
    {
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
  for (std::uint32_t y = 0; y < height; ++y)
  {
    const Span rows = clippedSpan(y, reach, height);
    const auto column = [&](std::uint32_t x, bool add) {
      for (std::uint32_t r = rows.first; r <= rows.last; ++r)
        add ? window.add(rowOf(src, r)[x]) : window.remove(rowOf(src, r)[x]);
    };
    for (std::uint32_t x = 0; x <= std::min<std::uint64_t>(reach, width - 1); ++x)
      column(x, true);
    auto* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      if (x > 0)
      {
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

// Large windows over 8-bit pixels in constant time per pixel: a histogram per
// image column over the window's rows, 16 coarse and 256 fine counts. The
// window's coarse counts move along the row by adding the column entering and
// subtracting the one leaving; its fine counts are brought up to date only
// for the group of 16 values that holds the median, when it is asked for.
template <class Count, class I>
void histogramMedian(const I& src, I& dst, std::uint32_t reach)
{
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  // Zero columns stand outside the image, so that the window moves without
  // tests: padded column x + 1 .. x + span is the window of pixel column x.
  const std::size_t span = 2 * std::size_t(reach) + 1, padded = width + span;
  std::vector<Count> fine(padded * 256, 0), coarse(padded * 16, 0);
  const auto changeRow = [&](std::uint32_t y, Count change) {
    const std::uint8_t* row = rowOf(src, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      fine[(reach + 1 + x) * 256 + row[x]] += change;
      coarse[(reach + 1 + x) * 16 + (row[x] >> 4)] += change;
    }
  };
  for (std::uint32_t y = 0; y <= clippedSpan(0, reach, height).last; ++y)
    changeRow(y, 1);
  std::array<Count, 256> windowFine;
  std::array<Count, 16> windowCoarse;
  std::array<std::int64_t, 16> fineAt; // the pixel column each group of fine counts is valid for
  for (std::uint32_t y = 0; y < height; ++y)
  {
    if (y > 0)
    {
      if (std::uint64_t(y) + reach < height)
        changeRow(y + reach, 1);
      if (y > reach)
        changeRow(y - reach - 1, Count(-1));
    }
    windowCoarse.fill(0);
    for (std::size_t c = 0; c < span; ++c)
      for (unsigned v = 0; v < 16; ++v)
        windowCoarse[v] += coarse[c * 16 + v];
    fineAt.fill(-std::int64_t(span) - 2); // too far back to catch up from
    const std::uint32_t rows = clippedSpan(y, reach, height).count();
    std::uint8_t* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      const Count* entering = &coarse[(x + span) * 16];
      const Count* leaving = &coarse[std::size_t(x) * 16];
      for (unsigned v = 0; v < 16; ++v)
        windowCoarse[v] += entering[v] - leaving[v];
      std::uint32_t k = rows * clippedSpan(x, reach, width).count() / 2;
      unsigned group = 0;
      for (; k >= windowCoarse[group]; ++group)
        k -= windowCoarse[group];
      Count* counts = &windowFine[group * 16];
      const auto addColumn = [&](std::size_t column, Count sign) {
        const Count* add = &fine[column * 256 + group * 16];
        for (unsigned v = 0; v < 16; ++v)
          counts[v] += sign * add[v];
      };
      if (x - fineAt[group] <= std::int64_t(span))
      {
        for (std::int64_t from = fineAt[group] + 1; from <= x; ++from)
        {
          addColumn(from + span, 1);
          addColumn(from, Count(-1));
        }
      }
      else
      {
        std::fill_n(counts, 16, Count(0));
        for (std::size_t c = x + 1; c <= x + span; ++c)
          addColumn(c, 1);
      }
      fineAt[group] = x;
      unsigned value = 0;
      for (; k >= counts[value]; ++value)
        k -= counts[value];
      out[x] = static_cast<std::uint8_t>(group * 16 + value);
    }
  }
}

// A comparator network that leaves the median of COUNT inputs on wire
// COUNT / 2: Batcher's odd-even merge sort over the next power of two wires,
// the wires above COUNT standing for inputs greater than all others (so
// their comparators change nothing), pruned to what the median wire needs.
struct Comparator
{
  std::uint8_t low, high;
  bool keepLow, keepHigh; // whether the minimum, the maximum is used later
};

template <unsigned COUNT>
struct MedianNetwork
{
  static constexpr unsigned MEDIAN = COUNT / 2;

  constexpr MedianNetwork()
  {
    unsigned wires = 1;
    while (wires < COUNT)
      wires *= 2;
    std::array<Comparator, 256> all{};
    std::size_t total = 0;
    for (unsigned p = 1; p < wires; p *= 2)
      for (unsigned k = p; k >= 1; k /= 2)
        for (unsigned j = k % p; j + k < wires; j += 2 * k)
          for (unsigned i = 0; i < std::min(k, wires - j - k); ++i)
            if ((i + j) / (2 * p) == (i + j + k) / (2 * p) && i + j + k < COUNT)
              all[total++] = {std::uint8_t(i + j), std::uint8_t(i + j + k), false, false};
    std::array<bool, 32> needed{};
    needed[MEDIAN] = true;
    std::array<Comparator, 256> reversed{};
    for (std::size_t c = total; c-- > 0;)
    {
      Comparator comparator = all[c];
      comparator.keepLow = needed[comparator.low];
      comparator.keepHigh = needed[comparator.high];
      if (comparator.keepLow || comparator.keepHigh)
      {
        needed[comparator.low] = needed[comparator.high] = true;
        reversed[size++] = comparator;
      }
    }
    for (std::size_t c = 0; c < size; ++c)
      comparators[c] = reversed[size - 1 - c];
  }

  std::array<Comparator, 256> comparators{};
  std::size_t size = 0;
};

template <unsigned COUNT>
inline constexpr MedianNetwork<COUNT> NETWORK{};

// Unsigned 16-bit lanes have no minimum or maximum instruction in the x86-64
// base set, signed ones do: the network runs on 16-bit pixels with their top
// bit flipped, which maps the unsigned order onto the signed one.
template <class V>
constexpr bool SIGN_FLIPPED = sizeof(V{}[0]) == 2;

template <class V>
inline V flipSign(V v)
{
  if constexpr (SIGN_FLIPPED<V>)
    return v ^ std::uint16_t(0x8000);
  else
    return v;
}

template <class V>
inline V minimum(V a, V b)
{
  if constexpr (SIGN_FLIPPED<V>)
    return reinterpret_cast<V>(_mm_min_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
  else
    return a < b ? a : b;
}

// The maximum of the other lane widths is a ^ b ^ minimum, which keeps the
// compiler from turning the pair into a branch.
template <class V>
inline V maximum(V a, V b, V smaller)
{
  if constexpr (SIGN_FLIPPED<V>)
    return reinterpret_cast<V>(_mm_max_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
  else
    return a ^ b ^ smaller;
}

// One comparator on vectors of pixels.
template <Comparator C, class V>
inline void compare(V* wires)
{
  const V a = wires[C.low], b = wires[C.high];
  const V smaller = minimum(a, b);
  if constexpr (C.keepLow)
    wires[C.low] = smaller;
  if constexpr (C.keepHigh)
    wires[C.high] = maximum(a, b, smaller);
}

template <unsigned COUNT, class V, std::size_t... C>
inline void runNetwork(V* wires, std::index_sequence<C...>)
{
  (compare<NETWORK<COUNT>.comparators[C]>(wires), ...);
}

// The median of the window clipped to the image, gathered and selected.
template <class I>
PixelOf<I> clippedMedian(const I& src, std::uint32_t x, std::uint32_t y, std::uint32_t reach,
                         std::vector<PixelOf<I>>& window)
{
  const Span rows = clippedSpan(y, reach, src.getHeight()), columns = clippedSpan(x, reach, src.getWidth());
  window.clear();
  for (std::uint32_t r = rows.first; r <= rows.last; ++r)
    window.insert(window.end(), rowOf(src, r) + columns.first, rowOf(src, r) + columns.last + 1);
  std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
  return window[window.size() / 2];
}

// 16 bytes of pixels, compared lane by lane.
template <class Pixel>
struct VectorOf;
template <>
struct VectorOf<std::uint8_t>
{
  typedef std::uint8_t type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<std::uint16_t>
{
  typedef std::uint16_t type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<std::uint32_t>
{
  typedef std::uint32_t type __attribute__((vector_size(16)));
};

// Small windows: the network on vectors of neighbouring pixels, for every
// pixel whose window lies inside the image; the others one by one.
template <std::uint32_t REACH, class I>
void networkMedian(const I& src, I& dst)
{
  using Pixel = PixelOf<I>;
  using Vector = typename VectorOf<Pixel>::type;
  constexpr std::uint32_t LANES = 16 / sizeof(Pixel), SIDE = 2 * REACH + 1, COUNT = SIDE * SIDE;
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  std::vector<Pixel> window;
  for (std::uint32_t y = 0; y < height; ++y)
  {
    Pixel* out = rowOf(dst, y);
    const bool innerRow = y >= REACH && std::uint64_t(y) + REACH < height && width >= SIDE + LANES;
    if (!innerRow)
    {
      for (std::uint32_t x = 0; x < width; ++x)
        out[x] = clippedMedian(src, x, y, REACH, window);
      continue;
    }
    for (std::uint32_t x = 0; x < REACH; ++x)
    {
      out[x] = clippedMedian(src, x, y, REACH, window);
      out[width - 1 - x] = clippedMedian(src, width - 1 - x, y, REACH, window);
    }
    const Pixel* rows[SIDE];
    for (std::uint32_t r = 0; r < SIDE; ++r)
      rows[r] = rowOf(src, y - REACH + r);
    // The last vector ends at the last inner pixel and may overlap the one before.
    const std::uint32_t end = width - REACH;
    for (std::uint32_t x = REACH; x < end; x += LANES)
    {
      const std::uint32_t x0 = std::min(x, end - LANES);
      Vector wires[COUNT];
      for (std::uint32_t r = 0; r < SIDE; ++r)
        for (std::uint32_t c = 0; c < SIDE; ++c)
        {
          std::memcpy(&wires[r * SIDE + c], rows[r] + x0 - REACH + c, sizeof(Vector));
          wires[r * SIDE + c] = flipSign(wires[r * SIDE + c]);
        }
      runNetwork<COUNT>(wires, std::make_index_sequence<NETWORK<COUNT>.size>());
      const Vector median = flipSign(wires[NETWORK<COUNT>.MEDIAN]);
      std::memcpy(out + x0, &median, sizeof(Vector));
    }
  }
}

template <class I>
Image* median(const I& src, std::uint32_t size)
{
  using Pixel = PixelOf<I>;
  std::unique_ptr<I> result(blankCopy(src));
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const std::uint32_t reach = windowReach(size, src.getWidth(), src.getHeight());
  if (reach == 1)
  {
    networkMedian<1>(src, *result);
  }
  else if (reach == 2)
  {
    networkMedian<2>(src, *result);
  }
  else if constexpr (sizeof(Pixel) == 1)
  {
    // Counts of 16 bits while no window holds 2^16 pixels.
    const std::uint64_t side = 2 * std::uint64_t(reach) + 1;
    if (std::min<std::uint64_t>(side, src.getWidth()) * std::min<std::uint64_t>(side, src.getHeight()) < 65536)
      histogramMedian<std::uint16_t>(src, *result, reach);
    else
      histogramMedian<std::uint32_t>(src, *result, reach);
  }
  else if constexpr (sizeof(Pixel) == 2)
  {
    LevelHistogram<8 * sizeof(Pixel)> window;
    medianRows(src, *result, reach, window);
  }
  else
  {
    const std::uint64_t side = 2 * std::uint64_t(reach) + 1;
    SortedWindow<Pixel> window(std::min<std::uint64_t>(side, src.getWidth()) *
                               std::min<std::uint64_t>(side, src.getHeight()));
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
