#pragma once

// Least-squares solver for a small fixed number of unknowns, plus the LU
// steps and the observation accumulation it shares with the dynamically
// sized solvers of libKybAdjust.

#include "kyb_error.h"

#include <cmath>
#include <limits>
#include <string>

namespace Kyb::ADJ
{

// Marks a coefficient that is absent from an observation row.
inline constexpr double NO_ENTRY = std::numeric_limits<double>::max();

} // namespace Kyb::ADJ

namespace Kyb::EQN::LU
{

// Pivots below this magnitude count as vanishing.
inline constexpr double TINY = 1e-12;

// Crout decomposition with implicit row scaling, in place. `at(i, j)` yields a
// reference to matrix cell (row i, column j). A zero row fails; a vanishing
// pivot fails when `unique` is set and is replaced by +TINY otherwise, so that
// callers of the plain solve get huge values instead of a failure.
template <class At, class Scale, class Pivot>
bool decompose(At&& at, unsigned n, Scale& rowScale, Pivot& pivotIndex, bool unique)
{
  for (unsigned i = 0; i < n; ++i)
  {
    double big = 0.0;
    for (unsigned j = 0; j < n; ++j)
      big = std::max(big, std::fabs(at(i, j)));
    if (big == 0.0)
      return false;
    rowScale[i] = 1.0 / big;
  }
  for (unsigned j = 0; j < n; ++j)
  {
    for (unsigned i = 0; i < j; ++i)
    {
      double sum = at(i, j);
      for (unsigned k = 0; k < i; ++k)
        sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
    }
    double best = 0.0;
    unsigned imax = j;
    for (unsigned i = j; i < n; ++i)
    {
      double sum = at(i, j);
      for (unsigned k = 0; k < j; ++k)
        sum -= at(i, k) * at(k, j);
      at(i, j) = sum;
      const double weight = rowScale[i] * std::fabs(sum);
      if (weight >= best)
      { // ties go to the later row
        best = weight;
        imax = i;
      }
    }
    if (imax != j)
    {
      for (unsigned k = 0; k < n; ++k)
        std::swap(at(imax, k), at(j, k));
      rowScale[imax] = rowScale[j];
    }
    pivotIndex[j] = imax;
    if (std::fabs(at(j, j)) < TINY)
    {
      if (unique)
        return false;
      at(j, j) = TINY;
    }
    if (j + 1 < n)
    {
      const double inverse = 1.0 / at(j, j);
      for (unsigned i = j + 1; i < n; ++i)
        at(i, j) *= inverse;
    }
  }
  return true;
}

// Forward and back substitution on the factors of `decompose`; b is replaced
// by the solution. Leading values below TINY never enter the forward sums.
template <class At, class Pivot, class Vector>
void substitute(At&& at, unsigned n, const Pivot& pivotIndex, Vector& b)
{
  bool started = false;
  unsigned first = 0;
  for (unsigned i = 0; i < n; ++i)
  {
    const unsigned q = pivotIndex[i];
    double sum = b[q];
    b[q] = b[i];
    if (started)
    {
      for (unsigned k = first; k < i; ++k)
        sum -= at(i, k) * b[k];
    }
    else if (std::fabs(sum) >= TINY)
    {
      started = true;
      first = i;
    }
    b[i] = sum;
  }
  for (unsigned i = n; i-- > 0;)
  {
    double sum = b[i];
    for (unsigned k = i + 1; k < n; ++k)
      sum -= at(i, k) * b[k];
    b[i] = sum / at(i, i);
  }
}

// Adds one weighted observation to the normal equations; coefficients equal
// to ADJ::NO_ENTRY are absent. Only the lower triangle (j <= i) is written;
// mirrorLower() completes the matrix before a decomposition.
template <class At, class Coefficients, class Vector>
void addWeightedObservation(At&& at, Vector& rightSide, unsigned n, const Coefficients& a, double l, double weight)
{
  const double weightedL = l * weight;
  for (unsigned i = 0; i < n; ++i)
  {
    const double ai = a[i];
    if (ai == ADJ::NO_ENTRY)
      continue;
    for (unsigned j = 0; j <= i; ++j)
      if (a[j] != ADJ::NO_ENTRY)
        at(i, j) += ai * a[j] * weight;
    rightSide[i] += ai * weightedL;
  }
}

// Adds one observation of weight 1, all coefficients present (lower triangle).
template <class At, class Coefficients, class Vector>
void addObservation(At&& at, Vector& rightSide, unsigned n, const Coefficients& a, double l)
{
  for (unsigned i = 0; i < n; ++i)
  {
    const double ai = a[i];
    for (unsigned j = 0; j <= i; ++j)
      at(i, j) += ai * a[j];
    rightSide[i] += ai * l;
  }
}

// Copies the lower triangle into the upper one. The products a_i·a_j are
// commutative, so this gives the very values a full accumulation would.
template <class At>
void mirrorLower(At&& at, unsigned n)
{
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = i + 1; j < n; ++j)
      at(i, j) = at(j, i);
}

} // namespace Kyb::EQN::LU

namespace Kyb::EQN
{

// Fixed-size least squares through normal equations, all storage inside the
// object: callers put one on the stack per fit.
template <unsigned N>
class EquationAdjustTemplate
{
  static_assert(N > 0, "an equation needs at least one unknown");

public:
  // Square N x N matrix of doubles, row by row.
  class Matrix
  {
  public:
    double& operator()(unsigned row, unsigned column) { return cells[row * N + column]; }
    double operator()(unsigned row, unsigned column) const { return cells[row * N + column]; }
    void clear()
    {
      for (double& cell : cells)
        cell = 0.0;
    }

  private:
    double cells[N * N] = {};
  };

  EquationAdjustTemplate() = default;
  virtual ~EquationAdjustTemplate() = default;

  void setObservation(const double* row, double l)
  {
    startCollecting();
    LU::addObservation(cell(), rightSide, N, row, l);
  }

  void setObservation(const double* row, double l, double weight)
  {
    startCollecting();
    LU::addWeightedObservation(cell(), rightSide, N, row, l, weight);
  }

  // False when nothing was observed since the last solve or a row of the
  // normal matrix is zero.
  bool solve()
  {
    if (resetPending)
      return false;
    resetPending = true;
    LU::mirrorLower(cell(), N);
    if (!decomposeLU(false))
      return false;
    solveLU(rightSide);
    return true;
  }

  double getXValue(unsigned index) const
  {
    if (index >= N)
    {
      const std::string function = "Kyb::EQN::EquationAdjustTemplate<" + std::to_string(N) + ">::getXValue";
      ::Kyb::progError(function.c_str(), "KybEquation", __LINE__, "Invalid index");
    }
    return rightSide[index];
  }

private:
  auto cell()
  {
    return [this](unsigned row, unsigned column) -> double& { return normal(row, column); };
  }

  void startCollecting()
  {
    if (resetPending)
    {
      reset();
      resetPending = false;
    }
  }

  void reset()
  {
    normal.clear();
    for (double& value : rightSide)
      value = 0.0;
  }

  bool decomposeLU(bool unique) { return LU::decompose(cell(), N, rowScale, pivotIndex, unique); }
  void solveLU(double (&b)[N]) { LU::substitute(cell(), N, pivotIndex, b); }

  bool resetPending = true;
  Matrix normal;
  double rightSide[N] = {};
  unsigned pivotIndex[N] = {};
  double rowScale[N] = {};
};

} // namespace Kyb::EQN
