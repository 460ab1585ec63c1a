#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

// Error-free transformations of doubles and exact arithmetic on expansions: a
// value held as a sum of nonoverlapping doubles of increasing magnitude. Exact
// while nothing overflows and no nonzero result falls below the normal range;
// callers keep their inputs in a range that guarantees both. Needs
// round-to-nearest-even and no FMA contraction (built with -ffp-contract=off).

namespace RobustPred
{

// x + y == a + b exactly, with x = fl(a + b).
inline void twoSum(double a, double b, double& x, double& y)
{
  x = a + b;
  const double bPart = x - a;
  const double aPart = x - bPart;
  y = (a - aPart) + (b - bPart);
}

// twoSum for |a| >= |b| (or a == 0).
inline void fastTwoSum(double a, double b, double& x, double& y)
{
  x = a + b;
  y = b - (x - a);
}

// The rounding error of x = fl(a - b): a - b == x + result exactly.
inline double twoDiffTail(double a, double b, double x)
{
  const double bPart = a - x;
  const double aPart = x + bPart;
  return (a - aPart) + (bPart - b);
}

// a == high + low, each half fitting 26 bits, so products of halves are exact.
inline void split(double a, double& high, double& low)
{
  const double c = (0x1p27 + 1.0) * a;
  high = c - (c - a);
  low = a - high;
}

// x + y == a * b exactly, with x = fl(a * b); b given already split.
inline void twoProduct(double a, double b, double bHigh, double bLow, double& x, double& y)
{
  x = a * b;
  double aHigh, aLow;
  split(a, aHigh, aLow);
  const double error1 = x - aHigh * bHigh;
  const double error2 = error1 - aLow * bHigh;
  const double error3 = error2 - aHigh * bLow;
  y = aLow * bLow - error3;
}

namespace ExpansionDetail
{
// h = e + sign * f; returns the length of h (at most eLength + fLength, at least 1).
std::size_t sum(const double* e, std::size_t eLength, const double* f, std::size_t fLength, double sign, double* h);
// h = e * b; returns the length of h (at most 2 * eLength, at least 1).
std::size_t scale(const double* e, std::size_t eLength, double b, double* h);
} // namespace ExpansionDetail

// An exact value of at most N components; zero is the single component 0. The
// capacity follows from the operations, so an expression's type bounds its length.
template <std::size_t N>
struct Expansion
{
  std::array<double, N> term; // nonoverlapping, increasing magnitude, no zeros
  std::size_t length = 0;

  // The largest component carries the sign of the exact value.
  double mostSignificant() const { return term[length - 1]; }

  // The value within a relative error of 2^-52, with the exact sign: the largest
  // component after compression (renormalising from the top, then from the bottom).
  double approximate() const
  {
    std::array<double, N> compressed;
    std::size_t bottom = length - 1;
    double running = term[length - 1];
    for (std::size_t i = length - 1; i-- > 0;)
    {
      double total, error;
      fastTwoSum(running, term[i], total, error);
      if (error != 0.0)
      {
        compressed[bottom--] = total;
        running = error;
      }
      else
      {
        running = total;
      }
    }
    compressed[bottom] = running;
    for (std::size_t i = bottom + 1; i < length; ++i)
    {
      double total, error;
      fastTwoSum(compressed[i], running, total, error);
      running = total;
    }
    return running;
  }
};

inline Expansion<1> expansionOf(double value)
{
  Expansion<1> e;
  e.term[0] = value;
  e.length = 1;
  return e;
}

// The exact a - b.
inline Expansion<2> exactDifference(double a, double b)
{
  Expansion<2> e;
  const double head = a - b;
  const double tail = twoDiffTail(a, b, head);
  e.length = 0;
  if (tail != 0.0)
    e.term[e.length++] = tail;
  e.term[e.length++] = head;
  return e;
}

template <std::size_t N, std::size_t M>
Expansion<N + M> operator+(const Expansion<N>& e, const Expansion<M>& f)
{
  Expansion<N + M> h;
  h.length = ExpansionDetail::sum(e.term.data(), e.length, f.term.data(), f.length, 1.0, h.term.data());
  return h;
}

template <std::size_t N, std::size_t M>
Expansion<N + M> operator-(const Expansion<N>& e, const Expansion<M>& f)
{
  Expansion<N + M> h;
  h.length = ExpansionDetail::sum(e.term.data(), e.length, f.term.data(), f.length, -1.0, h.term.data());
  return h;
}

// Sum of e scaled by each component of f.
template <std::size_t N, std::size_t M>
Expansion<2 * N * M> operator*(const Expansion<N>& e, const Expansion<M>& f)
{
  Expansion<2 * N * M> h;
  h.length = ExpansionDetail::scale(e.term.data(), e.length, f.term[0], h.term.data());
  std::array<double, 2 * N> part;
  std::array<double, 2 * N * M> merged;
  for (std::size_t i = 1; i < f.length; ++i)
  {
    const std::size_t partLength = ExpansionDetail::scale(e.term.data(), e.length, f.term[i], part.data());
    const std::size_t mergedLength =
        ExpansionDetail::sum(h.term.data(), h.length, part.data(), partLength, 1.0, merged.data());
    std::copy_n(merged.begin(), mergedLength, h.term.begin());
    h.length = mergedLength;
  }
  return h;
}

} // namespace RobustPred
