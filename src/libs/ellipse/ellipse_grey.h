#pragma once

// Grey values between pixel centres, grey profiles, the moment-preserving
// edge of Tabatabai and Mitchell and the two edge searches along a ray. One
// copy per pixel type keeps the sample loops free of virtual calls.
//
// Positions are doubles; pixel (i, j) covers [i, i + 1) x [j, j + 1) and its
// value belongs to (i + 0.5, j + 0.5).

#include "ellipse_global.h"

#include "BaVec2d.h"
#include "KybEdgeFinder.h"
#include "KybStorageMatrix.h"
#include "image.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace Kyb::EllipseFinderNS
{
using Vec2d = BaVec2d<double>;
using ProfileIt = std::vector<double>::const_iterator;

// 2^bpp - 1, computed in 64 bits; depths outside 1..32 are clamped.
inline std::uint32_t maxGreyOfDepth(std::uint32_t bpp)
{
  if (bpp == 0)
    bpp = 1;
  if (bpp > 32)
    bpp = 32;
  return std::uint32_t((std::uint64_t(1) << bpp) - 1u);
}

// Read access to the pixels of one image of pixel type T.
template <class T>
struct GreyImage
{
  GreyImage(const StorageMatrix<T>& pixels, std::uint32_t bpp)
      : matrix(pixels),
        width(pixels.getWidth()),
        height(pixels.getHeight()),
        maxGrey(maxGreyOfDepth(bpp))
  {}

  double pixel(int i, int j) const { return double(matrix[std::uint32_t(j)][std::uint32_t(i)]); }
  // The grey value relative to the mark: with invert the maximum minus the value, never below 0.
  double relative(double grey, bool invert) const
  {
    if (!invert)
      return grey;
    const double v = double(maxGrey) - grey;
    return v < 0.0 ? 0.0 : v;
  }
  // Where walks and profile centres may lie: one pixel away from the border.
  bool isInner(const Vec2d& p) const
  {
    return p.x >= 1.0 && p.x <= double(width) - 2.0 && p.y >= 1.0 && p.y <= double(height) - 2.0;
  }

  const StorageMatrix<T>& matrix;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t maxGrey;
};

// Bilinear grey value at p; the four pixels around it must exist
// (0.5 <= x < width - 0.5, the same for y).
template <class T>
[[gnu::always_inline]] inline double interpolateGrey(const GreyImage<T>& image, const Vec2d& p)
{
  const double X = p.x + 0.5;
  const double Y = p.y + 0.5;
  const int i = int(X);
  const int j = int(Y);
  const double fx = X - i;
  const double fy = Y - j;
  const T* above = image.matrix[std::uint32_t(j - 1)];
  const T* below = image.matrix[std::uint32_t(j)];
  const double v = (1.0 - fx) * (1.0 - fy) * double(above[i - 1]) + fx * (1.0 - fy) * double(above[i]) +
                   (1.0 - fx) * fy * double(below[i - 1]) + fx * fy * double(below[i]);
  return v < 0.0 ? 0.0 : v;
}

// 2h + 1 mark-relative samples one pixel apart along d, sample h at c.
// False when a sample other than the centre leaves the inner box.
template <class T>
bool sampleGreyProfile(const GreyImage<T>& image, const Vec2d& c, const Vec2d& d, bool invert, int h,
                       std::vector<double>* profile)
{
  profile->assign(std::size_t(2 * h + 1), 0.0);
  (*profile)[std::size_t(h)] = image.relative(interpolateGrey(image, c), invert);
  for (int i = 1; i <= h; ++i)
  {
    const Vec2d p = c + d * double(i);
    if (!image.isInner(p))
      return false;
    (*profile)[std::size_t(h + i)] = image.relative(interpolateGrey(image, p), invert);
    const Vec2d q = c - d * double(i);
    if (!image.isInner(q))
      return false;
    (*profile)[std::size_t(h - i)] = image.relative(interpolateGrey(image, q), invert);
  }
  return true;
}

struct MomentEdge
{
  double position = 0.0;      // in samples from the first sample of the range
  double mean = 0.0;          // m1
  double sigma = 0.0;         // spread of the range
  double lowerFraction = 0.0; // share of the range at the lower level
};

// The moment-preserving edge of the samples [first, last); false for a flat
// or degenerate range.
KYBELLIPSE_EXPORT bool momentEdge(ProfileIt first, ProfileIt last, MomentEdge* edge);
// With the grey levels before (low) and after (high) the edge; both may be null.
KYBELLIPSE_EXPORT bool momentEdgeWithLevels(ProfileIt first, ProfileIt last, double* position, double* low,
                                            double* high);
KYBELLIPSE_EXPORT bool momentEdgePosition(ProfileIt first, ProfileIt last, double* position);

// The longest walk of both edge searches.
constexpr unsigned int MAX_WALK = 499;
// Dips of this many grey levels do not end the edge range of a profile.
constexpr double EDGE_RANGE_TOLERANCE = 10.0;

// Places the edge in the 13-sample profile across `crossing` along d.
template <class T>
bool refineEdge(const GreyImage<T>& image, const Vec2d& crossing, const Vec2d& d, bool invert, Vec2d* edge, double* low,
                double* high)
{
  // Every ray refines its edge: one profile per thread instead of one allocation per ray.
  thread_local std::vector<double> profile;
  if (!sampleGreyProfile(image, crossing, d, invert, 6, &profile))
    return false;
  ProfileIt first, last;
  if (!EdgeFinder::getMonotonPart(profile, &first, &last, EDGE_RANGE_TOLERANCE))
    return false;
  double position = 0.0;
  if (!momentEdgeWithLevels(first, last, &position, low, high))
    return false;
  const double i = double(first - profile.cbegin());
  *edge = crossing + d * (position - (6.0 - i));
  return true;
}

// Walks from start along d until the mark-relative grey exceeds the threshold
// and places the edge there. The start itself must not exceed it.
template <class T>
bool findEdgeByThreshold(const GreyImage<T>& image, double threshold, const Vec2d& start, const Vec2d& d, Vec2d* edge,
                         bool invert, double* low, double* high)
{
  Vec2d p = start;
  Vec2d crossing = start;
  for (unsigned int k = 0;;)
  {
    if (!image.isInner(p))
      return false;
    const double g = image.relative(interpolateGrey(image, p), invert);
    if (g > threshold)
    {
      if (k == 0)
        return false;
      crossing = p - d * 0.5;
      break;
    }
    p += d;
    if (++k == MAX_WALK)
      return false;
  }
  if (!image.isInner(crossing))
    return false;
  return refineEdge(image, crossing, d, invert, edge, low, high);
}

// Walks maxSteps pixels (at most 499, at least one) from start along d and
// places the edge at the strongest rise of the mark-relative grey; fails when
// the walk leaves the inner box or the strongest change is a fall.
template <class T>
bool findEdgeByStrongestRise(const GreyImage<T>& image, unsigned int maxSteps, const Vec2d& start, const Vec2d& d,
                             Vec2d* edge, bool invert)
{
  const unsigned int n = maxSteps < MAX_WALK ? maxSteps : MAX_WALK;
  if (!image.isInner(start))
    return false;
  Vec2d p = start + d;
  double best = -10000.0;
  double bestAbs = 0.0;
  int sign = 0;
  Vec2d candidate = start;
  double previous = image.relative(interpolateGrey(image, start), invert);
  unsigned int k = 0;
  do
  {
    if (!image.isInner(p))
      return false;
    const double b = image.relative(interpolateGrey(image, p), invert);
    const double diff = b - previous;
    if (std::fabs(diff) > bestAbs)
    {
      bestAbs = std::fabs(diff);
      sign = diff >= 0.0 ? 1 : -1;
    }
    if (diff > best)
    {
      best = diff;
      candidate = p - d * 0.5;
    }
    previous = b;
    p += d;
    ++k;
  } while (k < n);
  if (best == -10000.0 || sign == -1)
    return false;
  return refineEdge(image, candidate, d, invert, edge, nullptr, nullptr);
}

} // namespace Kyb::EllipseFinderNS
