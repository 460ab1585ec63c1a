#include "adj_imp_cramer.h"

#include "KybEquation.h"
#include "kyb_error.h"

#include <cmath>
#include <ostream>

namespace Kyb::ADJ
{

namespace
{

// Singular when the determinant vanishes relative to the mean size of the
// terms that form it (or is exactly 0, which also covers all-zero terms).
bool isSingular(double det, const double* terms, unsigned int count)
{
  double mean = 0.0;
  for (unsigned int k = 0; k < count; ++k)
    mean += std::fabs(terms[k]);
  mean /= count;
  return det == 0.0 || std::fabs(det) < 1e-12 * mean;
}

double det3(const double m[3][3])
{
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Cofactor (row, column) of a full 4 x 4 matrix.
double cofactor4(const double a[4][4], unsigned int row, unsigned int column)
{
  double minor[3][3];
  for (unsigned int i = 0, r = 0; i < 4; ++i)
  {
    if (i == row)
      continue;
    for (unsigned int j = 0, c = 0; j < 4; ++j)
      if (j != column)
        minor[r][c++] = a[i][j];
    ++r;
  }
  return ((row + column) % 2 ? -1.0 : 1.0) * det3(minor);
}

} // namespace

EquationCramerImp::EquationCramerImp(unsigned int n, unsigned int m) : EquationImp(n, m), normalMatrix(n, n)
{
  for (unsigned int i = 0; i < n; ++i)
    for (unsigned int j = 0; j < n; ++j)
      normalMatrix(i, j) = 0.0;
}

EquationCramerImp::~EquationCramerImp() = default;

void EquationCramerImp::setRow(const double* a, double l, double p)
{
  beginRow(l);
  weights[rowCount] = p;
  for (unsigned int i = 0; i < size; ++i)
  {
    if (a[i] == NO_ENTRY)
      continue;
    for (unsigned int j = 0; j <= i; ++j)
      if (a[j] != NO_ENTRY)
        normalMatrix(i, j) += a[i] * a[j] * p;
    normalVector[i] += a[i] * l * p;
  }
  ++rowCount;
}

bool EquationCramerImp::solve()
{
  beginSolve();
  writeRequestedDumps();
  if (size < 1 || size > 4)
    KYB_PROG_ERROR("Library Error! Please contact ZUV!");
  double inverse[4][4];
  if (!invert(inverse))
    return false;
  for (unsigned int i = 0; i < size; ++i)
  {
    qxxDiagonal[i] = inverse[i][i];
    double x = 0.0;
    for (unsigned int j = 0; j < size; ++j)
      x += inverse[i][j] * normalVector[j];
    xValues[i] = x;
  }
  solved = true;
  return true;
}

bool EquationCramerImp::invert(double inverse[4][4]) const
{
  const auto a = [this](unsigned int i, unsigned int j) { return i >= j ? normalMatrix(i, j) : normalMatrix(j, i); };
  if (size == 1)
  {
    const double det = a(0, 0);
    if (isSingular(det, &det, 1))
      return false;
    inverse[0][0] = 1.0 / det;
    return true;
  }
  if (size == 2)
  {
    const double terms[2] = {a(0, 0) * a(1, 1), a(1, 0) * a(1, 0)};
    const double det = terms[0] - terms[1];
    if (isSingular(det, terms, 2))
      return false;
    inverse[0][0] = a(1, 1) / det;
    inverse[1][1] = a(0, 0) / det;
    inverse[0][1] = inverse[1][0] = -a(1, 0) / det;
    return true;
  }
  if (size == 3)
  {
    const double twice = a(1, 0) * a(2, 1) * a(2, 0);
    const double terms[6] = {
        a(0, 0) * a(1, 1) * a(2, 2), twice, twice, a(1, 1) * a(2, 0) * a(2, 0), a(0, 0) * a(2, 1) * a(2, 1),
        a(2, 2) * a(1, 0) * a(1, 0)};
    const double det = terms[0] + terms[1] + terms[2] - terms[3] - terms[4] - terms[5];
    if (isSingular(det, terms, 6))
      return false;
    inverse[0][0] = (a(1, 1) * a(2, 2) - a(2, 1) * a(2, 1)) / det;
    inverse[1][1] = (a(0, 0) * a(2, 2) - a(2, 0) * a(2, 0)) / det;
    inverse[2][2] = (a(0, 0) * a(1, 1) - a(1, 0) * a(1, 0)) / det;
    inverse[0][1] = inverse[1][0] = -(a(1, 0) * a(2, 2) - a(2, 1) * a(2, 0)) / det;
    inverse[0][2] = inverse[2][0] = (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) / det;
    inverse[1][2] = inverse[2][1] = -(a(0, 0) * a(2, 1) - a(1, 0) * a(2, 0)) / det;
    return true;
  }
  double full[4][4];
  for (unsigned int i = 0; i < 4; ++i)
    for (unsigned int j = 0; j < 4; ++j)
      full[i][j] = a(i, j);
  double terms[4];
  double det = 0.0;
  for (unsigned int j = 0; j < 4; ++j)
  {
    terms[j] = full[3][j] == 0.0 ? 0.0 : full[3][j] * cofactor4(full, 3, j);
    det += terms[j];
  }
  if (isSingular(det, terms, 4))
    return false;
  for (unsigned int i = 0; i < 4; ++i)
    for (unsigned int j = i; j < 4; ++j)
      inverse[i][j] = inverse[j][i] = cofactor4(full, i, j) / det;
  return true;
}

void EquationCramerImp::setRowErrors(const double* a, double l)
{
  beginRowErrors(l);
  errorsSolved = false;
  double computed = 0.0;
  for (unsigned int i = 0; i < size; ++i)
    if (a[i] != NO_ENTRY)
      computed += xValues[i] * a[i];
  residuals[errorRowCount++] = computed - l;
}

bool EquationCramerImp::solveErrors()
{
  finishErrors();
  return true;
}

void EquationCramerImp::reset()
{
  EquationImp::reset();
  for (unsigned int i = 0; i < size; ++i)
    for (unsigned int j = 0; j <= i; ++j)
      normalMatrix(i, j) = 0.0;
}

void EquationCramerImp::writeNMatrix()
{
  writeTextDump([this](std::ostream& out, unsigned int i) {
    for (unsigned int j = 0; j <= i; ++j)
      out << normalMatrix(i, j) << ' ';
  });
}

void EquationCramerImp::writeNMatrixGraph()
{
  writePictureDump([](unsigned int, unsigned int) { return true; });
}

} // namespace Kyb::ADJ
