// Radix-2 transforms with the classic in-place butterflies and the sine
// recurrence for the twiddle factors. The loops are ordered for the cache
// (short passes block by block, columns side by side), but every sample sees
// exactly the operations of the plain pass-by-pass transform, so the results
// are the same to the last bit.
#include "fft_2d.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "kyb_error.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Kyb
{
namespace
{
constexpr const char* SOURCE = "fft_2d";
// Stored as this decimal, a few units in the last place above 2 pi.
constexpr double TWO_PI = 6.28318530717959;
// Passes whose butterfly blocks hold at most this many samples run block by
// block, so that a block stays in the cache through all of them.
constexpr std::uint32_t CACHE_BLOCK = 2048;

struct Twiddle
{
  double wr, wi;
};

// Twiddle factors of the pass with butterfly span `half` samples, in the
// order and with the rounding of the recurrence.
class TwiddleRecurrence
{
public:
  TwiddleRecurrence(std::uint32_t half, int sign)
  {
    const double theta = sign * (TWO_PI / (2.0 * half));
    const double wtemp = std::sin(0.5 * theta);
    m_wpr = -2.0 * wtemp * wtemp;
    m_wpi = std::sin(theta);
  }
  Twiddle current() const { return {m_wr, m_wi}; }
  void advance()
  {
    const double wtemp = m_wr;
    m_wr = m_wr * m_wpr - m_wi * m_wpi + m_wr;
    m_wi = m_wi * m_wpr + wtemp * m_wpi + m_wi;
  }

private:
  double m_wpr, m_wpi;
  double m_wr = 1.0, m_wi = 0.0;
};

// n transforms of `lanes` samples each side by side: sample j of lane l has
// its real part at data[j * stride + l * 2].
struct Layout
{
  double* data;
  std::uint32_t n;
  std::size_t stride;
  std::uint32_t lanes;
};

inline void butterfly(double* a, double* b, const Twiddle& w)
{
  const double tr = w.wr * b[0] - w.wi * b[1];
  const double ti = w.wr * b[1] + w.wi * b[0];
  b[0] = a[0] - tr;
  b[1] = a[1] - ti;
  a[0] = a[0] + tr;
  a[1] = a[1] + ti;
}

inline void butterflyLanes(const Layout& l, std::uint32_t i, std::uint32_t j, const Twiddle& w)
{
  double* a = l.data + i * l.stride;
  double* b = l.data + j * l.stride;
  for (std::uint32_t lane = 0; lane < l.lanes; ++lane)
    butterfly(a + 2 * lane, b + 2 * lane, w);
}

// j runs through the bit-reversed counterparts of i by a reversed increment.
void bitReverse(const Layout& l)
{
  std::uint32_t j = 0;
  for (std::uint32_t i = 0; i < l.n; ++i)
  {
    if (j > i)
      for (std::uint32_t k = 0; k < 2 * l.lanes; ++k)
        std::swap(l.data[i * l.stride + k], l.data[j * l.stride + k]);
    std::uint32_t bit = l.n >> 1;
    while (bit && (j & bit))
    {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

void transform(const Layout& l, int sign)
{
  bitReverse(l);
  // Short passes, block by block, with their twiddles tabulated once.
  const std::uint32_t block = std::min(l.n, CACHE_BLOCK);
  std::vector<std::vector<Twiddle>> tables;
  for (std::uint32_t half = 1; half < block; half *= 2)
  {
    TwiddleRecurrence recurrence(half, sign);
    std::vector<Twiddle>& table = tables.emplace_back(half);
    for (Twiddle& w : table)
    {
      w = recurrence.current();
      recurrence.advance();
    }
  }
  for (std::uint32_t start = 0; start < l.n; start += block)
  {
    std::uint32_t half = 1;
    for (const std::vector<Twiddle>& table : tables)
    {
      for (std::uint32_t first = start; first < start + block; first += 2 * half)
        for (std::uint32_t q = 0; q < half; ++q)
          butterflyLanes(l, first + q, first + q + half, table[q]);
      half *= 2;
    }
  }
  // Long passes over the whole array: few blocks per twiddle factor.
  for (std::uint32_t half = block; half < l.n; half *= 2)
  {
    TwiddleRecurrence recurrence(half, sign);
    for (std::uint32_t q = 0; q < half; ++q)
    {
      const Twiddle w = recurrence.current();
      for (std::uint32_t first = q; first < l.n; first += 2 * half)
        butterflyLanes(l, first, first + half, w);
      recurrence.advance();
    }
  }
}

// A power of two that fits the 32-bit sample indices; anything else is a
// caller's mistake.
std::uint32_t checkedSize(std::size_t n, const char* function)
{
  if (n == 0 || n > (std::size_t(1) << 31) || !std::has_single_bit(n))
    throw ProgError(function, SOURCE, __LINE__, "invalid FFT size");
  return std::uint32_t(n);
}

// N = floor(sqrt(samples)) of the one-based layout.
std::uint32_t sideOf2d(const std::vector<double>& data)
{
  const std::size_t samples = data.empty() ? 0 : (data.size() - 1) / 2;
  auto side = std::size_t(std::sqrt(double(samples)));
  while (side * side > samples)
    --side;
  while ((side + 1) * (side + 1) <= samples)
    ++side;
  return checkedSize(side, "Kyb::FFT2d::compute");
}

template <class ImageType>
void copyWindow(const Image* image, std::int64_t left, std::int64_t top, std::uint32_t size, std::vector<double>& out)
{
  const auto* grey = static_cast<const ImageType*>(image);
  for (std::uint32_t r = 0; r < size; ++r)
    for (std::uint32_t c = 0; c < size; ++c)
      out[2 * (std::size_t(r) * size + c) + 1] =
          double(grey->getPixel(std::uint32_t(left + c), std::uint32_t(top + r)));
}
} // namespace

void FFT1d::compute_0(std::vector<double>& data, int sign)
{
  const std::uint32_t n = checkedSize(data.size() / 2, "Kyb::FFT1d::compute_0");
  transform({data.data(), n, 2, 1}, sign);
}

void FFT1d::compute_1(std::vector<double>& data, int sign)
{
  const std::uint32_t n = checkedSize(data.empty() ? 0 : (data.size() - 1) / 2, "Kyb::FFT1d::compute_1");
  transform({data.data() + 1, n, 2, 1}, sign);
}

void FFT1d::scale(std::vector<double>& data, int offset)
{
  if (data.size() < 2)
    return;
  const double factor = 2.0 / double(data.size() - std::size_t(offset));
  for (std::size_t i = std::size_t(offset); i < data.size(); ++i)
    data[i] *= factor;
}

void FFT1d::forward_0(std::vector<double>& data)
{
  compute_0(data, 1);
}

void FFT1d::reverse_0(std::vector<double>& data)
{
  compute_0(data, -1);
  scale(data, 0);
}

void FFT1d::forward(std::vector<double>& data)
{
  compute_1(data, 1);
}

void FFT1d::reverse(std::vector<double>& data)
{
  compute_1(data, -1);
  scale(data, 1);
}

void FFT2d::compute(std::vector<double>& data, int sign)
{
  const std::uint32_t n = sideOf2d(data);
  double* samples = data.data() + 1;
  for (std::uint32_t r = 0; r < n; ++r)
    transform({samples + 2 * std::size_t(r) * n, n, 2, 1}, sign);
  transform({samples, n, 2 * std::size_t(n), n}, sign);
}

void FFT2d::forward(std::vector<double>& data)
{
  compute(data, 1);
}

void FFT2d::reverse(std::vector<double>& data)
{
  compute(data, -1);
}

std::vector<double> FFT2d::fillDataFromImage(const Image* image, const BaVec2d<double>& centre, unsigned int size)
{
  if (size < 2 || !std::has_single_bit(size))
    throw ProgError("Kyb::FFT2d::fillDataFromImage", SOURCE, __LINE__, "invalid FFT size");
  const Image::Type type = image->getType();
  if (type == Image::TYPE_IMAGE_COLOR)
    throw ProgError("Kyb::FFT2d::fillDataFromImage", SOURCE, __LINE__, "no FFT on color images");
  const double half = size / 2;
  if (!(centre.x >= half && centre.x <= image->getWidth() - half && centre.y >= half &&
        centre.y <= image->getHeight() - half))
    return {};
  const std::int64_t left = std::int64_t(centre.x) - size / 2, top = std::int64_t(centre.y) - size / 2;
  std::vector<double> out(2 * std::size_t(size) * size + 1, 0.0);
  switch (type)
  {
  case Image::TYPE_IMAGE8:
    copyWindow<Image8>(image, left, top, size, out);
    break;
  case Image::TYPE_IMAGE16:
    copyWindow<Image16>(image, left, top, size, out);
    break;
  case Image::TYPE_IMAGE32:
    copyWindow<Image32>(image, left, top, size, out);
    break;
  default:
    return {};
  }
  return out;
}

std::vector<double> FFT2d::fold(const std::vector<double>& a, const std::vector<double>& b)
{
  if (a.size() != b.size())
    throw ProgError("Kyb::FFT2d::fold", SOURCE, __LINE__, "unequal number of data elements");
  std::vector<double> result(a.size(), 0.0);
  for (std::size_t i = 1; i + 1 < a.size(); i += 2)
  {
    result[i] = a[i] * b[i] + a[i + 1] * b[i + 1];
    result[i + 1] = a[i + 1] * b[i] - a[i] * b[i + 1];
  }
  return result;
}

bool FFT2d::computeDisplacement(const Image* first, const BaVec2d<double>& firstCentre, const Image* second,
                                const BaVec2d<double>& secondCentre, unsigned int size, BaVec2d<double>* displacement)
{
  if (first->getType() != second->getType())
    throw ProgError("Kyb::FFT2d::computeDisplacement", SOURCE, __LINE__, "mismatching image types");
  std::vector<double> a = fillDataFromImage(first, firstCentre, size);
  std::vector<double> b = fillDataFromImage(second, secondCentre, size);
  if (a.empty() || b.empty())
    return false;
  forward(a);
  forward(b);
  std::vector<double> correlation = fold(a, b);
  reverse(correlation);

  // First strict maximum in line order wins.
  const int n = int(size);
  int peakX = 0, peakY = 0;
  double peak = 0.0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
    {
      const std::size_t k = 2 * (std::size_t(r) * size + std::size_t(c)) + 1;
      const double magnitude = std::hypot(correlation[k], correlation[k + 1]);
      if (magnitude > peak)
      {
        peak = magnitude;
        peakX = c;
        peakY = r;
      }
    }
  if (peakX >= n / 2)
    peakX -= n;
  if (peakY >= n / 2)
    peakY -= n;
  displacement->x = (secondCentre.x - firstCentre.x) - peakX;
  displacement->y = (secondCentre.y - firstCentre.y) - peakY;
  const int limit = int(0.4 * n);
  return std::abs(peakX) < limit && std::abs(peakY) < limit;
}

} // namespace Kyb
