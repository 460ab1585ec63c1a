#pragma once

// Read access to the pixels of a grey image for the edge finders: pixel
// values, bilinear samples between pixel centres and the inner region that
// the scans stay in. One view per pixel type keeps the pixel loops free of
// virtual calls.

#include "BaVec2d.h"
#include "KybStorageMatrix.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "kyb_error.h"

#include <algorithm>
#include <cstdint>

namespace Kyb::EdgeNS
{

using Vec2d = BaVec2d<double>;

// 2^bpp - 1; a depth of 32 bits gives all ones.
inline std::uint32_t largestGrey(unsigned int bpp)
{
  return bpp >= 32 ? UINT32_MAX : (std::uint32_t(1) << bpp) - 1u;
}

template <class Pixel>
class GreyView
{
public:
  GreyView(const StorageMatrix<Pixel>& pixels, unsigned int bpp, std::uint32_t maxValidGray)
      : matrix(pixels),
        largest(largestGrey(bpp)),
        maxValid(maxValidGray)
  {}

  unsigned int width() const { return matrix.getWidth(); }
  unsigned int height() const { return matrix.getHeight(); }
  std::uint32_t largestValue() const { return largest; }

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && unsigned(x) < width() && unsigned(y) < height(); }
  std::uint32_t pixel(int x, int y) const { return matrix[unsigned(y)][unsigned(x)]; }

  // Where the scans may sample: one pixel away from the border.
  bool isInner(const Vec2d& p) const
  {
    return p.x >= 1.0 && p.x <= double(width()) - 2.0 && p.y >= 1.0 && p.y <= double(height()) - 2.0;
  }

  // Bilinear interpolation of the four pixels around p. Coordinates beyond
  // the outer pixel centres are clamped to them, so the border pixels continue
  // outwards instead of memory outside the image being read.
  double sample(const Vec2d& p) const
  {
    const Corners c = corners(p);
    if (!c.valid)
      return 0.0;
    const double value = (1.0 - c.fy) * ((1.0 - c.fx) * pixel(c.x0, c.y0) + c.fx * pixel(c.x1, c.y0)) +
                         c.fy * ((1.0 - c.fx) * pixel(c.x0, c.y1) + c.fx * pixel(c.x1, c.y1));
    return value < 0.0 ? 0.0 : value;
  }

  // As sample, but fails when one of the four pixels is above the image's
  // maximum valid grey value (saturated).
  bool sampleValid(const Vec2d& p, double* value) const
  {
    const Corners c = corners(p);
    if (c.valid && (pixel(c.x0, c.y0) > maxValid || pixel(c.x1, c.y0) > maxValid || pixel(c.x0, c.y1) > maxValid ||
                    pixel(c.x1, c.y1) > maxValid))
      return false;
    *value = sample(p);
    return true;
  }

  // The grey value seen through the inversion M - v, never below 0.
  double inverted(double value) const
  {
    const double result = double(largest) - value;
    return result < 0.0 ? 0.0 : result;
  }

private:
  struct Corners
  {
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    double fx = 0.0, fy = 0.0;
    bool valid = false;
  };

  // Pixel indices around one coordinate: pixel i - 1 and i with the weight f
  // of pixel i.
  static void split(double coordinate, unsigned int size, int* low, int* high, double* weight)
  {
    const double last = double(size) - 0.5;
    if (!(coordinate >= 0.5)) // NaN as well
      coordinate = 0.5;
    else if (coordinate > last)
      coordinate = last;
    const double shifted = coordinate + 0.5;
    const int index = int(shifted);
    *weight = shifted - index;
    *low = index - 1;
    *high = std::min(index, int(size) - 1);
  }

  Corners corners(const Vec2d& p) const
  {
    Corners c;
    if (width() == 0 || height() == 0)
      return c;
    split(p.x, width(), &c.x0, &c.x1, &c.fx);
    split(p.y, height(), &c.y0, &c.y1, &c.fy);
    c.valid = true;
    return c;
  }

  const StorageMatrix<Pixel>& matrix;
  std::uint32_t largest;
  std::uint32_t maxValid;
};

inline const char* const EDGE_SOURCE = "src/libs/edge/KybEdgeFinder";

// Runs `work` on the view of a grey image of 8, 16 or 32 bits; any other
// image (colour, or none) is a programming error of `function`.
template <class Work>
decltype(auto) withGreyView(const Image* img, const char* function, Work&& work)
{
  if (const auto* img8 = dynamic_cast<const Image8*>(img))
    return work(GreyView<unsigned char>(*img8->getMatrix(), img8->getBpp(), img8->getMaxValidGray()));
  if (const auto* img16 = dynamic_cast<const Image16*>(img))
    return work(GreyView<unsigned short>(*img16->getMatrix(), img16->getBpp(), img16->getMaxValidGray()));
  if (const auto* img32 = dynamic_cast<const Image32*>(img))
    return work(GreyView<unsigned int>(*img32->getMatrix(), img32->getBpp(), img32->getMaxValidGray()));
  progError(function, EDGE_SOURCE, __LINE__, "can use grayscale images only");
}

} // namespace Kyb::EdgeNS
