// Rescaling to a given size. Sample positions are fixed point with eight
// fractional bits; each of the up to four pixels around a sample point weighs
// with the distance from the point to the cell corner opposite that pixel.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

// floor(sqrt(a^2 + b^2)) for fractions a, b of 0 to 256 in 1/256 pixel.
class DistanceTable
{
public:
  DistanceTable()
  {
    for (unsigned a = 0; a <= 256; ++a)
      for (unsigned b = 0; b <= 256; ++b)
        table[a * 257 + b] = std::uint16_t(std::sqrt(double(a * a + b * b)));
  }
  std::uint32_t operator()(unsigned a, unsigned b) const { return table[a * 257 + b]; }

private:
  std::array<std::uint16_t, 257 * 257> table;
};

const DistanceTable& distances()
{
  static const DistanceTable table;
  return table;
}

// Whole part and fraction of the sample position of each result column or row.
struct Sample
{
  std::uint32_t whole;
  std::uint32_t fraction;
};

std::vector<Sample> samplePositions(std::uint32_t inputSize, std::uint32_t outputSize)
{
  std::vector<Sample> samples(outputSize);
  if (outputSize == 0)
    return samples;
  const std::uint64_t step = 256 * std::uint64_t(inputSize - 1) / (outputSize - 1);
  std::uint64_t position = 0;
  for (Sample& sample : samples)
  {
    sample = {std::uint32_t(position >> 8), std::uint32_t(position & 255)};
    position += step;
  }
  return samples;
}

// Weights of the pixels (x0, y0), (x0+1, y0), (x0, y0+1), (x0+1, y0+1); a
// neighbour at fraction 0 is not used and weighs 0.
struct Weights
{
  std::uint32_t w00, w10, w01, w11;
};

Weights weightsFor(std::uint32_t rx, std::uint32_t ry)
{
  const DistanceTable& d = distances();
  return {d(256 - rx, 256 - ry), rx ? d(rx, 256 - ry) : 0, ry ? d(256 - rx, ry) : 0, rx && ry ? d(rx, ry) : 0};
}

// Sums run in 64 bits: equal to 32-bit sums wherever those do not wrap.
template <class T>
T weighted(const T* row0, const T* row1, std::uint32_t x0, const Weights& w)
{
  std::uint64_t sum = std::uint64_t(w.w00) * row0[x0];
  if (w.w10)
    sum += std::uint64_t(w.w10) * row0[x0 + 1];
  if (w.w01)
    sum += std::uint64_t(w.w01) * row1[x0];
  if (w.w11)
    sum += std::uint64_t(w.w11) * row1[x0 + 1];
  return T(sum / (w.w00 + w.w10 + w.w01 + w.w11));
}

// Colour: red, green and blue as three grey channels; alpha becomes opaque.
template <>
Color weighted(const Color* row0, const Color* row1, std::uint32_t x0, const Weights& w)
{
  const std::uint32_t total = w.w00 + w.w10 + w.w01 + w.w11;
  std::array<std::uint32_t, 3> sum{};
  auto add = [&](std::uint32_t weight, const Color& c) {
    sum[0] += weight * c.r;
    sum[1] += weight * c.g;
    sum[2] += weight * c.b;
  };
  add(w.w00, row0[x0]);
  if (w.w10)
    add(w.w10, row0[x0 + 1]);
  if (w.w01)
    add(w.w01, row1[x0]);
  if (w.w11)
    add(w.w11, row1[x0 + 1]);
  return Color(std::uint8_t(sum[0] / total), std::uint8_t(sum[1] / total), std::uint8_t(sum[2] / total), 255);
}

template <class Img>
Image* scale(const Img& image, std::uint32_t targetWidth, std::uint32_t targetHeight)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  result->newsize(targetWidth, targetHeight);
  if (targetWidth == 0 || targetHeight == 0)
    return result.release();
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  const std::vector<Sample> columns = samplePositions(image.getWidth(), targetWidth);
  const std::vector<Sample> rows = samplePositions(image.getHeight(), targetHeight);
  for (std::uint32_t y = 0; y < targetHeight; ++y)
  {
    const Sample row = rows[y];
    const T* row0 = source[row.whole];
    // Only read with a row fraction, which never occurs on the last row.
    const T* row1 = row.fraction ? source[row.whole + 1] : row0;
    T* target = out[y];
    for (std::uint32_t x = 0; x < targetWidth; ++x)
      target[x] = weighted(row0, row1, columns[x].whole, weightsFor(columns[x].fraction, row.fraction));
  }
  return result.release();
}

} // namespace

Image* scaleImage(const Image* img, std::uint32_t width, std::uint32_t height)
{
  constexpr const char* function = "Kyb::IP::scaleImage";
  return IPNS::onAnyImage(img, KYB_IP_REPORTER(function, "scale"), [&](const auto& image) {
    // The step divides by the target size minus one and samples the input.
    if (width == 1 || height == 1)
      KYB_IP_REPORTER(function, "scale").fail("target width and height must not be 1");
    if (std::uint64_t(width) * height != 0 && (image.getWidth() == 0 || image.getHeight() == 0))
      KYB_IP_REPORTER(function, "scale").fail("img without pixels can not be scaled");
    return scale(image, width, height);
  });
}

} // namespace Kyb::IP
