#pragma once

// What every operation of the library shares: picking the worker for the
// pixel type of its input, the fatal report of a rejected argument, the
// largest grey value of a bit depth and the empty result of the input's class.

#include "kyb_ip.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "kyb_error.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kyb::IP::IPNS
{
inline constexpr const char* GREY_IMAGE_NEEDED = "Image8, Image16 or Image32 needed for img";
inline constexpr const char* ANY_IMAGE_NEEDED = "Image8, Image16, Image32 or ImageColor needed for img";
inline constexpr const char* SAME_GREY_IMAGES_NEEDED =
    "Image8, Image16 or Image32 needed for img, and img1 and img2 must be of the same type";

// The reporting function's qualified name and source stem are fixed texts, so
// that reports read the same whatever compiler built the library.
struct Reporter
{
  const char* function;
  const char* source;
  unsigned int line;

  [[noreturn]] void fail(const char* message) const { throw ProgError(function, source, line, message); }
};

} // namespace Kyb::IP::IPNS

// A reporter for the calling line.
#define KYB_IP_REPORTER(function, source) (::Kyb::IP::IPNS::Reporter{(function), (source), __LINE__})

namespace Kyb::IP::IPNS
{
template <class I>
using PixelOf = typename std::remove_const_t<I>::Pixel;

// 2^bpp - 1; a depth of 32 bits or more gives all ones of 32 bits.
constexpr std::uint32_t largestGray(std::uint32_t bpp)
{
  return bpp >= 32 ? 0xFFFFFFFFu : (std::uint32_t(1) << bpp) - 1u;
}

template <class I>
std::uint32_t largestGray(const I& image)
{
  return largestGray(image.getBpp());
}

// Same class, size, bit depth and attributes as the input; pixels unset.
template <class I>
I* blankCopy(const I& image)
{
  return new I(image, false);
}

template <class I>
PixelOf<I>* rowOf(I& image, std::uint32_t y)
{
  return (*image.getMatrix())[y];
}

template <class I>
const PixelOf<I>* rowOf(const I& image, std::uint32_t y)
{
  return (*image.getMatrix())[y];
}

// Positions first..last of a window reaching reach to each side of position,
// clipped to 0..length - 1.
struct Span
{
  std::uint32_t first;
  std::uint32_t last;

  std::uint32_t count() const { return last - first + 1; }
};

inline Span clippedSpan(std::uint32_t position, std::uint32_t reach, std::uint32_t length)
{
  return {position > reach ? position - reach : 0,
          static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(position) + reach, length - 1))};
}

// How far a window of the given size reaches to each side, at most across
// the whole image: a wider window sees no more pixels, only costs memory.
inline std::uint32_t windowReach(std::uint32_t size, std::uint32_t width, std::uint32_t height)
{
  return std::min(size / 2, std::max(width, height));
}

// Runs worker on the image as the Image8, Image16 or Image32 it is (tried in
// this order); anything else, null included, is reported with message.
template <class Worker>
auto onGreyImage(const Image* image, const Reporter& reporter, Worker&& worker, const char* message = GREY_IMAGE_NEEDED)
{
  if (const auto* image8 = dynamic_cast<const Image8*>(image))
    return worker(*image8);
  if (const auto* image16 = dynamic_cast<const Image16*>(image))
    return worker(*image16);
  if (const auto* image32 = dynamic_cast<const Image32*>(image))
    return worker(*image32);
  reporter.fail(message);
}

// As onGreyImage, and ImageColor too. The classes do not derive from each
// other, so the order of the tries changes nothing.
template <class Worker>
auto onAnyImage(const Image* image, const Reporter& reporter, Worker&& worker, const char* message = ANY_IMAGE_NEEDED)
{
  if (const auto* color = dynamic_cast<const ImageColor*>(image))
    return worker(*color);
  return onGreyImage(image, reporter, worker, message);
}

// Runs worker on two images that are both Image8, both Image16 or both Image32.
template <class Worker>
auto onGreyPair(const Image* first, const Image* second, const Reporter& reporter, Worker&& worker)
{
  if (const auto* a = dynamic_cast<const Image8*>(first), *b = dynamic_cast<const Image8*>(second); a && b)
    return worker(*a, *b);
  if (const auto* a = dynamic_cast<const Image16*>(first), *b = dynamic_cast<const Image16*>(second); a && b)
    return worker(*a, *b);
  if (const auto* a = dynamic_cast<const Image32*>(first), *b = dynamic_cast<const Image32*>(second); a && b)
    return worker(*a, *b);
  reporter.fail(SAME_GREY_IMAGES_NEEDED);
}

// The checks of the two-image workers, in this order.
template <class I>
void requireSameDepthAndSize(const I& first, const I& second, const Reporter& reporter)
{
  if (first.getBpp() != second.getBpp())
    reporter.fail("img1 and img2 must have the same bit-depth");
  if (first.getWidth() != second.getWidth() || first.getHeight() != second.getHeight())
    reporter.fail("img1 and img2 must have the same size");
}

// dst[x] = f(first[x], second[x]) for every pixel, row by row; dst may be one
// of the inputs, as each pixel is read before it is written.
template <class I, class F>
void zipPixels(const I& first, const I& second, I& dst, F&& f)
{
  using Pixel = PixelOf<I>;
  const std::uint32_t width = first.getWidth();
  for (std::uint32_t y = 0, height = first.getHeight(); y < height; ++y)
  {
    const Pixel* a = rowOf(first, y);
    const Pixel* b = rowOf(second, y);
    Pixel* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x)
      out[x] = static_cast<Pixel>(f(a[x], b[x]));
  }
}

// Calls f(first[x], second[x]) for every pixel, row by row.
template <class I, class F>
void forEachPixelPair(const I& first, const I& second, F&& f)
{
  using Pixel = PixelOf<I>;
  const std::uint32_t width = first.getWidth();
  for (std::uint32_t y = 0, height = first.getHeight(); y < height; ++y)
  {
    const Pixel* a = rowOf(first, y);
    const Pixel* b = rowOf(second, y);
    for (std::uint32_t x = 0; x < width; ++x)
      f(a[x], b[x]);
  }
}

// dst[x] = f(src[x]) for every pixel, row by row; dst has src's size. For 8-
// and 16-bit sources f is tabulated once over all pixel values when that is
// cheaper than calling it per pixel, so f must depend on the value only.
template <class I, class O, class F>
void mapPixels(const I& src, O& dst, F&& f)
{
  using In = PixelOf<I>;
  using Out = PixelOf<O>;
  const std::uint32_t width = src.getWidth();
  const std::uint32_t height = src.getHeight();
  constexpr std::uint64_t valueCount = sizeof(In) <= 2 ? std::uint64_t(1) << (8 * sizeof(In)) : 0;
  if constexpr (valueCount != 0)
  {
    if (std::uint64_t(width) * height > valueCount)
    {
      std::vector<Out> table(valueCount);
      for (std::uint64_t v = 0; v < valueCount; ++v)
        table[v] = static_cast<Out>(f(static_cast<In>(v)));
      for (std::uint32_t y = 0; y < height; ++y)
      {
        const In* in = rowOf(src, y);
        Out* out = rowOf(dst, y);
        for (std::uint32_t x = 0; x < width; ++x)
          out[x] = table[in[x]];
      }
      return;
    }
  }
  for (std::uint32_t y = 0; y < height; ++y)
  {
    const In* in = rowOf(src, y);
    Out* out = rowOf(dst, y);
    for (std::uint32_t x = 0; x < width; ++x)
      out[x] = static_cast<Out>(f(in[x]));
  }
}

// Smallest and largest pixel value of a grey image that has pixels.
template <class I>
std::pair<PixelOf<I>, PixelOf<I>> pixelRange(const I& image)
{
  using Pixel = PixelOf<I>;
  // 16-bit pixels are compared with the sign bit flipped, as the x86-64 base
  // set has lane-wise minimum and maximum of signed 16-bit values only.
  constexpr bool flip = sizeof(Pixel) == 2;
  using Value = std::conditional_t<flip, std::int16_t, Pixel>;
  const auto toValue = [](Pixel p) { return flip ? static_cast<Value>(p ^ 0x8000) : static_cast<Value>(p); };
  const auto toPixel = [](Value v) { return flip ? static_cast<Pixel>(v ^ 0x8000) : static_cast<Pixel>(v); };
  Value lo = toValue(rowOf(image, 0)[0]);
  Value hi = lo;
  const std::uint32_t width = image.getWidth();
  for (std::uint32_t y = 0, height = image.getHeight(); y < height; ++y)
  {
    const Pixel* row = rowOf(image, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      const Value v = toValue(row[x]);
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
  }
  return {toPixel(lo), toPixel(hi)};
}

// A new image of the input's class whose pixels are f of the input's.
template <class I, class F>
Image* mappedCopy(const I& src, F&& f)
{
  I* result = blankCopy(src);
  mapPixels(src, *result, f);
  return result;
}

} // namespace Kyb::IP::IPNS
