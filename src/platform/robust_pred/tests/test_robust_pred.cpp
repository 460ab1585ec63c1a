#include "robust_pred.h"

#include <boost/multiprecision/cpp_int.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <random>

using boost::multiprecision::cpp_int;
using RobustPred::Predicate;

namespace
{

using Point = std::array<double, 2>;

double ccw(const Point& a, const Point& b, const Point& c)
{
  return Predicate::counterclockwise(false, a.data(), b.data(), c.data());
}

double inCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
  return Predicate::incircle(false, a.data(), b.data(), c.data(), d.data());
}

int signOf(double v)
{
  return (v > 0.0) - (v < 0.0);
}

// Reference: every coordinate as an exact multiple of the smallest unit among them.
template <std::size_t N>
std::array<cpp_int, 2 * N> exactCoordinates(const std::array<Point, N>& points)
{
  int unit = INT_MAX;
  for (const Point& p : points)
    for (double v : p)
      if (v != 0.0)
      {
        int exponent;
        std::frexp(v, &exponent);
        unit = std::min(unit, exponent - 53);
      }
  std::array<cpp_int, 2 * N> result;
  for (std::size_t i = 0; i < 2 * N; ++i)
  {
    const double v = points[i / 2][i % 2];
    if (v == 0.0)
      continue;
    int exponent;
    const double fraction = std::frexp(v, &exponent);
    const cpp_int significand = static_cast<long long>(std::ldexp(fraction, 53));
    result[i] = significand << (exponent - 53 - unit);
  }
  return result;
}

int referenceCcw(const Point& a, const Point& b, const Point& c)
{
  const auto n = exactCoordinates<3>({a, b, c});
  const cpp_int det = (n[0] - n[4]) * (n[3] - n[5]) - (n[1] - n[5]) * (n[2] - n[4]);
  return det.sign();
}

int referenceInCircle(const Point& a, const Point& b, const Point& c, const Point& d)
{
  const auto n = exactCoordinates<4>({a, b, c, d});
  const cpp_int adx = n[0] - n[6], ady = n[1] - n[7];
  const cpp_int bdx = n[2] - n[6], bdy = n[3] - n[7];
  const cpp_int cdx = n[4] - n[6], cdy = n[5] - n[7];
  const cpp_int det = (adx * adx + ady * ady) * (bdx * cdy - bdy * cdx) +
                      (bdx * bdx + bdy * bdy) * (cdx * ady - cdy * adx) +
                      (cdx * cdx + cdy * cdy) * (adx * bdy - ady * bdx);
  return det.sign();
}

double naiveCcw(const Point& a, const Point& b, const Point& c)
{
  return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

Point scaled(const Point& p, int exponent)
{
  return {std::ldexp(p[0], exponent), std::ldexp(p[1], exponent)};
}

} // namespace

TEST(RobustPredTest, SimpleConfigurationsHaveTheirClosedFormSigns)
{
  const Point o{0, 0}, x{1, 0}, y{0, 1}, xy{1, 1}, twice{2, 2};
  EXPECT_GT(ccw(o, x, y), 0.0);
  EXPECT_LT(ccw(o, y, x), 0.0);
  EXPECT_EQ(ccw(o, xy, twice), 0.0);
  EXPECT_EQ(ccw(o, o, x), 0.0);

  const Point east{1, 0}, north{0, 1}, west{-1, 0}, south{0, -1};
  EXPECT_GT(inCircle(east, north, west, o), 0.0);
  EXPECT_LT(inCircle(east, north, west, Point{2, 0}), 0.0);
  EXPECT_EQ(inCircle(east, north, west, south), 0.0);
  EXPECT_EQ(inCircle(east, north, west, east), 0.0);
  // A clockwise triple reverses the sign.
  EXPECT_LT(inCircle(west, north, east, o), 0.0);
  EXPECT_GT(inCircle(west, north, east, Point{2, 0}), 0.0);
}

// Points a ulp-grid away from the line y = x through (12, 12) and (24, 24): the
// determinant is -12 (ax - ay) exactly, so a lies left of b -> c iff ay > ax.
TEST(RobustPredTest, OrientationOnAnUlpGridNextToALine)
{
  const double ulp = 0x1p-53;
  const Point b{12, 12}, c{24, 24};
  int naiveWrong = 0;
  for (int i = 0; i < 64; ++i)
  {
    for (int j = 0; j < 64; ++j)
    {
      const Point a{0.5 + i * ulp, 0.5 + j * ulp};
      const int expected = (j > i) - (j < i);
      ASSERT_EQ(signOf(ccw(a, b, c)), expected) << i << ' ' << j;
      ASSERT_EQ(signOf(ccw(b, c, a)), expected) << i << ' ' << j;
      ASSERT_EQ(signOf(ccw(c, b, a)), -expected) << i << ' ' << j;
      naiveWrong += signOf(naiveCcw(a, b, c)) != expected;
    }
  }
  // The fixture must be beyond plain floating point, or it proves nothing.
  EXPECT_GT(naiveWrong, 0);
}

// Four points on the circle of radius 5 about an exactly representable centre,
// at scales from tiny to huge; moving the fourth point by one ulp towards the
// centre puts it inside, away from it outside.
TEST(RobustPredTest, CocircularPointsAndOneUlpOffsetsAtEveryScale)
{
  for (int exponent : {-1015, -900, -600, -300, -100, 0, 100, 300, 600, 900, 1000})
  {
    SCOPED_TRACE(exponent);
    const double cx = 0x1p20 + 1, cy = -0x1p20;
    const Point a = scaled({cx + 5, cy}, exponent);
    const Point b = scaled({cx + 3, cy + 4}, exponent);
    const Point c = scaled({cx - 4, cy + 3}, exponent);
    const Point d = scaled({cx - 3, cy - 4}, exponent);
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(inCircle(a, b, c, d), 0.0);
    EXPECT_GT(inCircle(a, b, c, {std::nextafter(d[0], inf), d[1]}), 0.0);
    EXPECT_LT(inCircle(a, b, c, {std::nextafter(d[0], -inf), d[1]}), 0.0);
    EXPECT_GT(inCircle(a, b, c, {d[0], std::nextafter(d[1], inf)}), 0.0);
    EXPECT_LT(inCircle(a, b, c, {d[0], std::nextafter(d[1], -inf)}), 0.0);
    EXPECT_LT(inCircle(c, b, a, {std::nextafter(d[0], inf), d[1]}), 0.0);
    EXPECT_EQ(inCircle(d, a, b, c), 0.0);

    // Collinear along the direction (3, 4); one ulp across the line flips the side.
    const Point p = scaled({cx, cy}, exponent);
    const Point q = scaled({cx + 3, cy + 4}, exponent);
    const Point r = scaled({cx + 6, cy + 8}, exponent);
    EXPECT_EQ(ccw(p, q, r), 0.0);
    EXPECT_GT(ccw(p, q, {r[0], std::nextafter(r[1], inf)}), 0.0);
    EXPECT_LT(ccw(p, q, {std::nextafter(r[0], inf), r[1]}), 0.0);
  }
}

// Coordinates spanning more binary orders than any common scaling can hold.
TEST(RobustPredTest, CoordinatesOfWidelyDifferentMagnitude)
{
  const double huge = 0x1p600, tiny = 0x1p-600, least = std::numeric_limits<double>::denorm_min();
  // a and b on y = x, c = (t, 0) right of it: determinant 2 t huge.
  EXPECT_GT(ccw({huge, huge}, {-huge, -huge}, {tiny, 0}), 0.0);
  EXPECT_LT(ccw({huge, huge}, {-huge, -huge}, {0, tiny}), 0.0);
  EXPECT_GT(ccw({huge, huge}, {-huge, -huge}, {least, 0}), 0.0);
  EXPECT_EQ(ccw({huge, huge}, {-huge, -huge}, {least, least}), 0.0);
  EXPECT_GT(ccw({0x1p1023, 0}, {0, 0x1p1023}, {-0x1p1023, -least}), 0.0);

  // The unit circle about the origin against points a denormal away from it.
  const Point east{1, 0}, north{0, 1}, west{-1, 0};
  EXPECT_GT(inCircle(east, north, west, {least, 0}), 0.0);
  EXPECT_GT(inCircle(east, north, west, {0, std::nextafter(-1.0, 0.0)}), 0.0);
  // A huge circle through the origin: a tiny point is inside or outside by its side.
  const Point far{huge, 0}, farTop{0, huge}, origin{0, 0};
  EXPECT_GT(inCircle(far, farTop, origin, {tiny, tiny}), 0.0);
  EXPECT_LT(inCircle(far, farTop, origin, {-tiny, tiny}), 0.0);
  EXPECT_EQ(inCircle(far, farTop, origin, {huge, huge}), 0.0);
  EXPECT_LT(inCircle(far, farTop, origin, {std::nextafter(huge, INFINITY), huge}), 0.0);
}

TEST(RobustPredTest, NonFiniteCoordinatesGiveNaN)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(ccw({0, 0}, {1, 0}, {nan, 1})));
  EXPECT_TRUE(std::isnan(ccw({inf, 0}, {1, 0}, {0, 1})));
  EXPECT_TRUE(std::isnan(inCircle({1, 0}, {0, 1}, {-1, 0}, {0, -inf})));
}

namespace
{

class RandomPoints
{
public:
  explicit RandomPoints(unsigned seed) : m_engine(seed) {}

  double uniform(double low, double high) { return std::uniform_real_distribution<>(low, high)(m_engine); }
  int integer(int low, int high) { return std::uniform_int_distribution<>(low, high)(m_engine); }

  Point inSquare() { return {uniform(-1, 1), uniform(-1, 1)}; }

  // Nudged by up to a few ulps in each coordinate.
  Point nudged(const Point& p)
  {
    Point q = p;
    for (double& v : q)
      for (int steps = integer(-3, 3); steps != 0; steps -= (steps > 0) - (steps < 0))
        v = std::nextafter(v, steps > 0 ? INFINITY : -INFINITY);
    return q;
  }

  // A significand in [1, 2) with a random sign, scaled by 2^exponent in [low, high].
  double withExponent(int low, int high)
  {
    const double v = std::ldexp(uniform(1, 2), integer(low, high));
    return integer(0, 1) ? v : -v;
  }

private:
  std::mt19937_64 m_engine;
};

} // namespace

TEST(RobustPredTest, RandomPointsMatchTheExactReference)
{
  RandomPoints random(1);
  for (int i = 0; i < 2000; ++i)
  {
    const Point a = random.inSquare(), b = random.inSquare(), c = random.inSquare(), d = random.inSquare();
    ASSERT_EQ(signOf(ccw(a, b, c)), referenceCcw(a, b, c));
    ASSERT_EQ(signOf(inCircle(a, b, c, d)), referenceInCircle(a, b, c, d));
  }
}

TEST(RobustPredTest, NearlyCollinearAndNearlyCocircularPointsMatchTheExactReference)
{
  RandomPoints random(2);
  for (int i = 0; i < 2000; ++i)
  {
    const Point a = random.inSquare(), b = random.inSquare();
    const double t = random.uniform(-2, 3);
    const Point onLine{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])};
    const Point c = random.nudged(onLine);
    ASSERT_EQ(signOf(ccw(a, b, c)), referenceCcw(a, b, c)) << i;

    const Point centre = random.inSquare();
    const double radius = random.uniform(0.1, 10);
    std::array<Point, 4> p;
    for (Point& q : p)
    {
      const double angle = random.uniform(0, 6.283185307179586);
      q = random.nudged({centre[0] + radius * std::cos(angle), centre[1] + radius * std::sin(angle)});
    }
    ASSERT_EQ(signOf(inCircle(p[0], p[1], p[2], p[3])), referenceInCircle(p[0], p[1], p[2], p[3])) << i;
  }
}

// Exponents drawn from ranges that stay inside the expansions' safe range, need
// a common scaling, or span the whole double range; small integer sets add
// exact degeneracies (repeated points, shared coordinates).
TEST(RobustPredTest, RandomMagnitudesAndDegeneraciesMatchTheExactReference)
{
  struct Regime
  {
    int low, high;
  };
  RandomPoints random(3);
  for (const Regime regime :
       {Regime{-60, 60}, Regime{-1074, -800}, Regime{800, 1020}, Regime{-1074, 1020}, Regime{-300, 300}})
  {
    SCOPED_TRACE(regime.low);
    for (int i = 0; i < 400; ++i)
    {
      std::array<Point, 4> p;
      for (Point& q : p)
        for (double& v : q)
          v = random.integer(0, 4) == 0 ? 0.0 : random.withExponent(regime.low, regime.high);
      ASSERT_EQ(signOf(ccw(p[0], p[1], p[2])), referenceCcw(p[0], p[1], p[2]));
      ASSERT_EQ(signOf(inCircle(p[0], p[1], p[2], p[3])), referenceInCircle(p[0], p[1], p[2], p[3]));
    }
  }
  for (int i = 0; i < 2000; ++i)
  {
    const double unit = std::ldexp(1.0, random.integer(-1070, 1000));
    std::array<Point, 4> p;
    for (Point& q : p)
      for (double& v : q)
        v = random.integer(-2, 2) * unit;
    ASSERT_EQ(signOf(ccw(p[0], p[1], p[2])), referenceCcw(p[0], p[1], p[2]));
    ASSERT_EQ(signOf(inCircle(p[0], p[1], p[2], p[3])), referenceInCircle(p[0], p[1], p[2], p[3]));
  }
}
