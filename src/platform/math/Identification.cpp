#include "Identification.h"

#include "SymmetricEigen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace Kyb
{
namespace
{
using V3 = BaVec3d<double>;
using Pairs = std::vector<std::pair<std::size_t, std::size_t>>; // (actual, nominal)

struct RigidMotion
{
  std::array<V3, 3> rows;
  V3 translation;

  V3 apply(const V3& p) const { return V3(rows[0].dot(p), rows[1].dot(p), rows[2].dot(p)) + translation; }
};

// The rotation and translation that best move the actual points of the pairs
// onto their nominal points: Horn, "Closed-form solution of absolute
// orientation using unit quaternions" (1987).
RigidMotion fitRigidMotion(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                           const Pairs& pairs)
{
  V3 actualCentre;
  V3 nominalCentre;
  for (const auto& [a, n] : pairs)
  {
    actualCentre += actual[a];
    nominalCentre += nominal[n];
  }
  actualCentre /= double(pairs.size());
  nominalCentre /= double(pairs.size());
  std::array<std::array<double, 3>, 3> s{};
  for (const auto& [a, n] : pairs)
  {
    const V3 p = actual[a] - actualCentre;
    const V3 q = nominal[n] - nominalCentre;
    const double pv[3] = {p.x, p.y, p.z};
    const double qv[3] = {q.x, q.y, q.z};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        s[r][c] += pv[r] * qv[c];
  }
  const double xx = s[0][0], xy = s[0][1], xz = s[0][2];
  const double yx = s[1][0], yy = s[1][1], yz = s[1][2];
  const double zx = s[2][0], zy = s[2][1], zz = s[2][2];
  const std::array<std::array<double, 4>, 4> n{{{xx + yy + zz, yz - zy, zx - xz, xy - yx},
                                                {yz - zy, xx - yy - zz, xy + yx, zx + xz},
                                                {zx - xz, xy + yx, -xx + yy - zz, yz + zy},
                                                {xy - yx, zx + xz, yz + zy, -xx - yy + zz}}};
  std::array<double, 4> values;
  std::array<std::array<double, 4>, 4> vectors;
  jacobiEigen<4>(n, values, vectors);
  const int k = int(std::max_element(values.begin(), values.end()) - values.begin());
  const double w = vectors[0][k], x = vectors[1][k], y = vectors[2][k], z = vectors[3][k];
  RigidMotion motion;
  motion.rows = {V3(w * w + x * x - y * y - z * z, 2 * (x * y - w * z), 2 * (x * z + w * y)),
                 V3(2 * (y * x + w * z), w * w - x * x + y * y - z * z, 2 * (y * z - w * x)),
                 V3(2 * (z * x - w * y), 2 * (z * y + w * x), w * w - x * x - y * y + z * z)};
  motion.translation = nominalCentre - motion.apply(actualCentre);
  return motion;
}

// Pairs every moved actual point with a free nominal point within the
// tolerance, the closest candidates first (ties by index: deterministic).
Pairs pairWithin(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                 const RigidMotion& motion, double tolerance)
{
  std::vector<std::tuple<double, std::size_t, std::size_t>> candidates;
  for (std::size_t a = 0; a < actual.size(); ++a)
  {
    const V3 moved = motion.apply(actual[a]);
    for (std::size_t n = 0; n < nominal.size(); ++n)
    {
      const double distance = (moved - nominal[n]).length();
      if (distance <= tolerance)
        candidates.emplace_back(distance, a, n);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  std::vector<bool> actualUsed(actual.size());
  std::vector<bool> nominalUsed(nominal.size());
  Pairs pairs;
  for (const auto& [distance, a, n] : candidates)
    if (!actualUsed[a] && !nominalUsed[n])
    {
      actualUsed[a] = nominalUsed[n] = true;
      pairs.emplace_back(a, n);
    }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

double meanResidual(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                    const RigidMotion& motion, const Pairs& pairs)
{
  double sum = 0.0;
  for (const auto& [a, n] : pairs)
    sum += (motion.apply(actual[a]) - nominal[n]).length();
  return sum / double(pairs.size());
}

struct Match
{
  Pairs pairs;
  double residual = std::numeric_limits<double>::infinity();

  bool isBetterThan(const Match& other) const
  {
    return pairs.size() > other.pairs.size() || (pairs.size() == other.pairs.size() && residual < other.residual);
  }
};

// Every actual triangle with a distinct shape is tried against every nominal
// triangle of the same side lengths; each such seed gives a rigid motion that
// pairs up the remaining points. The seed with most pairs wins.
class Matcher
{
public:
  Matcher(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal, double tolerance)
      : m_actual(actual),
        m_nominal(nominal),
        m_tolerance(tolerance)
  {}

  Match run()
  {
    collectNominalPairs();
    const std::size_t n = m_actual.size();
    for (std::size_t i = 0; i < n && !isComplete(); ++i)
      for (std::size_t j = i + 1; j < n && !isComplete(); ++j)
        for (std::size_t k = j + 1; k < n && !isComplete(); ++k)
          if (!isCovered(i, j, k) && isProperTriangle(m_actual[i], m_actual[j], m_actual[k]))
            tryTriangle(i, j, k);
    return m_best;
  }

private:
  bool isComplete() const { return m_best.pairs.size() == std::min(m_actual.size(), m_nominal.size()); }

  bool isProperTriangle(const V3& a, const V3& b, const V3& c) const
  {
    const double longest = std::max({(b - a).length(), (c - a).length(), (c - b).length()});
    return (b - a).cross(c - a).length() > 1e-9 * longest * longest;
  }

  bool sameLength(const V3& a, const V3& b, const V3& p, const V3& q) const
  {
    return std::fabs((b - a).length() - (q - p).length()) <= m_tolerance;
  }

  // All ordered nominal pairs by their distance, for range look-ups.
  void collectNominalPairs()
  {
    for (std::size_t a = 0; a < m_nominal.size(); ++a)
      for (std::size_t b = 0; b < m_nominal.size(); ++b)
        if (a != b)
          m_nominalPairs.emplace_back((m_nominal[b] - m_nominal[a]).length(), a, b);
    std::sort(m_nominalPairs.begin(), m_nominalPairs.end());
  }

  // A triangle of points that the best match already pairs would only find
  // that match again.
  bool isCovered(std::size_t i, std::size_t j, std::size_t k) const
  {
    const auto matched = [&](std::size_t index) {
      return std::binary_search(m_best.pairs.begin(), m_best.pairs.end(), std::pair{index, std::size_t(0)},
                                [](const auto& x, const auto& y) { return x.first < y.first; });
    };
    return matched(i) && matched(j) && matched(k);
  }

  void tryTriangle(std::size_t i, std::size_t j, std::size_t k)
  {
    const double side = (m_actual[j] - m_actual[i]).length();
    auto pair = std::lower_bound(m_nominalPairs.begin(), m_nominalPairs.end(),
                                 std::tuple{side - m_tolerance, std::size_t(0), std::size_t(0)});
    for (; pair != m_nominalPairs.end() && std::get<0>(*pair) <= side + m_tolerance; ++pair)
    {
      const auto [distance, a, b] = *pair;
      for (std::size_t c = 0; c < m_nominal.size(); ++c)
        if (c != a && c != b && sameLength(m_actual[i], m_actual[k], m_nominal[a], m_nominal[c]) &&
            sameLength(m_actual[j], m_actual[k], m_nominal[b], m_nominal[c]))
          trySeed({{i, a}, {j, b}, {k, c}});
    }
  }

  void trySeed(const Pairs& seed)
  {
    Match match;
    match.pairs = pairWithin(m_actual, m_nominal, fitRigidMotion(m_actual, m_nominal, seed), m_tolerance);
    if (match.pairs.size() < 3)
      return;
    // Refit on all pairs: the seed alone carries the noise of three points.
    const RigidMotion refined = fitRigidMotion(m_actual, m_nominal, match.pairs);
    const Pairs refinedPairs = pairWithin(m_actual, m_nominal, refined, m_tolerance);
    if (refinedPairs.size() >= match.pairs.size() && refinedPairs.size() >= 3)
      match.pairs = refinedPairs;
    match.residual = meanResidual(m_actual, m_nominal, fitRigidMotion(m_actual, m_nominal, match.pairs), match.pairs);
    if (match.isBetterThan(m_best))
      m_best = std::move(match);
  }

  const std::vector<BaPoint3d<double>>& m_actual;
  const std::vector<BaPoint3d<double>>& m_nominal;
  double m_tolerance;
  std::vector<std::tuple<double, std::size_t, std::size_t>> m_nominalPairs;
  Match m_best;
};

double matchSets(const std::vector<BaPoint3d<double>>& actual, const std::vector<BaPoint3d<double>>& nominal,
                 std::vector<BaPoint3d<double>>* matchedActual, std::vector<BaPoint3d<double>>* matchedNominal,
                 unsigned int minPoints, double tolerance, bool nominalTakesActualId)
{
  const std::size_t needed = std::max(3u, minPoints);
  if (actual.size() < needed || nominal.size() < needed || !(tolerance >= 0.0))
    return -1.0;
  const Match best = Matcher(actual, nominal, tolerance).run();
  if (best.pairs.size() < needed)
    return -1.0;
  matchedActual->clear();
  matchedNominal->clear();
  for (const auto& [a, n] : best.pairs)
  {
    matchedActual->push_back(actual[a]);
    BaPoint3d<double> point = nominal[n];
    if (nominalTakesActualId)
      point.index = actual[a].index;
    matchedNominal->push_back(point);
  }
  return best.residual;
}
} // namespace

double Identification::subset(const std::vector<BaPoint3d<double>>& actual,
                              const std::vector<BaPoint3d<double>>& nominal,
                              std::vector<BaPoint3d<double>>* matchedActual,
                              std::vector<BaPoint3d<double>>* matchedNominal, unsigned int minPoints, double tolerance)
{
  return matchSets(actual, nominal, matchedActual, matchedNominal, minPoints, tolerance, true);
}

double Identification::subsetNoId(const std::vector<BaPoint3d<double>>& actual,
                                  const std::vector<BaPoint3d<double>>& nominal,
                                  std::vector<BaPoint3d<double>>* matchedActual,
                                  std::vector<BaPoint3d<double>>* matchedNominal, unsigned int minPoints,
                                  double tolerance)
{
  return matchSets(actual, nominal, matchedActual, matchedNominal, minPoints, tolerance, false);
}

} // namespace Kyb
