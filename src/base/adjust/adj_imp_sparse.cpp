#include "adj_imp_sparse.h"

#include "KybEquation.h"
#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace Kyb::ADJ
{

EquationSparseImp::EquationSparseImp(unsigned int n, unsigned int m) : EquationImp(n, m) {}

EquationSparseImp::~EquationSparseImp() = default;

void EquationSparseImp::setRow(const double* a, double l, double p)
{
  beginRow(l);
  observationValues[rowCount] = l;
  weights[rowCount] = p;
  for (unsigned int j = 0; j < size; ++j)
    if (a[j] != NO_ENTRY)
    {
      entryColumn.push_back(j);
      entryValue.push_back(a[j]);
    }
  rowStart.push_back(unsigned(entryColumn.size()));
  ++rowCount;
}

void EquationSparseImp::reset()
{
  EquationImp::reset();
  rowStart.assign(1, 0);
  entryColumn.clear();
  entryValue.clear();
}

bool EquationSparseImp::solve()
{
  beginSolve();
  if (!structureKnown || !patternMatchesRows())
    calculateNeighbours();
  calculateNMatrix();
  writeRequestedDumps();
  if (!computeCholesky())
    return false;
  solveVector();
  solved = true;
  return true;
}

bool EquationSparseImp::patternMatchesRows() const
{
  return rowStart == patternRowStart && entryColumn == patternEntryColumn;
}

void EquationSparseImp::calculateNeighbours()
{
  patternRowStart = rowStart;
  patternEntryColumn = entryColumn;
  structureKnown = true;

  // Columns below the diagonal that share a row with each column.
  std::vector<std::vector<unsigned int>> lowerColumns(size);
  std::vector<char> occurs(size, 0);
  for (std::size_t k = 0; k + 1 < rowStart.size(); ++k)
    for (unsigned int e = rowStart[k]; e < rowStart[k + 1]; ++e)
    {
      occurs[entryColumn[e]] = 1;
      for (unsigned int f = rowStart[k]; f < e; ++f)
        lowerColumns[entryColumn[f]].push_back(entryColumn[e]);
    }

  // Symbolic elimination in the natural order: the factor's column c holds
  // the column's own pattern and that of every child in the elimination
  // tree, which makes the pattern closed under elimination.
  std::vector<std::vector<unsigned int>> children(size);
  std::vector<unsigned int> marker(size, UINT32_MAX);
  for (unsigned int c = 0; c < size; ++c)
  {
    std::vector<unsigned int>& column = lowerColumns[c];
    marker[c] = c;
    std::vector<unsigned int> merged;
    for (unsigned int r : column)
      if (marker[r] != c)
      {
        marker[r] = c;
        merged.push_back(r);
      }
    for (unsigned int child : children[c])
      for (unsigned int r : lowerColumns[child])
        if (marker[r] != c)
        {
          marker[r] = c;
          merged.push_back(r);
        }
    std::sort(merged.begin(), merged.end());
    column = std::move(merged);
    if (!column.empty())
      children[column.front()].push_back(c);
  }

  // Row lists in ascending column order, each occurring unknown's diagonal last.
  std::vector<unsigned int> rowLength(size, 0);
  for (unsigned int c = 0; c < size; ++c)
    for (unsigned int r : lowerColumns[c])
      ++rowLength[r];
  triangleRowStart.assign(size + 1, 0);
  for (unsigned int i = 0; i < size; ++i)
    triangleRowStart[i + 1] = triangleRowStart[i] + rowLength[i] + (occurs[i] ? 1 : 0);
  triangleColumn.assign(triangleRowStart[size], 0);
  std::vector<unsigned int> fill(triangleRowStart.begin(), triangleRowStart.end() - 1);
  columnStart.assign(size + 1, 0);
  columnRow.clear();
  columnCell.clear();
  for (unsigned int c = 0; c < size; ++c)
  {
    if (occurs[c])
      triangleColumn[fill[c]++] = c; // rows below c are filled only later
    for (unsigned int r : lowerColumns[c])
    {
      columnRow.push_back(r);
      columnCell.push_back(fill[r]);
      triangleColumn[fill[r]++] = c;
    }
    columnStart[c + 1] = unsigned(columnRow.size());
  }
  values.assign(triangleColumn.size(), 0.0);

  pairCell.clear();
  for (std::size_t k = 0; k + 1 < rowStart.size(); ++k)
    for (unsigned int e = rowStart[k]; e < rowStart[k + 1]; ++e)
      for (unsigned int f = rowStart[k]; f <= e; ++f)
        pairCell.push_back(unsigned(cellIndex(entryColumn[e], entryColumn[f])));
}

int EquationSparseImp::cellIndex(unsigned int row, unsigned int column) const
{
  const auto begin = triangleColumn.begin() + triangleRowStart[row];
  const auto end = triangleColumn.begin() + triangleRowStart[row + 1];
  const auto found = std::lower_bound(begin, end, column);
  return found != end && *found == column ? int(found - triangleColumn.begin()) : -1;
}

void EquationSparseImp::calculateNMatrix()
{
  std::fill(values.begin(), values.end(), 0.0);
  normalVector.assign(size, 0.0);
  const unsigned int* cell = pairCell.data();
  for (std::size_t k = 0; k + 1 < rowStart.size(); ++k)
  {
    const double p = weights[k], l = observationValues[k];
    for (unsigned int e = rowStart[k]; e < rowStart[k + 1]; ++e)
    {
      const double ai = entryValue[e];
      for (unsigned int f = rowStart[k]; f <= e; ++f)
        values[*cell++] += (ai * entryValue[f]) * p;
      normalVector[entryColumn[e]] += (l * ai) * p;
    }
  }
}

// Left-looking: column c of the factor gathers the updates of the earlier
// columns k that row c names, so only products that are not zero are formed.
bool EquationSparseImp::computeCholesky()
{
  std::vector<double> update(size, 0.0);
  // Per column k, the position of its first row not yet reached.
  std::vector<unsigned int> nextInColumn(columnStart.begin(), columnStart.end() - 1);
  for (unsigned int c = 0; c < size; ++c)
  {
    const unsigned int rowBegin = triangleRowStart[c], diagonal = triangleRowStart[c + 1] - 1;
    // An unknown without observations has no diagonal: N is singular.
    if (triangleRowStart[c + 1] == rowBegin || triangleColumn[diagonal] != c)
      return false;
    double s = 0.0;
    for (unsigned int e = rowBegin; e < diagonal; ++e)
    {
      const double factor = values[e];
      s += factor * factor;
      const unsigned int k = triangleColumn[e];
      const unsigned int end = columnStart[k + 1];
      unsigned int q = ++nextInColumn[k]; // skips row c itself
      for (; q < end; ++q)
        update[columnRow[q]] += factor * values[columnCell[q]];
    }
    const double d = values[diagonal] - s;
    if (!(d > 0.0))
      return false;
    const double pivot = std::sqrt(d);
    values[diagonal] = pivot;
    for (unsigned int q = columnStart[c]; q < columnStart[c + 1]; ++q)
    {
      const unsigned int r = columnRow[q];
      values[columnCell[q]] = (values[columnCell[q]] - update[r]) / pivot;
      update[r] = 0.0;
    }
  }
  return true;
}

void EquationSparseImp::solveVector()
{
  std::vector<double> y(size);
  for (unsigned int i = 0; i < size; ++i)
  {
    const unsigned int diagonal = triangleRowStart[i + 1] - 1;
    double sum = normalVector[i];
    for (unsigned int e = triangleRowStart[i]; e < diagonal; ++e)
      sum -= y[triangleColumn[e]] * values[e];
    y[i] = sum / values[diagonal];
  }
  for (unsigned int i = size; i-- > 0;)
  {
    double sum = y[i];
    for (unsigned int q = columnStart[i + 1]; q-- > columnStart[i];)
      sum -= xValues[columnRow[q]] * values[columnCell[q]];
    xValues[i] = sum / values[triangleRowStart[i + 1] - 1];
  }
}

void EquationSparseImp::setRowErrors(const double* a, double l)
{
  beginRowErrors(l);
  double computed = 0.0;
  for (unsigned int j = 0; j < size; ++j)
    if (a[j] != NO_ENTRY)
      computed += xValues[j] * a[j];
  residuals[errorRowCount++] = computed - l;
}

bool EquationSparseImp::solveErrors()
{
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!");
  resetPending = true;
  calculateInverse();
  finishErrors();
  return true;
}

void EquationSparseImp::calculateInverse()
{
  std::vector<double> y(size), z(size);
  for (unsigned int c = 0; c < size; ++c)
  {
    // Unit right side: the forward values before c stay 0.
    std::fill(y.begin() + c, y.end(), 0.0);
    for (unsigned int i = c; i < size; ++i)
    {
      const unsigned int diagonal = triangleRowStart[i + 1] - 1;
      double sum = i == c ? 1.0 : 0.0;
      for (unsigned int e = triangleRowStart[i]; e < diagonal; ++e)
        if (triangleColumn[e] >= c)
          sum -= y[triangleColumn[e]] * values[e];
      y[i] = sum / values[diagonal];
    }
    for (unsigned int i = size; i-- > c;)
    {
      double sum = y[i];
      for (unsigned int q = columnStart[i + 1]; q-- > columnStart[i];)
        sum -= z[columnRow[q]] * values[columnCell[q]];
      z[i] = sum / values[triangleRowStart[i + 1] - 1];
    }
    qxxDiagonal[c] = z[c];
  }
}

void EquationSparseImp::writeNMatrix()
{
  writeTextDump([this](std::ostream& out, unsigned int i) {
    unsigned int e = triangleRowStart[i];
    for (unsigned int j = 0; j <= i; ++j)
    {
      if (e < triangleRowStart[i + 1] && triangleColumn[e] == j)
        out << values[e++] << ' ';
      else
        out << "* ";
    }
  });
}

void EquationSparseImp::writeNMatrixGraph()
{
  writePictureDump([this](unsigned int i, unsigned int j) { return cellIndex(i, j) >= 0; });
}

} // namespace Kyb::ADJ
