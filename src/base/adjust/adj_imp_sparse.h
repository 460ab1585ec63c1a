#pragma once

#include "adj_imp_manage.h"

#include <vector>

namespace Kyb::ADJ
{

// Sparse normal equations for rows that name only some unknowns: N is
// formed over the pattern of unknowns that share rows, the fill-in of its
// Cholesky factor is found once (in the natural order of the unknowns) and
// reused by later adjustments with the same pattern.
class KYBADJUST_EXPORT EquationSparseImp : public EquationImp
{
public:
  EquationSparseImp(unsigned int size, unsigned int observations);
  ~EquationSparseImp() override;

  using EquationImp::setRow;
  using EquationImp::setRowErrors;
  void setRow(const double* coefficients, double observation, double weight) override;
  // False when N is not positive definite or an unknown occurs in no row.
  bool solve() override;
  void setRowErrors(const double* coefficients, double observation) override;
  bool solveErrors() override;

protected:
  void reset() override;
  void writeNMatrix() override;
  void writeNMatrixGraph() override;

private:
  bool patternMatchesRows() const;
  // Pattern of N with the fill-in of its factor.
  void calculateNeighbours();
  void calculateNMatrix();
  bool computeCholesky();
  void solveVector();
  void calculateInverse();
  // Index of cell (row, column <= row) in `values`, or -1 outside the pattern.
  int cellIndex(unsigned int row, unsigned int column) const;

  // The present coefficients of the rows of this adjustment, row by row.
  std::vector<unsigned int> rowStart{0};
  std::vector<unsigned int> entryColumn;
  std::vector<double> entryValue;

  // The rows' columns that the pattern was analysed for.
  std::vector<unsigned int> patternRowStart;
  std::vector<unsigned int> patternEntryColumn;

  // Lower triangle over the pattern, row by row: the columns of each row in
  // ascending order (the diagonal last) and their values, N then L.
  std::vector<unsigned int> triangleRowStart;
  std::vector<unsigned int> triangleColumn;
  std::vector<double> values;
  // Cell of each pair (entry, earlier or same entry) of every row, in the
  // order calculateNMatrix visits them.
  std::vector<unsigned int> pairCell;
  // Below-diagonal cells per column: rows in ascending order and cell index.
  std::vector<unsigned int> columnStart;
  std::vector<unsigned int> columnRow;
  std::vector<unsigned int> columnCell;
};

} // namespace Kyb::ADJ
