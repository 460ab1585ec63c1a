#include "spline.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
const double Spline::EPSILON = 1e-6;

namespace
{
using Vec = BaVec3d<double>;

// Misuse reports carry the names and line numbers callers' logs know.
[[noreturn]] void misuse(const char* function, unsigned int line, const char* message)
{
  throw ProgError(function, "spline", line, message);
}

// Component-wise product, for the per-coordinate recurrences.
Vec times(const Vec& a, const Vec& b)
{
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}

Vec dividedBy(const Vec& a, const Vec& b)
{
  return {a.x / b.x, a.y / b.y, a.z / b.z};
}
} // namespace

void Spline::InitLibrary()
{
  installTranslator("KybSpline");
}

void Spline::appendPoint(const Vec& point)
{
  m_points.push_back(point);
  m_isInterpolated = false;
}

void Spline::insertPoint(unsigned int index, const Vec& point)
{
  m_points.insert(m_points.begin() + std::min<std::size_t>(index, m_points.size()), point);
  m_isInterpolated = false;
}

void Spline::deletePoint(unsigned int index)
{
  if (index >= m_points.size())
    misuse("Kyb::Spline::deletePoint", 73, "id out of range");
  m_points.erase(m_points.begin() + index);
  m_isInterpolated = false;
}

Vec& Spline::getPoint(unsigned int index)
{
  if (index >= m_points.size())
    misuse("Kyb::Spline::getPoint", 73, "id out of range");
  m_isInterpolated = false;
  return m_points[index];
}

const Vec& Spline::getPoint(unsigned int index) const
{
  if (index >= m_points.size())
    misuse("Kyb::Spline::getPoint", 89, "id out of range");
  return m_points[index];
}

// Parameters by chord length, then the natural spline's second derivatives by
// the tridiagonal recurrence (zero at both ends).
void Spline::interpolate() const
{
  const std::size_t n = m_points.size();
  if (n < 2)
    misuse("Kyb::Spline::interpolate", 141, "Spline mit einem Stützpunkt");
  m_parameters.assign(n, 0.0);
  m_secondDerivatives.assign(n, Vec(0, 0, 0));

  double total = 0.0;
  for (std::size_t i = 1; i < n; ++i)
    total += (m_points[i] - m_points[i - 1]).length() + EPSILON;
  for (std::size_t i = 1; i < n; ++i)
    m_parameters[i] = std::min(m_parameters[i - 1] + ((m_points[i] - m_points[i - 1]).length() + EPSILON) / total, 1.0);

  const std::vector<double>& t = m_parameters;
  std::vector<Vec>& d = m_secondDerivatives;
  std::vector<Vec> u(n - 1, Vec(0, 0, 0));
  Vec slope = (m_points[1] - m_points[0]) / (t[1] - t[0]);
  for (std::size_t i = 1; i + 1 < n; ++i)
  {
    const double sig = (t[i] - t[i - 1]) / (t[i + 1] - t[i - 1]);
    const Vec p = d[i - 1] * sig + Vec(2, 2, 2);
    d[i] = dividedBy(Vec(sig - 1, sig - 1, sig - 1), p);
    const Vec nextSlope = (m_points[i + 1] - m_points[i]) / (t[i + 1] - t[i]);
    u[i] = dividedBy((nextSlope - slope) * (6.0 / (t[i + 1] - t[i - 1])) - u[i - 1] * sig, p);
    slope = nextSlope;
  }
  d[n - 1] = Vec(0, 0, 0);
  for (std::size_t i = n - 1; i-- > 0;)
    d[i] = times(d[i], d[i + 1]) + u[i];
  m_isInterpolated = true;
}

unsigned int Spline::findInterval(double t) const
{
  unsigned int lo = 0, hi = unsigned(m_parameters.size()) - 1;
  while (hi - lo > 1)
  {
    const unsigned int mid = (hi + lo) / 2;
    if (t < m_parameters[mid])
      hi = mid;
    else
      lo = mid;
  }
  return lo;
}

Vec Spline::evaluate(unsigned int lo, double t) const
{
  const unsigned int hi = lo + 1;
  const double h = m_parameters[hi] - m_parameters[lo];
  const double a = (m_parameters[hi] - t) / h, b = (t - m_parameters[lo]) / h;
  return m_points[lo] * a + m_points[hi] * b +
         (m_secondDerivatives[lo] * (a * a * a - a) + m_secondDerivatives[hi] * (b * b * b - b)) * (h * h / 6.0);
}

double Spline::getPointPosition(unsigned int index) const
{
  ensureInterpolated();
  if (index >= m_points.size())
    misuse("Kyb::Spline::getPointPosition", 231, "id out of range");
  return m_parameters[index];
}

Vec Spline::interpolatePoint(double t) const
{
  ensureInterpolated();
  if (!(t >= 0.0 && t <= 1.0))
    misuse("Kyb::Spline::interpolatePoint", 328, "invalid spline interpolation value");
  return evaluate(findInterval(t), t);
}

void Spline::interpolatePoints(double t0, double t1, unsigned int count, std::vector<Vec>* out) const
{
  ensureInterpolated();
  if (!(t0 >= 0.0 && t1 >= t0 && t1 <= 1.0))
    misuse("Kyb::Spline::interpolatePoints", 388, "invalid spline iterpolation border");
  if (count == 0)
    misuse("Kyb::Spline::interpolatePoints", 393, "invalid number of spline interpolation points");
  const double step = count > 1 ? (t1 - t0) / (count - 1) : 0.0;
  const unsigned int last = unsigned(m_parameters.size()) - 1;
  unsigned int lo = findInterval(t0);
  out->resize(count);
  for (unsigned int j = 0; j < count; ++j)
  {
    const double t = std::clamp(t0 + step * j, 0.0, 1.0);
    while (m_parameters[lo + 1] < t && lo + 1 < last)
      ++lo;
    (*out)[j] = evaluate(lo, t);
  }
}

Vec Spline::getDirection(double t) const
{
  if (!(t >= 0.0 && t <= 1.0))
    misuse("Kyb::Spline::getDirection", 461, "invalid spline interpolation value");
  Vec d = interpolatePoint(std::min(t + EPSILON, 1.0)) - interpolatePoint(std::max(t - EPSILON, 0.0));
  d.normalize();
  return d;
}

namespace
{
double polylineLength(const std::vector<Vec>& points)
{
  double length = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i)
    length += (points[i] - points[i - 1]).length();
  return length;
}
} // namespace

double Spline::getLength() const
{
  const std::size_t n = m_points.size();
  if (n < 2)
    return 0.0;
  if (n == 2)
    return (m_points[1] - m_points[0]).length();
  std::vector<Vec> samples;
  interpolatePoints(0.0, 1.0, unsigned(10 * n), &samples);
  return polylineLength(samples);
}

double Spline::getLengthPoints(unsigned int a, unsigned int b, unsigned int count) const
{
  if (a == b)
    return 0.0;
  if (count == 0)
    misuse("Kyb::Spline::getLengthPoints", 288, "invalid number of interpolation points");
  const double ta = getPointPosition(std::min(a, b)), tb = getPointPosition(std::max(a, b));
  std::vector<Vec> samples;
  interpolatePoints(std::max(ta, 0.0), std::min(tb, 1.0), count, &samples);
  return polylineLength(samples);
}

} // namespace Kyb
