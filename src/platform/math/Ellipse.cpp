#include "Ellipse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

namespace Kyb
{
namespace
{
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 cross(const Vec3& a, const Vec3& b)
{
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const Vec3& v)
{
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

std::optional<Mat3> inverse(const Mat3& m)
{
  const Vec3 c0 = cross(m[1], m[2]);
  const double det = m[0][0] * c0[0] + m[0][1] * c0[1] + m[0][2] * c0[2];
  if (!std::isfinite(det) || std::fabs(det) <= 1e-300)
    return std::nullopt;
  const Vec3 c1 = cross(m[2], m[0]);
  const Vec3 c2 = cross(m[0], m[1]);
  Mat3 result;
  for (int r = 0; r < 3; ++r)
    result[r] = {c0[r] / det, c1[r] / det, c2[r] / det};
  return result;
}

// The real roots of x^3 + b x^2 + c x + d, each polished by Newton steps.
std::vector<double> cubicRoots(double b, double c, double d)
{
  const double p = c - b * b / 3.0;
  const double q = 2.0 * b * b * b / 27.0 - b * c / 3.0 + d;
  const double discriminant = q * q / 4.0 + p * p * p / 27.0;
  std::vector<double> roots;
  if (discriminant > 0.0)
  {
    const double s = std::sqrt(discriminant);
    roots.push_back(std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s));
  }
  else
  {
    const double r = std::sqrt(std::max(0.0, -p / 3.0));
    const double cosine = r > 0.0 ? std::clamp(-q / (2.0 * r * r * r), -1.0, 1.0) : 1.0;
    const double phi = std::acos(cosine);
    for (int k = 0; k < 3; ++k)
      roots.push_back(2.0 * r * std::cos((phi + 2.0 * std::numbers::pi * k) / 3.0));
  }
  for (double& root : roots)
  {
    root -= b / 3.0;
    for (int step = 0; step < 3; ++step)
    {
      const double f = ((root + b) * root + c) * root + d;
      const double df = (3.0 * root + 2.0 * b) * root + c;
      if (df == 0.0)
        break;
      root -= f / df;
    }
  }
  return roots;
}

// The eigenvector of m for the eigenvalue lambda: the longest cross product of
// two rows of m - lambda I.
Vec3 eigenvector(const Mat3& m, double lambda)
{
  Mat3 shifted = m;
  for (int i = 0; i < 3; ++i)
    shifted[i][i] -= lambda;
  Vec3 best = cross(shifted[0], shifted[1]);
  for (const Vec3& candidate : {cross(shifted[0], shifted[2]), cross(shifted[1], shifted[2])})
    if (norm(candidate) > norm(best))
      best = candidate;
  return best;
}

// Conic A x^2 + B xy + C y^2 + D x + E y + F = 0.
struct Conic
{
  double A, B, C, D, E, F;

  double value(double x, double y) const { return A * x * x + B * x * y + C * y * y + D * x + E * y + F; }
  double sampsonDistance(double x, double y) const
  {
    const double gx = 2.0 * A * x + B * y + D;
    const double gy = B * x + 2.0 * C * y + E;
    const double gradient = std::hypot(gx, gy);
    return gradient > 0.0 ? std::fabs(value(x, y)) / gradient : std::fabs(value(x, y));
  }
};

// Halir and Flusser, "Numerically stable direct least squares fitting of
// ellipses" (1998), on already normalised coordinates.
std::optional<Conic> fitConic(const std::vector<BaVec2d<double>>& points)
{
  Mat3 s1{}, s2{}, s3{};
  for (const auto& p : points)
  {
    const Vec3 quadratic{p.x * p.x, p.x * p.y, p.y * p.y};
    const Vec3 linear{p.x, p.y, 1.0};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
      {
        s1[r][c] += quadratic[r] * quadratic[c];
        s2[r][c] += quadratic[r] * linear[c];
        s3[r][c] += linear[r] * linear[c];
      }
  }
  const auto s3Inverse = inverse(s3);
  if (!s3Inverse)
    return std::nullopt;
  // T = -S3^-1 S2^T; M = S1 + S2 T.
  Mat3 t{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        t[r][c] -= (*s3Inverse)[r][k] * s2[c][k];
  Mat3 m = s1;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        m[r][c] += s2[r][k] * t[k][c];
  // Premultiply by the inverse of the constraint matrix of 4AC - B^2.
  const Mat3 reduced{Vec3{m[2][0] / 2.0, m[2][1] / 2.0, m[2][2] / 2.0}, Vec3{-m[1][0], -m[1][1], -m[1][2]},
                     Vec3{m[0][0] / 2.0, m[0][1] / 2.0, m[0][2] / 2.0}};
  const double trace = reduced[0][0] + reduced[1][1] + reduced[2][2];
  const double minors = reduced[0][0] * reduced[1][1] - reduced[0][1] * reduced[1][0] + reduced[0][0] * reduced[2][2] -
                        reduced[0][2] * reduced[2][0] + reduced[1][1] * reduced[2][2] - reduced[1][2] * reduced[2][1];
  const double det = reduced[0][0] * cross(reduced[1], reduced[2])[0] +
                     reduced[0][1] * cross(reduced[1], reduced[2])[1] +
                     reduced[0][2] * cross(reduced[1], reduced[2])[2];
  std::optional<Vec3> best;
  double bestCondition = 0.0;
  for (double lambda : cubicRoots(-trace, minors, -det))
  {
    Vec3 v = eigenvector(reduced, lambda);
    const double length = norm(v);
    if (!(length > 0.0))
      continue;
    for (double& value : v)
      value /= length;
    const double condition = 4.0 * v[0] * v[2] - v[1] * v[1];
    if (condition > bestCondition)
    {
      bestCondition = condition;
      best = v;
    }
  }
  if (!best)
    return std::nullopt;
  const Vec3& a1 = *best;
  Vec3 a2{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      a2[r] += t[r][k] * a1[k];
  return Conic{a1[0], a1[1], a1[2], a2[0], a2[1], a2[2]};
}
} // namespace

Ellipse::Ellipse(const BaPoint2d<double>& centre, double bigRadius, double smallRadius, double angle)
    : m_centre(centre),
      m_bigRadius(bigRadius),
      m_smallRadius(smallRadius),
      m_angle(angle)
{}

double Ellipse::getAngle(bool degrees) const
{
  return degrees ? m_angle * 180.0 / std::numbers::pi : m_angle;
}

double Ellipse::adjust(const std::vector<BaVec2d<double>>& points)
{
  if (points.size() < 5)
    return -1.0;
  // Centre the points and scale them to a mean distance of sqrt(2).
  BaVec2d<double> mean;
  for (const auto& p : points)
    mean += p;
  mean /= double(points.size());
  double spread = 0.0;
  for (const auto& p : points)
    spread += (p - mean).length();
  spread /= double(points.size());
  if (!std::isfinite(spread) || !(spread > 0.0))
    return -1.0;
  const double scale = std::numbers::sqrt2 / spread;
  std::vector<BaVec2d<double>> normalised;
  normalised.reserve(points.size());
  for (const auto& p : points)
    normalised.push_back((p - mean) * scale);

  const auto conic = fitConic(normalised);
  if (!conic)
    return -1.0;
  const auto [A, B, C, D, E, F] = *conic;
  const double determinant = 4.0 * A * C - B * B;
  if (!(determinant > 0.0))
    return -1.0;
  const double cx = (B * E - 2.0 * C * D) / determinant;
  const double cy = (B * D - 2.0 * A * E) / determinant;
  const double centreValue = conic->value(cx, cy);
  // Eigenvalues of the quadratic form; both share the sign of A + C.
  const double half = std::hypot((A - C) / 2.0, B / 2.0);
  const double larger = (A + C) / 2.0 + half;
  const double smaller = (A + C) / 2.0 - half;
  const double radiusAcrossLarger = std::sqrt(-centreValue / larger);
  const double radiusAcrossSmaller = std::sqrt(-centreValue / smaller);
  const double bigRadius = std::max(radiusAcrossLarger, radiusAcrossSmaller);
  const double smallRadius = std::min(radiusAcrossLarger, radiusAcrossSmaller);
  // The eigenvector of the larger eigenvalue lies at 0.5 atan2(B, A - C); the
  // big axis is across it when that eigenvalue has the larger magnitude.
  double axis = 0.5 * std::atan2(B, A - C) + (radiusAcrossLarger < radiusAcrossSmaller ? std::numbers::pi / 2 : 0.0);
  if (!std::isfinite(bigRadius) || !std::isfinite(smallRadius) || !(smallRadius > 0.0) || !std::isfinite(axis))
    return -1.0;
  axis = std::fmod(axis, std::numbers::pi);
  if (axis < 0.0)
    axis += std::numbers::pi;

  double sum = 0.0;
  for (const auto& p : normalised)
  {
    const double distance = conic->sampsonDistance(p.x, p.y);
    sum += distance * distance;
  }
  const double quality = std::sqrt(sum / double(points.size())) / scale;
  if (!std::isfinite(quality))
    return -1.0;

  m_centre.x = mean.x + cx / scale;
  m_centre.y = mean.y + cy / scale;
  m_bigRadius = bigRadius / scale;
  m_smallRadius = smallRadius / scale;
  m_angle = axis;
  m_quality = quality;
  return quality;
}

namespace
{
unsigned int bitsOfFamily(Ellipse::Barcode_t family)
{
  switch (family)
  {
  case Ellipse::BARCODE_10:
    return 10;
  case Ellipse::BARCODE_12:
    return 12;
  case Ellipse::BARCODE_15:
    return 15;
  }
  return 0;
}

std::uint32_t rotateRight(std::uint32_t word, unsigned int by, unsigned int bits)
{
  const std::uint32_t mask = (1u << bits) - 1;
  by %= bits;
  return by == 0 ? word : ((word >> by) | (word << (bits - by))) & mask;
}

// The smallest rotation of a ring word, with the rotation that gives it; no
// value when the word is periodic (it equals one of its own rotations).
std::optional<std::pair<std::uint32_t, unsigned int>> canonicalRotation(std::uint32_t word, unsigned int bits)
{
  std::uint32_t smallest = word;
  unsigned int rotation = 0;
  for (unsigned int by = 1; by < bits; ++by)
  {
    const std::uint32_t rotated = rotateRight(word, by, bits);
    if (rotated == word)
      return std::nullopt;
    if (rotated < smallest)
    {
      smallest = rotated;
      rotation = by;
    }
  }
  return std::pair{smallest, rotation};
}

// The codes a family keeps apart: numbers 0 .. count - 1.
constexpr unsigned int CODE_COUNTS[3] = {100, 300, 429};

int familyIndex(unsigned int bits)
{
  return bits == 10 ? 0 : (bits == 12 ? 1 : 2);
}

// A ring word is a code when it is aperiodic (so rotation cannot be mistaken
// for another code), has at least two mark and two background bits (a blob
// or a gap on an empty ring is no code) and, where the family has room for
// it, even weight, so that one misread bit gives no code instead of a wrong one.
bool isCodeWord(std::uint32_t word, unsigned int bits)
{
  const int weight = std::popcount(word);
  if (weight < 2 || weight > int(bits) - 2)
    return false;
  return bits != 15 || weight % 2 == 0;
}

// Code numbers by canonical word (the smallest rotation), in ascending order
// of that word, at most the family's count.
const std::map<std::uint32_t, int>& codeBook(unsigned int bits)
{
  static const std::array<std::map<std::uint32_t, int>, 3> books = [] {
    std::array<std::map<std::uint32_t, int>, 3> result;
    const unsigned int familyBits[3] = {10, 12, 15};
    for (int family = 0; family < 3; ++family)
    {
      const unsigned int n = familyBits[family];
      int next = 0;
      for (std::uint32_t word = 0; word < (1u << n) && unsigned(next) < CODE_COUNTS[family]; ++word)
      {
        const auto canonical = canonicalRotation(word, n);
        if (canonical && canonical->first == word && isCodeWord(word, n))
          result[family].emplace(word, next++);
      }
    }
    return result;
  }();
  return books[familyIndex(bits)];
}

struct RingWord
{
  std::uint32_t word = 0;
  unsigned int phase = 0;
  bool clear = false;
};

// Bits of the ring read at the sample phase whose bits agree best with their
// samples, so that the ring may be turned by any number of samples. Every bit
// must be clear: no more than a third of its samples may disagree.
RingWord readRing(const std::vector<bool>& mark, unsigned int samplesPerBit, unsigned int bits)
{
  const std::size_t n = mark.size();
  RingWord best;
  std::size_t bestDisagreement = n + 1;
  for (unsigned int phase = 0; phase < samplesPerBit; ++phase)
  {
    RingWord candidate{0, phase, true};
    std::size_t disagreement = 0;
    for (unsigned int bit = 0; bit < bits; ++bit)
    {
      unsigned int marks = 0;
      for (unsigned int k = 0; k < samplesPerBit; ++k)
        marks += mark[(phase + bit * samplesPerBit + k) % n] ? 1 : 0;
      const unsigned int minority = std::min(marks, samplesPerBit - marks);
      disagreement += minority;
      candidate.clear &= 3 * minority <= samplesPerBit;
      if (2 * marks > samplesPerBit)
        candidate.word |= 1u << bit;
    }
    if (disagreement < bestDisagreement)
    {
      bestDisagreement = disagreement;
      best = candidate;
    }
  }
  return best;
}
} // namespace

unsigned int Ellipse::getNumberOfCodes(Barcode_t family)
{
  const unsigned int bits = bitsOfFamily(family);
  return bits == 0 ? 0 : static_cast<unsigned int>(codeBook(bits).size());
}

bool Ellipse::findBarcode(const std::vector<double>& profile, double threshold, unsigned int samplesPerBit,
                          unsigned int bits, bool whiteOnBlack, Barcode_t family)
{
  if (bits == 0 || bits != bitsOfFamily(family) || samplesPerBit == 0 ||
      profile.size() != std::size_t(samplesPerBit) * bits)
    return false;
  std::vector<bool> mark(profile.size());
  for (std::size_t i = 0; i < profile.size(); ++i)
    mark[i] = whiteOnBlack ? profile[i] > threshold : profile[i] < threshold;
  const RingWord ring = readRing(mark, samplesPerBit, bits);
  if (!ring.clear)
    return false;
  // All-background and all-mark rings are periodic, so an uncoded dot fails.
  const auto canonical = canonicalRotation(ring.word, bits);
  if (!canonical)
    return false;
  const std::map<std::uint32_t, int>& book = codeBook(bits);
  const auto code = book.find(canonical->first);
  if (code == book.end())
    return false;
  setEllipseId(code->second);
  const unsigned int startSample = ring.phase + canonical->second * samplesPerBit;
  m_bcAngle = 2.0 * std::numbers::pi * startSample / double(profile.size());
  return true;
}

} // namespace Kyb
