#pragma once

// Derivative-free minimisation of a cost function by the downhill simplex
// method (reflection, expansion, contraction, shrink).

#include "adjust_global.h"

#include "kyb_error.h"

#include <vector>

namespace Kyb::Downhill
{

// A point of the parameter space.
class Argument
{
public:
  explicit Argument(unsigned int n = 0) : values(n, 0.0) {}

  unsigned int size() const { return unsigned(values.size()); }
  double& operator[](unsigned int i) { return values[i]; }
  double operator[](unsigned int i) const { return values[i]; }

  void setZero() { values.assign(values.size(), 0.0); }

  Argument& operator+=(const Argument& other)
  {
    if (other.size() != size())
      ::Kyb::progError("Kyb::Downhill::Argument::operator +=", "KybDownhill", __LINE__, "dimensions differ");
    for (unsigned int i = 0; i < size(); ++i)
      values[i] += other.values[i];
    return *this;
  }

  Argument operator+(const Argument& other) const
  {
    if (other.size() != size())
      ::Kyb::progError("Kyb::Downhill::Argument::operator +", "KybDownhill", __LINE__, "dimensions differ");
    Argument sum(*this);
    for (unsigned int i = 0; i < size(); ++i)
      sum.values[i] += other.values[i];
    return sum;
  }

  Argument operator-(const Argument& other) const
  {
    if (other.size() != size())
      ::Kyb::progError("Kyb::Downhill::Argument::operator -", "KybDownhill", __LINE__, "dimensions differ");
    Argument difference(*this);
    for (unsigned int i = 0; i < size(); ++i)
      difference.values[i] -= other.values[i];
    return difference;
  }

  Argument operator*(double factor) const
  {
    Argument product(*this);
    for (double& value : product.values)
      value *= factor;
    return product;
  }

private:
  std::vector<double> values;
};

// Cost function to minimise; calls must be safe to make concurrently when
// one functor is shared between threads.
class KYBADJUST_EXPORT Functor
{
public:
  Functor() = default;
  Functor(const Functor&) = default;
  Functor& operator=(const Functor&) = default;
  virtual ~Functor();

  virtual unsigned int getDimension() const = 0;
  virtual double operator()(const Argument& x) const = 0;
};

class KYBADJUST_EXPORT Simplex
{
public:
  // Starts from `argument` and a simplex of edge `lambda` along each axis;
  // returns the best vertex in `argument`, its cost in `minimum`, and true
  // when the fractional spread of the costs fell below `ftol` before
  // `maxEvaluations` evaluations (the start simplex not counted).
  static bool amoeba(const Functor& functor, Argument* argument, double lambda, double ftol,
                     unsigned int maxEvaluations, unsigned int* evaluations, double* minimum);

private:
  // Trial point on the line through the worst vertex and the centroid of
  // the others; replaces the worst vertex when better.
  static double amotry(const Functor& functor, std::vector<Argument>* p, std::vector<double>* y, Argument* psum,
                       unsigned int ihi, double factor);
};

} // namespace Kyb::Downhill
