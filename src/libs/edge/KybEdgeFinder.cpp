#include "KybEdgeFinder.h"

#include "edge_grey_view.h"
#include "edge_step_fit.h"

namespace Kyb
{

const unsigned int EdgeFinder::VECTOR_LENGTH = 500;
const unsigned int EdgeFinder::THRESHOLD_VEC_LEN = 6;

namespace EdgeNS
{
namespace
{

// The finders pass over dips and flats of this size inside a rising run.
constexpr double MONOTON_TOLERANCE = 10.0;
// Half length of the gradient finder's refinement profile.
constexpr unsigned int GRADIENT_HALF_LENGTH = 6;

enum class Sampling
{
  Plain,
  ValidOnly
};

template <class Pixel>
bool sampleAt(const GreyView<Pixel>& view, const Vec2d& p, bool invert, Sampling sampling, double* value)
{
  double v = 0.0;
  if (sampling == Sampling::ValidOnly)
  {
    if (!view.sampleValid(p, &v))
      return false;
  }
  else
  {
    v = view.sample(p);
  }
  *value = invert ? view.inverted(v) : v;
  return true;
}

// 2n + 1 samples along `step` with the centre at index n; every sample but
// the centre must lie in the inner region.
template <class Pixel>
bool sampleProfile(const GreyView<Pixel>& view, const Vec2d& centre, const Vec2d& step, unsigned int halfLength,
                   bool invert, Sampling sampling, std::vector<double>* profile)
{
  profile->assign(2 * std::size_t(halfLength) + 1, 0.0);
  if (!sampleAt(view, centre, invert, sampling, &(*profile)[halfLength]))
    return false;
  for (unsigned int k = 1; k <= halfLength; ++k)
  {
    const Vec2d forward = centre + step * double(k);
    if (!view.isInner(forward) || !sampleAt(view, forward, invert, sampling, &(*profile)[halfLength + k]))
      return false;
    const Vec2d backward = centre - step * double(k);
    if (!view.isInner(backward) || !sampleAt(view, backward, invert, sampling, &(*profile)[halfLength - k]))
      return false;
  }
  return true;
}

// Places the edge inside the profile around `centre` by the step fit on its
// rising run.
template <class Pixel>
bool refineEdge(const GreyView<Pixel>& view, const Vec2d& centre, const Vec2d& step, unsigned int halfLength,
                bool invert, Sampling sampling, Vec2d* edge)
{
  std::vector<double> profile;
  if (!sampleProfile(view, centre, step, halfLength, invert, sampling, &profile))
    return false;
  std::vector<double>::const_iterator first, last;
  if (!EdgeFinder::getMonotonPart(profile, &first, &last, MONOTON_TOLERANCE))
    return false;
  double position = 0.0;
  if (!fitStep(first, last, &position))
    return false;
  const double offset = double(first - profile.cbegin()) + position - double(halfLength);
  *edge = centre + step * offset;
  return true;
}

template <class Pixel>
bool thresholdEdge(const GreyView<Pixel>& view, double threshold, const Vec2d& start, const Vec2d& step,
                   unsigned int halfLength, bool invert, bool startBelow, bool acceptInvalid, Vec2d* edge)
{
  Vec2d q = start;
  Vec2d crossing;
  for (unsigned int k = 0;;)
  {
    if (!view.isInner(q))
      return false;
    double value = 0.0;
    sampleAt(view, q, invert, Sampling::Plain, &value);
    if (value > threshold)
    {
      if (startBelow && k == 0)
        return false;
      crossing = q - step / 2.0;
      break;
    }
    q += step;
    if (++k >= EdgeFinder::VECTOR_LENGTH - 1)
      return false;
  }
  if (!view.isInner(crossing))
    return false;
  return refineEdge(view, crossing, step, halfLength, invert, acceptInvalid ? Sampling::Plain : Sampling::ValidOnly,
                    edge);
}

template <class Pixel>
bool gradientEdge(const GreyView<Pixel>& view, unsigned int length, const Vec2d& start, const Vec2d& step, bool invert,
                  Vec2d* edge)
{
  length = std::min(length, EdgeFinder::VECTOR_LENGTH - 1);
  if (!view.isInner(start))
    return false;
  auto valueAt = [&](const Vec2d& p) {
    double value = 0.0;
    sampleAt(view, p, invert, Sampling::Plain, &value);
    return value;
  };
  double bestRise = -10000.0;
  double largestChange = 0.0;
  int changeSign = 0;
  Vec2d steepest;
  Vec2d q = start + step;
  for (unsigned int k = 0;;)
  {
    if (!view.isInner(q))
      return false;
    const double rise = valueAt(q) - valueAt(q - step);
    if (std::fabs(rise) > largestChange)
    {
      largestChange = std::fabs(rise);
      changeSign = rise < 0.0 ? -1 : 1;
    }
    if (rise > bestRise)
    {
      bestRise = rise;
      steepest = q - step / 2.0;
    }
    q += step;
    if (++k >= length)
      break;
  }
  if (bestRise == -10000.0 || changeSign == -1)
    return false;
  return refineEdge(view, steepest, step, GRADIENT_HALF_LENGTH, invert, Sampling::Plain, edge);
}

} // namespace
} // namespace EdgeNS

double EdgeFinder::findSubgrayImg(const Image* img, const BaVec2d<double>& point)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findSubgrayImg",
                              [&](const auto& view) { return view.sample(point); });
}

bool EdgeFinder::findEdgeThresholdImg(const Image* img, double threshold, const BaVec2d<double>& start,
                                      const BaVec2d<double>& step, BaVec2d<double>& edge, unsigned int halfLength,
                                      bool invert, bool startBelow, bool acceptInvalid)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findEdgeThresholdImg", [&](const auto& view) {
    return EdgeNS::thresholdEdge(view, threshold, start, step, halfLength, invert, startBelow, acceptInvalid, &edge);
  });
}

bool EdgeFinder::findEdgeThresholdImg(const Image* img, double threshold, const BaVec2d<double>& start,
                                      const BaVec2d<double>& step, BaVec2d<double>& edge, bool invert, bool startBelow,
                                      bool acceptInvalid)
{
  return findEdgeThresholdImg(img, threshold, start, step, edge, THRESHOLD_VEC_LEN, invert, startBelow, acceptInvalid);
}

bool EdgeFinder::findEdgeGradientImg(const Image* img, unsigned int length, const BaVec2d<double>& start,
                                     const BaVec2d<double>& step, BaVec2d<double>* edge, bool invert)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findEdgeGradientImg", [&](const auto& view) {
    return EdgeNS::gradientEdge(view, length, start, step, invert, edge);
  });
}

bool EdgeFinder::getMonotonPart(const std::vector<double>& profile, std::vector<double>::const_iterator* first,
                                std::vector<double>::const_iterator* last, double tolerance)
{
  const std::size_t size = profile.size();
  if (size < 2)
    return false;
  const std::size_t middle = size / 2;
  std::size_t begin = middle, end = middle;
  double top = profile[middle], bottom = profile[middle];
  for (std::size_t i = middle + 1; i < size; ++i)
  {
    if (profile[i] > profile[i - 1])
    {
      end = i;
      top = std::max(top, profile[i]);
    }
    else if (top - profile[i] > tolerance)
    {
      break;
    }
  }
  for (std::size_t i = middle; i-- > 0;)
  {
    if (profile[i] < profile[i + 1])
    {
      begin = i;
      bottom = std::min(bottom, profile[i]);
    }
    else if (profile[i] - bottom > tolerance)
    {
      break;
    }
  }
  *first = profile.cbegin() + std::ptrdiff_t(begin);
  *last = profile.cbegin() + std::ptrdiff_t(end + 1);
  return true;
}

} // namespace Kyb
