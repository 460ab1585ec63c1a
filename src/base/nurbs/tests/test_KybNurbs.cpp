#include "KybNurbs.h"

#include "KybStorageMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace Kyb::NurbsNS;
using Knots = std::vector<double>;

// The Cox-de Boor recursion as defined, on half-open spans.
double coxDeBoor(const Knots& U, unsigned int i, unsigned int p, double u)
{
  if (p == 0)
    return U[i] <= u && u < U[i + 1] ? 1.0 : 0.0;
  double value = 0.0;
  if (U[i + p] > U[i])
    value += (u - U[i]) / (U[i + p] - U[i]) * coxDeBoor(U, i, p - 1, u);
  if (U[i + p + 1] > U[i + 1])
    value += (U[i + p + 1] - u) / (U[i + p + 1] - U[i + 1]) * coxDeBoor(U, i + 1, p - 1, u);
  return value;
}

const Knots QUADRATIC{0, 0, 0, 0.5, 1, 1, 1};
const Knots CUBIC{0, 0, 0, 0, 0.2, 0.5, 0.5, 0.7, 1, 1, 1, 1};

TEST(NurbsBasisTest, FindSpanLocatesTheHalfOpenSpan)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct
  {
    Knots knots;
    unsigned int p;
    double u;
    unsigned int span;
  } cases[] = {
      {QUADRATIC, 2, 0.0, 2}, {QUADRATIC, 2, 0.25, 2}, {QUADRATIC, 2, 0.5, 3}, {QUADRATIC, 2, 1.0, 3},
      {QUADRATIC, 2, 1.5, 3}, {QUADRATIC, 2, -0.5, 2},                      // below the domain
      {QUADRATIC, 2, nan, 2}, {CUBIC, 3, 0.5, 6},      {CUBIC, 3, 0.49, 4}, // double knot: its last copy
      {CUBIC, 3, 0.7, 7},     {CUBIC, 3, 0.99, 7},     {CUBIC, 3, 0.1, 3},     {Knots{0, 0, 1, 1}, 1, 0.3, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(findSpan(c.u, c.knots, c.p), c.span) << "u = " << c.u;
}

TEST(NurbsBasisTest, FindSpanEndsOnUnsortedKnots)
{
  const Knots unsorted{0, 0, 0, 0.9, 0.1, 0.5, 1, 1, 1};
  for (double u : {0.0, 0.05, 0.3, 0.7, 0.95})
  {
    const unsigned int span = findSpan(u, unsorted, 2);
    EXPECT_GE(span, 2u);
    EXPECT_LE(span, 5u);
  }
}

TEST(NurbsBasisTest, BasicFncsMatchTheRecursionAndSumToOne)
{
  for (const auto& [knots, p] : {std::pair{QUADRATIC, 2u}, std::pair{CUBIC, 3u}})
    for (double u = 0.0; u < 1.0; u += 0.03125)
    {
      const unsigned int span = findSpan(u, knots, p);
      std::vector<double> N;
      basicFncs(u, span, knots, p, N);
      ASSERT_EQ(N.size(), p + 1);
      double sum = 0.0;
      for (unsigned int j = 0; j <= p; ++j)
      {
        EXPECT_NEAR(N[j], coxDeBoor(knots, span - p + j, p, u), 1e-14) << "u = " << u << " j = " << j;
        EXPECT_NEAR(basicFnc(u, knots, p, span - p + j), N[j], 1e-14);
        sum += N[j];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14);
    }
}

TEST(NurbsBasisTest, BasicFncsInterpolateTheEndsOfAClampedVector)
{
  std::vector<double> N;
  basicFncs(1.0, findSpan(1.0, CUBIC, 3), CUBIC, 3, N);
  EXPECT_EQ(N, (std::vector<double>{0, 0, 0, 1}));
  basicFncs(0.0, findSpan(0.0, CUBIC, 3), CUBIC, 3, N);
  EXPECT_EQ(N, (std::vector<double>{1, 0, 0, 0}));
}

TEST(NurbsBasisTest, DerivativesMatchFiniteDifferencesOfTheRecursion)
{
  const unsigned int p = 3;
  const double h = 1e-5;
  for (double u : {0.1, 0.3, 0.6, 0.85})
  {
    const unsigned int span = findSpan(u, CUBIC, p);
    Kyb::StorageMatrix<double> ders(1, 1);
    dersBasicFncs(u, span, CUBIC, p, 2, ders);
    ASSERT_EQ(ders.getHeight(), 3u);
    ASSERT_EQ(ders.getWidth(), p + 1);
    std::vector<double> N;
    basicFncs(u, span, CUBIC, p, N);
    for (unsigned int j = 0; j <= p; ++j)
    {
      const unsigned int i = span - p + j;
      const double plus = coxDeBoor(CUBIC, i, p, u + h), minus = coxDeBoor(CUBIC, i, p, u - h);
      const double centre = coxDeBoor(CUBIC, i, p, u);
      EXPECT_DOUBLE_EQ(ders[0][j], N[j]);
      EXPECT_NEAR(ders[1][j], (plus - minus) / (2 * h), 1e-6) << "u = " << u << " j = " << j;
      EXPECT_NEAR(ders[2][j], (plus - 2 * centre + minus) / (h * h), 1e-3) << "u = " << u << " j = " << j;
    }
  }
}

TEST(NurbsBasisTest, DerivativesOfLinearAndHigherOrders)
{
  const Knots linear{0, 0, 0.25, 1, 1};
  Kyb::StorageMatrix<double> ders;
  dersBasicFncs(0.5, findSpan(0.5, linear, 1), linear, 1, 1, ders);
  EXPECT_DOUBLE_EQ(ders[1][0], -1.0 / 0.75);
  EXPECT_DOUBLE_EQ(ders[1][1], 1.0 / 0.75);

  // Orders above the degree are zero rows; stale contents are overwritten.
  Kyb::StorageMatrix<double> stale(3, 5);
  std::fill(stale.begin(), stale.end(), 7.0);
  dersBasicFncs(0.3, findSpan(0.3, QUADRATIC, 2), QUADRATIC, 2, 4, stale);
  for (unsigned int k = 3; k <= 4; ++k)
    for (unsigned int j = 0; j < 3; ++j)
      EXPECT_EQ(stale[k][j], 0.0);
  // Derivatives of a partition of unity sum to zero.
  EXPECT_NEAR(stale[2][0] + stale[2][1] + stale[2][2], 0.0, 1e-12);
}

TEST(NurbsBasisTest, BasicFncAtTheEndsAndOutsideItsSupport)
{
  EXPECT_EQ(basicFnc(5e-15, QUADRATIC, 2, 0), 1.0);
  EXPECT_EQ(basicFnc(1.0, QUADRATIC, 2, 3), 1.0);  // i = n at the last knot
  EXPECT_EQ(basicFnc(0.25, QUADRATIC, 2, 3), 0.0); // below U[3]
  EXPECT_EQ(basicFnc(0.5, QUADRATIC, 2, 0), 0.0);  // at U[i + p + 1]
  EXPECT_NEAR(basicFnc(0.25, QUADRATIC, 2, 1), coxDeBoor(QUADRATIC, 1, 2, 0.25), 1e-15);
}

TEST(NurbsBasisTest, InsertValueIntoIndexKeepsAscendingOrder)
{
  std::vector<unsigned int> index;
  const std::vector<double> values{3, 1, 2, 1};
  insertValueIntoIndex(index, values, 0);
  EXPECT_EQ(index, (std::vector<unsigned int>{0}));
  insertValueIntoIndex(index, values, 1);
  insertValueIntoIndex(index, values, 2);
  EXPECT_EQ(index, (std::vector<unsigned int>{1, 2, 0}));
  insertValueIntoIndex(index, values, 3); // equal to values[1]: goes first
  EXPECT_EQ(index, (std::vector<unsigned int>{3, 1, 2, 0}));
}

} // namespace
