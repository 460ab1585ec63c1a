#include "ellipse_measure.h"

#include <algorithm>
#include <utility>

namespace Kyb::EllipseFinderNS
{
unsigned int selectByMedianDistance(const RayPoints& points, RayFlags* flags, const Vec2d& c)
{
  std::array<std::pair<double, unsigned int>, RAY_COUNT> records;
  unsigned int m = 0;
  for (unsigned int k = 0; k < RAY_COUNT; ++k)
    if (!isMissing(points[k]))
      records[m++] = {(points[k] - c).length(), k};
  if (m == 0)
    return 0;
  std::stable_sort(records.begin(), records.begin() + m,
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  const double limit = 2.0 * records[(m - 1) / 2].first;
  flags->fill(false);
  unsigned int count = 0;
  for (unsigned int i = 0; i < m && records[i].first <= limit; ++i, ++count)
    (*flags)[records[i].second] = true;
  return count;
}

namespace
{
// Two neighbouring spacings along an outline belong to one arc unless the
// larger exceeds 2.5 times the smaller; two zero spacings do.
bool spacingBreaksArc(double a, double b)
{
  const double larger = std::max(a, b);
  const double smaller = std::min(a, b);
  if (larger == 0.0)
    return false;
  return smaller == 0.0 || larger / smaller > 2.5;
}

double spacing(const RayPoints& p, unsigned int a, unsigned int b)
{
  return (p[a] - p[b]).length();
}
} // namespace

unsigned int selectContinuousArcs(const RayPoints& points, RayFlags* arcFlags, const RayFlags& flags)
{
  constexpr unsigned int n = RAY_COUNT;
  std::array<int, n> labels;
  labels.fill(-1);
  int arc = 0;
  int lastArc = -1;
  unsigned int start = 0;
  while (true)
  {
    unsigned int i = start;
    while (i < n - 1 && !(flags[i] && flags[i + 1]))
      ++i;
    if (i >= n - 1)
      break;
    labels[i] = labels[i + 1] = arc;
    lastArc = arc;
    unsigned int k = i + 2;
    for (; k < n; ++k)
    {
      if (!flags[k] || spacingBreaksArc(spacing(points, k, k - 1), spacing(points, k - 1, k - 2)))
        break;
      labels[k] = arc;
    }
    if (k >= n)
      break;
    ++arc;
    start = k;
  }
  if (lastArc < 0)
    return 0;
  if (labels[0] == 0 && labels[n - 1] > 0 &&
      !spacingBreaksArc(spacing(points, n - 1, n - 2), spacing(points, n - 1, 0)))
  {
    const int last = labels[n - 1];
    for (int i = int(n) - 1; i >= 0 && labels[std::size_t(i)] == last; --i)
      labels[std::size_t(i)] = 0;
  }
  std::vector<unsigned int> counts(std::size_t(lastArc) + 1, 0);
  for (int label : labels)
    if (label >= 0)
      ++counts[std::size_t(label)];
  const std::size_t best = std::size_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
  arcFlags->fill(false);
  unsigned int selected = 0;
  for (unsigned int i = 0; i < n; ++i)
  {
    if (!flags[i] || labels[i] < 0)
      continue;
    const std::size_t label = std::size_t(labels[i]);
    if (label == best || double(counts[label]) / double(counts[best]) >= 0.4)
    {
      (*arcFlags)[i] = true;
      ++selected;
    }
  }
  return selected;
}

} // namespace Kyb::EllipseFinderNS
