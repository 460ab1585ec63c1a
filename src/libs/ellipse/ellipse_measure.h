#pragma once

// Measuring one mark: the single-mark fit from a local grey threshold, the
// ray fit at the strongest rises, both in turn, and the sampling of a code
// ring. They read only the image and write only their arguments, so any
// number of job pieces run them at once.

#include "ellipse_global.h"
#include "ellipse_grey.h"

#include "Ellipse.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace Kyb::EllipseFinderNS
{
constexpr unsigned int RAY_COUNT = 32;
using RayPoints = std::array<Vec2d, RAY_COUNT>;
using RayFlags = std::array<bool, RAY_COUNT>;

// Direction k of n rays, the angle computed as 2k * pi / n.
inline Vec2d rayDirection(unsigned int k, unsigned int n)
{
  const double angle = 2.0 * k * std::numbers::pi / n;
  return {std::cos(angle), std::sin(angle)};
}

// The mean of the mid-grey values of four walks of `length` pixels from
// (x0, y0) along +x, +y, -x, -y in mark-relative grey (the sum starts at -1);
// -1 when no walk met a pixel. 64-bit arithmetic keeps 32-bit pixels exact.
template <class T>
std::int64_t estimateLocalThreshold(const GreyImage<T>& image, int x0, int y0, unsigned int length, bool invert)
{
  static constexpr int DIRECTIONS[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const std::int64_t M = image.maxGrey;
  std::int64_t sum = -1;
  std::int64_t count = 0;
  for (const auto& direction : DIRECTIONS)
  {
    std::int64_t lowest = INT64_MAX;
    std::int64_t highest = -1;
    for (unsigned int i = 0; i < length; ++i)
    {
      const std::int64_t x = x0 + std::int64_t(i) * direction[0];
      const std::int64_t y = y0 + std::int64_t(i) * direction[1];
      if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        break;
      const std::int64_t raw = image.matrix[std::uint32_t(y)][std::uint32_t(x)];
      const std::int64_t v = invert ? M - raw : raw;
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
    }
    if (highest == -1)
      continue;
    sum += std::int64_t(double(lowest + highest) * 0.5);
    ++count;
  }
  return count == 0 ? -1 : sum / count;
}

// Edge points on n rays from c at the threshold; with `contrast` also the sum
// of the grey steps of the edges found.
template <class T>
std::vector<Vec2d> castThresholdRays(const GreyImage<T>& image, double threshold, const Vec2d& c, unsigned int n,
                                     bool invert, double* contrastSum)
{
  std::vector<Vec2d> points;
  points.reserve(n);
  for (unsigned int k = 0; k < n; ++k)
  {
    Vec2d edge;
    double low = 0.0, high = 0.0;
    if (!findEdgeByThreshold(image, threshold, c, rayDirection(k, n), &edge, invert, contrastSum ? &low : nullptr,
                             contrastSum ? &high : nullptr))
      continue;
    points.push_back(edge);
    if (contrastSum)
      *contrastSum += high - low;
  }
  return points;
}

// Measures the mark around the ellipse's centre: 32 threshold rays, a fit,
// then 15 sqrt(R) rays from the fitted centre and the final fit. The mark
// with a margin of 6 pixels must lie in the image and its big radius must not
// exceed boxSize. `contrast` receives the mean grey step of the first rays.
template <class T>
bool fitSingleMark(const GreyImage<T>& image, unsigned int boxSize, Ellipse* ellipse, double* contrast,
                   bool whiteOnBlack)
{
  const Vec2d c = ellipse->getCenter();
  const double width = image.width;
  const double height = image.height;
  if (!(c.x >= 1.0 && c.x <= width - 1.0 && c.y >= 1.0 && c.y <= height - 1.0))
    return false;
  const std::int64_t threshold = estimateLocalThreshold(image, int(c.x), int(c.y), boxSize, whiteOnBlack);
  if (threshold == -1)
    return false;
  double contrastSum = 0.0;
  std::vector<Vec2d> points =
      castThresholdRays(image, double(threshold), c, RAY_COUNT, whiteOnBlack, contrast ? &contrastSum : nullptr);
  if (double(points.size()) < 0.6 * RAY_COUNT)
    return false;
  if (contrast)
    *contrast = contrastSum / double(points.size());
  if (ellipse->adjust(points) < 0.0)
    return false;
  const Vec2d c1 = ellipse->getCenter();
  if (!(c1.x >= 0.0 && c1.x < width && c1.y >= 0.0 && c1.y < height && ellipse->getBigRadius() >= 0.0 &&
        ellipse->getSmallRadius() >= 0.0 && ellipse->getBigRadius() <= boxSize))
    return false;
  const unsigned int n = unsigned(15.0 * std::sqrt(ellipse->getBigRadius()));
  points = castThresholdRays(image, double(threshold), c1, n, whiteOnBlack, nullptr);
  if (double(points.size()) < 0.6 * n)
    return false;
  if (ellipse->adjust(points) < 0.0)
    return false;
  const Vec2d c2 = ellipse->getCenter();
  const double R = ellipse->getBigRadius();
  return c2.x - R - 6.0 >= 0.0 && c2.x + R + 6.0 < width && c2.y - R - 6.0 >= 0.0 && c2.y + R + 6.0 < height &&
         R <= boxSize;
}

// Flags the edge points not farther from c than twice their median distance;
// the number flagged, 0 (flags untouched) without any valid point.
KYBELLIPSE_EXPORT unsigned int selectByMedianDistance(const RayPoints& points, RayFlags* flags, const Vec2d& c);
// Of the flagged points, those on the longest run of evenly spaced rays and on
// runs of at least 40 % of its length; 0 (arcFlags untouched) without a run.
KYBELLIPSE_EXPORT unsigned int selectContinuousArcs(const RayPoints& points, RayFlags* arcFlags, const RayFlags& flags);

inline bool isMissing(const Vec2d& p)
{
  return p.x == DBL_MAX;
}

inline std::vector<Vec2d> selectedPoints(const RayPoints& points, const RayFlags& flags)
{
  std::vector<Vec2d> selected;
  selected.reserve(RAY_COUNT);
  for (unsigned int k = 0; k < RAY_COUNT; ++k)
    if (flags[k])
      selected.push_back(points[k]);
  return selected;
}

// Measures the mark without a threshold: 32 rays to the strongest rise, a
// median filter, a fit, repeated from the fitted centre until it moves at
// most half a pixel (at most 8 fits), then a refit on the continuous arcs if
// that fits better. 1.0 on success (the ellipse marked robust), else 0.0.
template <class T>
double fitEllipseByRays(const GreyImage<T>& image, unsigned int maxSteps, Ellipse* ellipse, bool whiteOnBlack)
{
  Vec2d centre = ellipse->getCenter();
  const int id = ellipse->getEllipseId();
  RayPoints points;
  RayFlags flags{};
  unsigned int count = 0;
  double quality = -1.0;
  bool settled = false;
  for (unsigned int iteration = 0;;)
  {
    for (unsigned int k = 0; k < RAY_COUNT; ++k)
      if (!findEdgeByStrongestRise(image, maxSteps, centre, rayDirection(k, RAY_COUNT), &points[k], whiteOnBlack))
        points[k] = {DBL_MAX, DBL_MAX};
    count = selectByMedianDistance(points, &flags, centre);
    if (count < 6)
      return 0.0;
    const Vec2d previous = centre;
    quality = ellipse->adjust(selectedPoints(points, flags));
    if (quality < 0.0)
      return 0.0;
    centre = ellipse->getCenter();
    const double moved = (centre - previous).lengthSquared();
    if (moved <= 0.25)
    {
      settled = true;
      break;
    }
    if (++iteration < 8)
      continue;
    if (moved > 1.0)
      return 0.0;
    break;
  }
  RayFlags arcFlags{};
  const unsigned int arcCount = selectContinuousArcs(points, &arcFlags, flags);
  if (6 < arcCount && arcCount < count)
  {
    Ellipse refit(BaPoint2d<double>(centre.x, centre.y, id), -1.0, 0.0, 0.0);
    const double q2 = refit.adjust(selectedPoints(points, arcFlags));
    if (q2 >= 0.0 && q2 < quality)
    {
      *ellipse = refit;
      if (settled)
        centre = refit.getCenter();
    }
  }
  const double width = image.width;
  const double height = image.height;
  if (settled)
  {
    if (!(centre.x >= 0.0 && centre.y >= 0.0 && centre.x < width && centre.y < height))
      return 0.0;
  }
  else
  {
    const Vec2d c = ellipse->getCenter();
    if (!(c.x >= 0.0 && c.y >= 0.0 && c.x <= width - 1.0 && c.y <= height - 1.0))
      return 0.0;
  }
  ellipse->setRobust(true);
  return 1.0;
}

// Measures the mark both ways; the ray fit wins only when it is at least three
// times better. False leaves the ellipse unchanged.
template <class T>
bool measureMarkBothWays(const GreyImage<T>& image, unsigned int boxSize, Ellipse* ellipse, bool whiteOnBlack)
{
  Ellipse a = *ellipse;
  const bool okA = fitSingleMark(image, boxSize, &a, nullptr, whiteOnBlack) && a.getQuality() >= 0.0;
  Ellipse b = *ellipse;
  const bool okB = fitEllipseByRays(image, boxSize, &b, whiteOnBlack) != 0.0 && b.getQuality() >= 0.0;
  if (okA && okB)
    *ellipse = 3.0 * b.getQuality() <= a.getQuality() ? b : a;
  else if (okA)
    *ellipse = a;
  else if (okB)
    *ellipse = b;
  return okA || okB;
}

// Ring radii in ring units: 1/150 of the mark's radius times the family's ring factor.
constexpr double RING_DOT = 99.9999;
constexpr double RING_GAP = 250.0;
constexpr double RING_CODE = 450.0;
constexpr double RING_LIMIT = 550.0;
constexpr double RING_OUTER = 650.0;

// Points on the rings of one mark.
class RingGeometry
{
public:
  RingGeometry(const Ellipse& ellipse, double factor)
      : m_centre(ellipse.getCenter()),
        m_big(ellipse.getBigRadius() * factor / 150.0),
        m_small(ellipse.getSmallRadius() * factor / 150.0),
        m_cos(std::cos(ellipse.getAngle(false))),
        m_sin(std::sin(ellipse.getAngle(false)))
  {}

  Vec2d point(double units, double theta) const
  {
    const double a = units * m_big * std::cos(theta);
    const double b = units * m_small * std::sin(theta);
    return m_centre + Vec2d(a * m_cos - b * m_sin, a * m_sin + b * m_cos);
  }

private:
  Vec2d m_centre;
  double m_big;
  double m_small;
  double m_cos;
  double m_sin;
};

// Appends n raw grey samples of the code ring to profile and measures the
// threshold between the dot and the gap; false when a ring leaves the image
// or more than two samples outside the code ring look like a mark.
template <class T>
bool sampleCodeRing(const GreyImage<T>& image, const Ellipse& ellipse, double factor, unsigned int n,
                    std::vector<double>* profile, double* threshold, bool whiteOnBlack)
{
  const RingGeometry ring(ellipse, factor);
  const auto inRingBox = [&](const Vec2d& p) {
    return p.x >= 1.0 && p.x < double(image.width) - 1.0 && p.y >= 1.0 && p.y < double(image.height) - 1.0;
  };
  *threshold = 0.0;
  std::vector<double> outer(n);
  for (unsigned int k = 0; k < n; ++k)
  {
    const double theta = 2.0 * std::numbers::pi * k / n;
    const Vec2d code = ring.point(RING_CODE, theta);
    const Vec2d gap = ring.point(RING_GAP, theta);
    const Vec2d dot = ring.point(RING_DOT, theta);
    if (!inRingBox(code) || !inRingBox(gap) || !inRingBox(dot))
      return false;
    profile->push_back(interpolateGrey(image, code));
    *threshold += interpolateGrey(image, gap) / (2.0 * n);
    *threshold += interpolateGrey(image, dot) / (2.0 * n);
    const Vec2d check = ring.point(RING_OUTER, theta);
    if (inRingBox(check))
      outer[k] = std::trunc(interpolateGrey(image, check));
    else
      outer[k] = whiteOnBlack ? 0.0 : 4294967295.0;
  }
  unsigned int background = 0;
  for (double v : outer)
    background += (whiteOnBlack ? v <= *threshold : v >= *threshold) ? 1 : 0;
  return background + 2 >= n;
}

} // namespace Kyb::EllipseFinderNS
