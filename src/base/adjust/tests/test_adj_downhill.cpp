#include "KybDownhill.h"

#include <gtest/gtest.h>

#include <cmath>

using Kyb::Downhill::Argument;
using Kyb::Downhill::Functor;
using Kyb::Downhill::Simplex;

namespace
{

// (x0 − 1)² + (x1 + 2)² + 1: minimum 1 at (1, −2).
class Bowl : public Functor
{
public:
  unsigned int getDimension() const override { return 2; }
  double operator()(const Argument& x) const override { return (x[0] - 1) * (x[0] - 1) + (x[1] + 2) * (x[1] + 2) + 1; }
};

class Rosenbrock : public Functor
{
public:
  unsigned int getDimension() const override { return 2; }
  double operator()(const Argument& x) const override
  {
    return 100 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]) + (1 - x[0]) * (1 - x[0]);
  }
};

class Constant : public Functor
{
public:
  explicit Constant(double value, unsigned int n) : value(value), n(n) {}
  unsigned int getDimension() const override { return n; }
  double operator()(const Argument&) const override { return value; }

private:
  double value;
  unsigned int n;
};

Argument point(double x0, double x1)
{
  Argument x(2);
  x[0] = x0;
  x[1] = x1;
  return x;
}

} // namespace

TEST(DownhillTest, ConvergesToMinimum)
{
  struct Case
  {
    const Functor& functor;
    double minimum;
    double x0;
    double x1;
  };
  const Bowl bowl;
  const Rosenbrock rosenbrock;
  for (const Case& c : {Case{bowl, 1.0, 1.0, -2.0}, Case{rosenbrock, 0.0, 1.0, 1.0}})
  {
    Argument x = point(-1.2, 1.0);
    unsigned int evaluations = 0;
    double minimum = 0;
    EXPECT_TRUE(Simplex::amoeba(c.functor, &x, 1.0, 1e-14, 10000, &evaluations, &minimum));
    EXPECT_NEAR(minimum, c.minimum, 1e-9);
    EXPECT_NEAR(x[0], c.x0, 1e-4);
    EXPECT_NEAR(x[1], c.x1, 1e-4);
    EXPECT_DOUBLE_EQ(minimum, c.functor(x)); // the cost belongs to the returned point
  }
}

// Hand-traced steps of the method on the bowl from (0, 0) with lambda 1.
TEST(DownhillTest, EvaluationLimitStopsWithBestPoint)
{
  struct Case
  {
    unsigned int limit;
    double x0;
    double x1;
    double minimum;
    unsigned int evaluations;
  };
  const Bowl bowl;
  for (const Case& c : {Case{0, 1.0, 0.0, 5.0, 0}, Case{5, 1.5, -2.0, 1.25, 5}})
  {
    Argument x = point(0, 0);
    unsigned int evaluations = 99;
    double minimum = 0;
    EXPECT_FALSE(Simplex::amoeba(bowl, &x, 1.0, 1e-10, c.limit, &evaluations, &minimum));
    EXPECT_EQ(evaluations, c.evaluations);
    EXPECT_DOUBLE_EQ(x[0], c.x0);
    EXPECT_DOUBLE_EQ(x[1], c.x1);
    EXPECT_DOUBLE_EQ(minimum, c.minimum);
  }
}

// Equal costs (also all zero) converge at once to the start point, which is
// the last vertex.
TEST(DownhillTest, FlatCostReturnsStartPoint)
{
  for (double value : {0.0, 3.0})
  {
    const Constant flat(value, 2);
    Argument x = point(4, 5);
    unsigned int evaluations = 7;
    double minimum = -1;
    EXPECT_TRUE(Simplex::amoeba(flat, &x, 1.0, 1e-10, 100, &evaluations, &minimum));
    EXPECT_EQ(evaluations, 0u);
    EXPECT_EQ(x[0], 4.0);
    EXPECT_EQ(x[1], 5.0);
    EXPECT_EQ(minimum, value);
  }
}

TEST(DownhillTest, ArgumentArithmetic)
{
  Argument a = point(1, 2), b = point(0.5, -1);
  EXPECT_EQ((a + b)[1], 1.0);
  EXPECT_EQ((a - b)[0], 0.5);
  EXPECT_EQ((a * 3.0)[1], 6.0);
  a += b;
  EXPECT_EQ(a[0], 1.5);
  a.setZero();
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a[1], 0.0);
}

TEST(DownhillDeathTest, Misuse)
{
  Argument a(2), b(3);
  EXPECT_DEATH(a += b, "Internal program error: dimensions differ");
  EXPECT_DEATH(a - b, "Internal program error: dimensions differ");
  const Bowl bowl;
  unsigned int evaluations;
  double minimum;
  EXPECT_DEATH(Simplex::amoeba(bowl, &b, 1.0, 1e-8, 10, &evaluations, &minimum), "dimensions differ");
  const Constant none(1.0, 0);
  Argument empty(0);
  EXPECT_DEATH(Simplex::amoeba(none, &empty, 1.0, 1e-8, 10, &evaluations, &minimum), "at least one parameter");
}
