// Canny edges: integer Gaussian, quarter Sobel gradient in eight sectors,
// suppression judged by the stronger neighbours' own directions, and
// hysteresis that follows each strong pixel along its edge direction.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

constexpr const char* kFunction = "Kyb::IP::canny";
constexpr const char* kSource = "canny";

// Integer weights, row-major, and the sum of their absolute values.
struct GaussKernel
{
  unsigned size = 0;
  std::vector<std::int32_t> weights;
  std::int32_t sum = 0;
};

// The weights truncate exp(-d^2 / 2 sigma^2) / (2 pi sigma) * 100; sigma
// enters the factor to the first power on purpose. No weight is larger than
// the centre one, so sigma gives usable weights when the centre weight is a
// non-zero 32-bit number.
double gaussFactor(double sigma)
{
  return 1.0 / (6.283185307179586 * sigma);
}

bool usableSigma(double sigma)
{
  const double centre = std::trunc(gaussFactor(sigma) * 100);
  return centre > -2147483648.0 && centre < 2147483648.0 && centre != 0;
}

// Answers false when the sum of the weights leaves 32 bits.
bool buildKernel(unsigned size, double sigma, GaussKernel& kernel)
{
  const double factor = gaussFactor(sigma);
  const double spread = (sigma + sigma) * sigma;
  const int half = int(size - 1) / 2;
  kernel.size = size;
  kernel.weights.resize(std::size_t(size) * size);
  std::int64_t sum = 0;
  for (int a = 0; a < int(size); ++a)
    for (int b = 0; b < int(size); ++b)
    {
      const double d2 = double((a - half) * (a - half) + (b - half) * (b - half));
      const std::int32_t weight = std::int32_t(std::exp(-d2 / spread) * factor * 100);
      kernel.weights[std::size_t(a) * size + b] = weight;
      sum += weight < 0 ? -std::int64_t(weight) : weight;
    }
  if (sum > INT32_MAX)
    return false;
  kernel.sum = std::int32_t(sum);
  return true;
}

// Sector bounds: the tangents of -67.5, -45, -22.5, 0, 22.5, 45 and 67.5
// degrees as double computes them (tan(pi/4) comes out just below 1).
const std::array<double, 7>& sectorBounds()
{
  static const std::array<double, 7> bounds = {
      -std::tan(1.1780972450961724), -std::tan(0.7853981633974483), -std::tan(0.39269908169872414), std::tan(0.0),
      std::tan(0.39269908169872414), std::tan(0.7853981633974483),  std::tan(1.1780972450961724)};
  return bounds;
}

// Direction image bits: the sector, a pixel already expanded by a trace, and
// a weak pixel that the scan met before any trace reached it.
constexpr std::uint8_t kSectorBits = 7;
constexpr std::uint8_t kVisited = 8;
constexpr std::uint8_t kCandidate = 16;

struct Step
{
  int dx;
  int dy;
};
// Step along the edge for each sector: across the gradient.
constexpr std::array<Step, 8> kEdgeSteps = {{{1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, -1}, {1, -1}, {1, 0}}};

// A stronger neighbour does not suppress the centre when its own sector (bit
// set here) runs roughly along the line through both pixels.
struct NeighbourRule
{
  int dx;
  int dy;
  std::uint8_t acceptedSectors;
};
constexpr std::array<NeighbourRule, 8> kNeighbourRules = {{{-1, -1, 0x0F},
                                                           {0, -1, 0x3C},
                                                           {1, -1, 0xF0},
                                                           {-1, 0, 0xC3},
                                                           {1, 0, 0xC3},
                                                           {-1, 1, 0xF0},
                                                           {0, 1, 0x3C},
                                                           {1, 1, 0x0F}}};

// Inner region [first, last) in both axes: one pixel inside the smoothed part.
struct Region
{
  std::int64_t firstX, lastX, firstY, lastY;
  bool contains(std::int64_t x, std::int64_t y) const { return x >= firstX && x < lastX && y >= firstY && y < lastY; }
};

template <class T>
void smooth(const StorageMatrix<T>& input, const GaussKernel& kernel, std::uint32_t maxGray, StorageMatrix<T>& smoothed)
{
  const int width = int(input.getWidth());
  const int height = int(input.getHeight());
  const int size = int(kernel.size);
  const int half = (size - 1) / 2;
  const double divisor = kernel.sum;
  // The sum runs modulo 2^32 and is read as signed, so unsigned arithmetic
  // gives it exactly whatever the pixel width.
  std::vector<std::uint32_t> acc(std::size_t(width), 0);
  for (int y = half; y < height - half; ++y)
  {
    std::fill(acc.begin(), acc.end(), 0u);
    for (int a = 0; a < size; ++a)
    {
      const T* row = input[unsigned(y - half + a)];
      for (int b = 0; b < size; ++b)
      {
        const std::uint32_t weight = std::uint32_t(kernel.weights[std::size_t(a) * size + b]);
        if (weight == 0)
          continue;
        const T* source = row + b - half;
        for (int x = half; x < width - half; ++x)
          acc[x] += weight * std::uint32_t(source[x]);
      }
    }
    T* out = smoothed[unsigned(y)];
    for (int x = half; x < width - half; ++x)
    {
      // A 32-bit quotient in double truncates exactly like integer division.
      const double value = std::trunc(double(std::int32_t(acc[x])) / divisor);
      out[x] = value < 0 ? T(0) : value > maxGray ? T(maxGray) : T(value);
    }
  }
}

std::uint8_t sectorOf(double gx, double gy)
{
  if (std::fabs(gx) < 1e-5)
    return 0;
  const double q = -gy / gx;
  std::uint8_t sector = 0;
  for (const double bound : sectorBounds())
    sector += bound <= q;
  return sector;
}

template <class T>
void gradient(const StorageMatrix<T>& smoothed, const Region& inner, std::uint32_t low, std::uint32_t maxGray,
              StorageMatrix<T>& magnitude, StorageMatrix<std::uint8_t>& direction)
{
  const double limit = maxGray;
  for (int y = inner.firstY; y < inner.lastY; ++y)
  {
    const T* up = smoothed[unsigned(y - 1)];
    const T* mid = smoothed[unsigned(y)];
    const T* down = smoothed[unsigned(y + 1)];
    T* mag = magnitude[unsigned(y)];
    std::uint8_t* dir = direction[unsigned(y)];
    for (int x = inner.firstX; x < inner.lastX; ++x)
    {
      // Integer mask sums are exact, as the double sums they stand for.
      const std::int64_t right = std::int64_t(up[x + 1]) + 2 * std::int64_t(mid[x + 1]) + down[x + 1];
      const std::int64_t left = std::int64_t(up[x - 1]) + 2 * std::int64_t(mid[x - 1]) + down[x - 1];
      const std::int64_t upper = std::int64_t(up[x - 1]) + 2 * std::int64_t(up[x]) + up[x + 1];
      const std::int64_t lower = std::int64_t(down[x - 1]) + 2 * std::int64_t(down[x]) + down[x + 1];
      const double gx = double(right - left) * 0.25;
      const double gy = double(upper - lower) * 0.25;
      double g = std::trunc(std::sqrt(gy * gy + gx * gx));
      if (g > limit)
        g = limit;
      if (g < low)
      {
        mag[x] = 0;
        dir[x] = 0;
      }
      else
      {
        mag[x] = T(g);
        dir[x] = sectorOf(gx, gy);
      }
    }
  }
}

template <class T>
void clearFrame(StorageMatrix<T>& matrix, const Region& inner)
{
  const unsigned width = matrix.getWidth();
  for (unsigned y = 0; y < matrix.getHeight(); ++y)
  {
    T* row = matrix[y];
    if (int(y) < inner.firstY || int(y) >= inner.lastY)
    {
      std::fill(row, row + width, T(0));
    }
    else
    {
      std::fill(row, row + inner.firstX, T(0));
      std::fill(row + inner.lastX, row + width, T(0));
    }
  }
}

template <class T>
bool suppressedByNeighbour(const StorageMatrix<T>& magnitude, const StorageMatrix<std::uint8_t>& direction, int x,
                           int y, T centre)
{
  for (const NeighbourRule& rule : kNeighbourRules)
  {
    const unsigned nx = unsigned(x + rule.dx);
    const unsigned ny = unsigned(y + rule.dy);
    // The magnitude test comes first: frame neighbours hold 0 and carry no sector.
    if (magnitude[ny][nx] > centre && !((rule.acceptedSectors >> direction[ny][nx]) & 1))
      return true;
  }
  return false;
}

template <class T>
void suppressNonMaxima(const StorageMatrix<T>& magnitude, const StorageMatrix<std::uint8_t>& direction,
                       const Region& inner, std::uint32_t low, StorageMatrix<T>& result)
{
  for (int y = inner.firstY; y < inner.lastY; ++y)
  {
    const T* mag = magnitude[unsigned(y)];
    T* out = result[unsigned(y)];
    for (int x = inner.firstX; x < inner.lastX; ++x)
    {
      const T m = mag[x];
      out[x] = (m < low || suppressedByNeighbour(magnitude, direction, x, y, m)) ? T(0) : m;
    }
  }
}

// Expands from a strong pixel along the edge steps of every pixel reached.
// The set reached does not depend on the order of expansion, so a stack
// serves as well as a queue.
template <class T>
void trace(StorageMatrix<T>& result, StorageMatrix<std::uint8_t>& direction, const Region& inner, int x, int y,
           std::uint32_t low, std::uint32_t high, std::vector<Step>& pending)
{
  auto expand = [&](int px, int py) {
    std::uint8_t& dir = direction[unsigned(py)][unsigned(px)];
    const Step step = kEdgeSteps[dir & kSectorBits];
    dir |= kVisited;
    pending.push_back({px + step.dx, py + step.dy});
    pending.push_back({px - step.dx, py - step.dy});
  };
  expand(x, y);
  while (!pending.empty())
  {
    const Step at = pending.back();
    pending.pop_back();
    if (!inner.contains(at.dx, at.dy))
      continue;
    const T value = result[unsigned(at.dy)][unsigned(at.dx)];
    std::uint8_t& dir = direction[unsigned(at.dy)][unsigned(at.dx)];
    if (value < low || (dir & kVisited))
      continue;
    if (value < high)
      dir &= std::uint8_t(~kCandidate);
    expand(at.dx, at.dy);
  }
}

template <class T>
void hysteresis(StorageMatrix<T>& result, StorageMatrix<std::uint8_t>& direction, const Region& inner,
                std::uint32_t low, std::uint32_t high)
{
  std::vector<Step> pending;
  for (int y = inner.firstY; y < inner.lastY; ++y)
    for (int x = inner.firstX; x < inner.lastX; ++x)
    {
      const T value = result[unsigned(y)][unsigned(x)];
      std::uint8_t& dir = direction[unsigned(y)][unsigned(x)];
      if (value < low || (dir & kVisited))
        continue;
      if (value < high)
        dir |= kCandidate;
      else
        trace(result, direction, inner, x, y, low, high, pending);
    }
  // Weak pixels that no trace reached, before or after the scan met them.
  for (int y = inner.firstY; y < inner.lastY; ++y)
    for (int x = inner.firstX; x < inner.lastX; ++x)
      if (direction[unsigned(y)][unsigned(x)] & kCandidate)
        result[unsigned(y)][unsigned(x)] = 0;
}

template <class Img>
Image* cannyOf(const Img& image, unsigned gaussSize, double sigma, std::uint32_t low, std::uint32_t high)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  StorageMatrix<T>& out = *result->getMatrix();
  const std::int64_t half = (std::int64_t(gaussSize) - 1) / 2;
  const Region inner{half + 1, std::int64_t(image.getWidth()) - half - 1, half + 1,
                     std::int64_t(image.getHeight()) - half - 1};
  // Too small for one inner pixel: no edges.
  if (inner.firstX >= inner.lastX || inner.firstY >= inner.lastY)
  {
    std::fill(out.begin(), out.end(), T(0));
    return result.release();
  }
  GaussKernel kernel;
  if (!buildKernel(gaussSize, sigma, kernel))
    KYB_IP_REPORTER(kFunction, kSource).fail("sigma gives no usable Gaussian weights");
  // Also no more than the pixel type holds.
  const std::uint32_t maxGray =
      std::min<std::uint32_t>(IPNS::largestGray(image.getBpp()), std::numeric_limits<T>::max());
  const StorageMatrix<T>& input = *image.getMatrix();
  StorageMatrix<T> smoothed(input.getWidth(), input.getHeight());
  smooth(input, kernel, maxGray, smoothed);
  StorageMatrix<T> magnitude(input.getWidth(), input.getHeight());
  StorageMatrix<std::uint8_t> direction(input.getWidth(), input.getHeight());
  std::fill(direction.begin(), direction.end(), std::uint8_t(0));
  gradient(smoothed, inner, low, maxGray, magnitude, direction);
  clearFrame(magnitude, inner);
  clearFrame(out, inner);
  suppressNonMaxima(magnitude, direction, inner, low, out);
  hysteresis(out, direction, inner, low, high);
  return result.release();
}

} // namespace

Image* canny(const Image* img, std::uint32_t gaussSize, double sigma, std::uint32_t low, std::uint32_t high)
{
  if (gaussSize % 2 == 0 || gaussSize < 3)
    KYB_IP_REPORTER(kFunction, kSource).fail("gauss_size muss ungerade und >= 3 sein");
  return IPNS::onGreyImage(img, KYB_IP_REPORTER(kFunction, kSource), [&](const auto& image) -> Image* {
    if (!usableSigma(sigma))
      KYB_IP_REPORTER(kFunction, kSource).fail("sigma gives no usable Gaussian weights");
    return cannyOf(image, gaussSize, sigma, low, high);
  });
}

} // namespace Kyb::IP
