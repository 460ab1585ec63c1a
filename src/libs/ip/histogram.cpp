#include "ip_frame.h"

#include <cstddef>

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
using Table = std::vector<unsigned int>;

const Color WHITE(255, 255, 255);

// A table has one entry per grey value: 2^bpp for grey images, the grey
// values of colour for colour images.
std::uint32_t largestEntry(const Image& img)
{
  return largestGray(img);
}
std::uint32_t largestEntry(const ImageColor&)
{
  return WHITE.toGray8();
}

std::uint32_t grayOf(std::uint32_t value)
{
  return value;
}
std::uint32_t grayOf(const Color& color)
{
  return color.toGray8();
}

// Calls f with the grey value of every pixel; values above the table (possible
// when the bit depth is below the pixel width) count as its last entry.
template <class I, class F>
void forEachGray(const I& img, std::uint32_t largest, F&& f)
{
  const std::uint32_t width = img.getWidth();
  for (std::uint32_t y = 0, height = img.getHeight(); y < height; ++y)
  {
    const PixelOf<I>* row = rowOf(img, y);
    for (std::uint32_t x = 0; x < width; ++x)
      f(std::min(grayOf(row[x]), largest));
  }
}

// C(i): the number of pixels whose grey value is at most i.
template <class I>
std::vector<std::uint64_t> cumulativeCounts(const I& img, std::uint32_t largest)
{
  std::vector<std::uint64_t> counts(std::size_t(largest) + 1, 0);
  forEachGray(img, largest, [&](std::uint32_t v) { ++counts[v]; });
  for (std::size_t i = 1; i < counts.size(); ++i)
    counts[i] += counts[i - 1];
  return counts;
}

// Truncation toward zero through a 64-bit integer, low 32 bits kept.
unsigned int truncated(double value)
{
  return static_cast<unsigned int>(static_cast<std::int64_t>(value));
}

// The table makers that read the pixels refuse tables beyond 32-bit indices.
template <class I>
void requireTableDepth(const I& img, const Reporter& reporter)
{
  if constexpr (!std::is_same_v<I, ImageColor>)
    if (img.getBpp() >= 32)
      reporter.fail("BPP to high");
}

// (C(i) * M / N + i) * weight of the identity; 0 for the equalisation, 1 for
// half equalisation.
template <class I>
Table* equalizingTable(const I& img, bool halfway)
{
  const std::uint32_t largest = largestEntry(img);
  const std::vector<std::uint64_t> counts = cumulativeCounts(img, largest);
  auto table = new Table(counts.size(), 0);
  const std::uint64_t pixels = counts.back();
  if (pixels == 0)
    return table;
  for (std::size_t i = 0; i < counts.size(); ++i)
  {
    const double equalized = static_cast<double>(counts[i]) * largest / static_cast<double>(pixels);
    (*table)[i] = truncated(halfway ? (equalized + static_cast<double>(i)) * 0.5 : equalized);
  }
  return table;
}

template <class I>
Table* stretchingTable(const I& img)
{
  const std::uint32_t largest = largestEntry(img);
  auto table = new Table(std::size_t(largest) + 1);
  for (std::size_t i = 0; i < table->size(); ++i)
    (*table)[i] = static_cast<unsigned int>(i);
  if (img.getWidth() == 0 || img.getHeight() == 0)
    return table;
  std::uint32_t lo = std::min(grayOf(rowOf(img, 0)[0]), largest);
  std::uint32_t hi = lo;
  forEachGray(img, largest, [&](std::uint32_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  });
  if (hi == lo)
    return table;
  const double scale = largest / static_cast<double>(hi - lo);
  // Entries below lo are never looked up in the image the table is made from.
  std::fill(table->begin(), table->begin() + lo, 0u);
  for (std::uint64_t i = lo; i <= largest; ++i)
    (*table)[i] = truncated(static_cast<double>(i - lo) * scale + 0.5);
  return table;
}

template <class Maker>
Table* makeTable(const Image* img, const char* function, Maker&& maker)
{
  const Reporter reporter{function, "histogram", __LINE__};
  return onAnyImage(
      img, reporter,
      [&](const auto& image) {
        requireTableDepth(image, reporter);
        return maker(image);
      },
      GREY_IMAGE_NEEDED);
}

template <class I>
Image* lookUp(const I& src, const Table& table)
{
  const std::uint32_t largest = static_cast<std::uint32_t>(table.size() - 1);
  return mappedCopy(src, [&](std::uint32_t v) { return table[std::min(v, largest)]; });
}

// Each colour channel is looked up at the grey value of a colour holding only
// that channel; alpha stays.
Image* lookUp(const ImageColor& src, const Table& table)
{
  return mappedCopy(src, [&](const Color& c) {
    return Color(static_cast<std::uint8_t>(table[Color(c.r, 0, 0).toGray8()]),
                 static_cast<std::uint8_t>(table[Color(0, c.g, 0).toGray8()]),
                 static_cast<std::uint8_t>(table[Color(0, 0, c.b).toGray8()]), c.a);
  });
}

std::uint64_t demandedTableSize(const Image& img)
{
  return std::uint64_t(1) << std::min(img.getBpp(), 63u);
}
std::uint64_t demandedTableSize(const ImageColor&)
{
  return std::uint64_t(WHITE.toGray8()) + 1;
}

} // namespace

Image* useHistogram(const Image* img, const std::vector<unsigned int>& histogram)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::useHistogram", "histogram");
  return onAnyImage(
      img, reporter,
      [&](const auto& src) {
        if (histogram.size() != demandedTableSize(src))
          reporter.fail("img und hist passen nicht zueinander");
        return lookUp(src, histogram);
      },
      GREY_IMAGE_NEEDED);
}

std::vector<unsigned int>* createEqualizeHistogram(const Image* img)
{
  return makeTable(img, "Kyb::IP::createEqualizeHistogram",
                   [](const auto& image) { return equalizingTable(image, false); });
}

std::vector<unsigned int>* createLightenHistogram(const Image* img)
{
  return makeTable(img, "Kyb::IP::createLightenHistogram",
                   [](const auto& image) { return equalizingTable(image, true); });
}

std::vector<unsigned int>* createScaleHistogram(const Image* img)
{
  return makeTable(img, "Kyb::IP::createScaleHistogram", [](const auto& image) { return stretchingTable(image); });
}

std::vector<unsigned int>* createReplaceGrayInterval(const Image* img, std::uint32_t first, std::uint32_t last,
                                                     std::uint32_t value)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::createReplaceGrayInterval", "histogram");
  return onGreyImage(img, reporter, [&](const auto& image) {
    requireTableDepth(image, reporter);
    const std::uint32_t largest = largestGray(image);
    auto table = new Table(std::size_t(largest) + 1);
    for (std::uint64_t i = 0; i <= largest; ++i)
      (*table)[i] = first <= i && i <= last ? value : static_cast<unsigned int>(i);
    return table;
  });
}

} // namespace Kyb::IP
