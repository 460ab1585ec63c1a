#pragma once

// Large sparse square system A·x = b, solved iteratively by BiCGSTAB with
// restarts; the matrix products run on one pool thread per processor.

#include "adjust_global.h"

#include "kyb_error.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Kyb::EQN
{

class KYBADJUST_EXPORT BigSparseEquation
{
public:
  using Entry = std::pair<unsigned int, double>;
  using Rows = std::vector<std::vector<Entry>>;

  explicit BigSparseEquation(unsigned int n);
  ~BigSparseEquation();

  // Replaces row `row` by the (column, value) pairs of the range; entries
  // with the same column add up.
  template <class Iterator>
  void setRow(unsigned int row, Iterator first, Iterator last)
  {
    if (row >= size)
      ::Kyb::progError("Kyb::EQN::BigSparseEquation::setRow", "KybBigSparseEquation", __LINE__, "Invalid row number");
    std::vector<Entry>& entries = matrixRows[row];
    entries.clear();
    for (; first != last; ++first)
    {
      const Entry entry(first->first, first->second);
      if (entry.first >= size)
        ::Kyb::progError("Kyb::EQN::BigSparseEquation::setRow", "KybBigSparseEquation", __LINE__,
                         "Invalid column number");
      entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
  }

  void setRightSideElem(unsigned int row, double value);

  // x holds the initial guess in its first n values and receives the
  // solution; true when the residual norm reached `tolerance`. On failure x
  // holds the best iterate found, never an unusable one.
  bool solve(std::vector<double>* x, double tolerance, unsigned int maxIterations) const;
  // Deterministic estimate of max‖A·v‖ / min‖A·v‖ over sampled unit vectors.
  double condition() const;

private:
  BigSparseEquation(const BigSparseEquation&);
  BigSparseEquation& operator=(const BigSparseEquation&);

  unsigned int size;
  Rows matrixRows;
  std::vector<double> rightSide;
};

} // namespace Kyb::EQN
