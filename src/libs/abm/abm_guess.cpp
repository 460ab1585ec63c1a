#include "abm_guess.h"

#include "Line2d.h"
#include "fft_2d.h"
#include "image.h"

#include <algorithm>
#include <limits>

namespace Kyb::ABM
{

namespace
{
constexpr unsigned int LARGEST_FIRST_WINDOW_EXPONENT = 6;

void take(Facet& best, const Facet& candidate)
{
  best = candidate;
  if (!best.isUseable())
    best.setUseable(true);
}

bool hasLargerResidual(const Facet& best, const Facet& candidate)
{
  return best.getResidual() < 0.0 || best.getResidual() > candidate.getResidual();
}

// The foot of p on the segment from a to b, when the segment is not
// degenerate and the foot lies on it.
bool footOnSegment(const BaVec2d<double>& a, const BaVec2d<double>& b, const BaVec2d<double>& p, BaVec2d<double>* foot)
{
  const BaVec2d<double> d = b - a;
  const double length2 = d.dot(d);
  if (length2 == 0.0)
    return false;
  const double t = (p - a).dot(d) / length2;
  if (t < 0.0 || t > 1.0)
    return false;
  Line2d line;
  line.createFromPoints(a, b);
  *foot = line.perpend(p);
  return true;
}

// Index i of the segment (i - 1, i) whose foot of p is nearest; 0 for none.
std::size_t nearestSegment(const std::vector<BaVec2d<double>>& polyline, const BaVec2d<double>& p)
{
  std::size_t nearest = 0;
  double distance = std::numeric_limits<double>::max();
  for (std::size_t i = 1; i < polyline.size(); ++i)
  {
    BaVec2d<double> foot;
    if (!footOnSegment(polyline[i - 1], polyline[i], p, &foot))
      continue;
    const double d = (foot - p).length();
    if (d < distance)
    {
      distance = d;
      nearest = i;
    }
  }
  return nearest;
}
} // namespace

GuessResult_t guessFacetFFT(const Image* refImage, const Facet& refFacet, const Image* searchImage,
                            const BaVec2d<double>& approxPos, const Image* templateImage,
                            const BaVec2d<double>& templatePos, const Facet& startFacet, Facet* result,
                            const Parameter& param, unsigned int nx, unsigned int ny)
{
  const unsigned int n = std::min(searchImage->getWidth(), searchImage->getHeight());
  // The FFT needs windows of at least 2 pixels.
  if (n < 4)
    return GUESS_FAILED;
  unsigned int exponent = 0;
  while ((2u << exponent) <= n / 2 && exponent < LARGEST_FIRST_WINDOW_EXPONENT)
    ++exponent;
  Facet best;
  for (unsigned int s = 1u << exponent; s <= n; s *= 2)
  {
    BaVec2d<double> d;
    if (!FFT2d::computeDisplacement(templateImage, templatePos, searchImage, approxPos, s, &d))
      continue;
    Facet candidate = startFacet.moveTo(templatePos + d);
    if (candidate.match(refFacet, nx, ny, param, refImage, searchImage))
    {
      if (!candidate.isUseable())
        candidate.setUseable(true);
      *result = candidate;
      return GUESS_MATCHED;
    }
    if (!candidate.isInvalid() && !best.isValid() && hasLargerResidual(best, candidate))
      take(best, candidate);
  }
  if (!best.isUseable())
    return GUESS_FAILED;
  *result = best;
  return GUESS_APPROXIMATE;
}

GuessResult_t guessFacetLine(const Image* refImage, const Facet& refFacet, const Image* searchImage,
                             const BaVec2d<double>& nearPos, const Facet& startFacet,
                             const std::vector<BaVec2d<double>>& polyline, Facet* result, const Parameter& param,
                             unsigned int nx, unsigned int ny, unsigned int count)
{
  if (polyline.size() < 2)
    return GUESS_FAILED;
  const std::size_t i = nearestSegment(polyline, nearPos);
  if (i == 0)
    return GUESS_FAILED;
  const unsigned long long trials = count | 1u;
  Facet best;
  for (unsigned long long j = 0; j < trials; ++j)
  {
    const long long index = j % 2 == 0 ? (long long)(i + j / 2) : (long long)i - (long long)((j + 1) / 2);
    if (index < 0 || index >= (long long)polyline.size())
      continue;
    const BaVec2d<double>& p = polyline[std::size_t(index)];
    if (p.x < 0.0 || p.y < 0.0)
      continue;
    Facet candidate = startFacet.moveTo(p);
    const bool matched = candidate.match(refFacet, nx, ny, param, refImage, searchImage);
    const bool eligible = matched || (!candidate.isInvalid() && !best.isValid());
    if (eligible && hasLargerResidual(best, candidate))
      take(best, candidate);
  }
  if (!best.isUseable())
    return GUESS_FAILED;
  *result = best;
  return best.isValid() ? GUESS_MATCHED : GUESS_APPROXIMATE;
}

} // namespace Kyb::ABM
