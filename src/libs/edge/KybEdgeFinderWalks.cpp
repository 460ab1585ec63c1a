// The four-direction walks of EdgeFinder: a grey threshold for the
// surroundings of a pixel.

#include "KybEdgeFinder.h"

#include "edge_grey_view.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Kyb
{
namespace EdgeNS
{
namespace
{

constexpr int DIRECTIONS = 4;
// +x, +y, -x, -y
constexpr int STEP_X[DIRECTIONS] = {1, 0, -1, 0};
constexpr int STEP_Y[DIRECTIONS] = {0, 1, 0, -1};

// The three result vectors of the walks, one entry per direction.
class WalkResults
{
public:
  WalkResults(std::vector<int>* thresholds, std::vector<int>* minima, std::vector<int>* maxima)
      : thresholds(*thresholds),
        minima(*minima),
        maxima(*maxima)
  {
    this->thresholds.assign(DIRECTIONS, -1);
    this->minima.assign(DIRECTIONS, INT_MAX);
    this->maxima.assign(DIRECTIONS, -1);
  }

  void visit(int direction, int value)
  {
    maxima[direction] = std::max(maxima[direction], value);
    minima[direction] = std::min(minima[direction], value);
  }

  // Halfway between minimum and maximum, or none (-1) when the walk saw nothing.
  void settle(int direction)
  {
    if (maxima[direction] == -1)
    {
      minima[direction] = -1;
      return;
    }
    // The sum wraps like the 32-bit sum it stands for, without overflow.
    const auto sum = int(std::uint32_t(maxima[direction]) + std::uint32_t(minima[direction]));
    thresholds[direction] = int(sum * 0.5);
  }

  void drop(int direction) { minima[direction] = -1; }
  void setLevels(int direction, int low, int high)
  {
    minima[direction] = low;
    maxima[direction] = high;
  }

  // The mean of the thresholds that the directions gave, truncated; -1 when none did.
  int combined() const
  {
    std::int64_t sum = 0;
    int count = 0;
    for (int threshold : thresholds)
      if (threshold != -1)
      {
        sum += threshold;
        ++count;
      }
    return count == 0 ? -1 : int(sum / count);
  }

private:
  std::vector<int>& thresholds;
  std::vector<int>& minima;
  std::vector<int>& maxima;
};

// Visits pixels from `start` in one direction while they lie in the image and
// `visit` (taking the pixel's value, possibly inverted) answers true.
template <class Pixel, class Visit>
void walk(const GreyView<Pixel>& view, const BaVec2d<int>& start, int direction, bool invert, Visit&& visit)
{
  for (int x = start.x, y = start.y; view.contains(x, y); x += STEP_X[direction], y += STEP_Y[direction])
  {
    const std::uint32_t pixel = view.pixel(x, y);
    const auto value = int(invert ? view.largestValue() - pixel : pixel);
    if (!visit(value))
      return;
  }
}

// Detects a plateau end by two successive outliers against the running mean
// and spread of the values since the last plateau.
class PlateauTracker
{
public:
  // Takes one value; answers false once the second plateau has ended.
  bool add(double value)
  {
    ++count;
    sum += value;
    mean = sum / count;
    spread += (mean - value) * (mean - value);
    if (count > 3)
      outliers = std::fabs(value - mean) > 4.0 * std::sqrt(spread / count) ? outliers + 1 : 0;
    if (outliers < 2)
      return true;
    outliers = 0;
    if (!hasFirst)
    {
      hasFirst = true;
      first = mean;
      count = 0;
      sum = spread = 0.0;
      return true;
    }
    hasSecond = true;
    second = mean;
    return false;
  }

  bool foundFirst() const { return hasFirst; }
  double firstLevel() const { return first; }
  // The second plateau's level, or the mean reached when the walk ended.
  double secondLevel() const { return hasSecond ? second : mean; }

private:
  double count = 0.0, sum = 0.0, spread = 0.0, mean = 0.0;
  int outliers = 0;
  bool hasFirst = false, hasSecond = false;
  double first = 0.0, second = 0.0;
};

template <class Pixel>
int crossThreshold(const GreyView<Pixel>& view, const BaVec2d<int>& start, int length, WalkResults* results,
                   bool invert)
{
  for (int c = 0; c < DIRECTIONS; ++c)
  {
    int left = length;
    walk(view, start, c, invert, [&](int value) {
      if (left-- <= 0)
        return false;
      results->visit(c, value);
      return true;
    });
    results->settle(c);
  }
  return results->combined();
}

template <class Pixel>
int crossPlateauThreshold(const GreyView<Pixel>& view, const BaVec2d<int>& start, unsigned int length,
                          WalkResults* results, bool invert)
{
  for (int c = 0; c < DIRECTIONS; ++c)
  {
    unsigned int left = length;
    PlateauTracker plateaus;
    walk(view, start, c, invert, [&](int value) {
      if (left == 0)
        return false;
      --left;
      results->visit(c, value);
      return plateaus.add(value);
    });
    if (plateaus.foundFirst())
      results->setLevels(c, int(plateaus.firstLevel()), int(plateaus.secondLevel()));
    results->settle(c);
  }
  return results->combined();
}

template <class Pixel>
int deltaThreshold(const GreyView<Pixel>& view, const BaVec2d<int>& start, int delta, WalkResults* results, bool invert)
{
  // Outside the image every walk ends at once and no reference is needed.
  int reference = 0;
  if (view.contains(start.x, start.y))
  {
    // Through 64 bits: grey values of 32-bit images wrap like the pixels do.
    reference = int(std::int64_t(view.sample(Vec2d(start.x, start.y))));
    if (invert)
      reference = int(view.largestValue() - std::uint32_t(reference));
  }
  for (int c = 0; c < DIRECTIONS; ++c)
  {
    bool changed = false;
    int after = 0;
    walk(view, start, c, invert, [&](int value) {
      results->visit(c, value);
      if (changed)
        return ++after < 5;
      changed = std::llabs(std::int64_t(value) - reference) >= delta;
      return true;
    });
    if (changed)
      results->settle(c);
    else
      results->drop(c);
  }
  return results->combined();
}

} // namespace
} // namespace EdgeNS

int EdgeFinder::findThresholdCrossImg(const Image* img, const BaVec2d<int>& start, int length,
                                      std::vector<int>* thresholds, std::vector<int>* minima, std::vector<int>* maxima,
                                      bool invert)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findThresholdCrossImg", [&](const auto& view) {
    EdgeNS::WalkResults results(thresholds, minima, maxima);
    return EdgeNS::crossThreshold(view, start, length, &results, invert);
  });
}

int EdgeFinder::findThresholdCrossPlateauImg(const Image* img, const BaVec2d<int>& start, int length,
                                             std::vector<int>* thresholds, std::vector<int>* minima,
                                             std::vector<int>* maxima, bool invert)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findThresholdCrossPlateauImg", [&](const auto& view) {
    EdgeNS::WalkResults results(thresholds, minima, maxima);
    return EdgeNS::crossPlateauThreshold(view, start, unsigned(length), &results, invert);
  });
}

int EdgeFinder::findDeltaThresholdCrossImg(const Image* img, const BaVec2d<int>& start, int delta,
                                           std::vector<int>* thresholds, std::vector<int>* minima,
                                           std::vector<int>* maxima, bool invert)
{
  return EdgeNS::withGreyView(img, "Kyb::EdgeFinder::findDeltaThresholdCrossImg", [&](const auto& view) {
    EdgeNS::WalkResults results(thresholds, minima, maxima);
    return EdgeNS::deltaThreshold(view, start, delta, &results, invert);
  });
}

} // namespace Kyb
