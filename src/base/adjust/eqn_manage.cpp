#include "eqn_manage.h"

#include "KybEquation.h"
#include "kyb_error.h"

#include <cmath>

namespace Kyb::EQN
{

namespace
{

auto cells(StorageMatrix<double>& matrix)
{
  return [&matrix](unsigned int row, unsigned int column) -> double& { return matrix(row, column); };
}

auto cells(const StorageMatrix<double>& matrix)
{
  return [&matrix](unsigned int row, unsigned int column) { return matrix(row, column); };
}

} // namespace

Equation::Equation(unsigned int n) : size(n), matrix(n, n), rightSide(n, 0.0), pivotIndex(n, 0), rowScale(n, 0.0) {}

Equation::~Equation() = default;

Equation::Equation(const Equation&) : size(0)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed for Equation!");
}

Equation& Equation::operator=(const Equation&)
{
  KYB_PROG_ERROR("assignment operator is not allowed for Equation!");
}

void Equation::setRow(unsigned int row, const std::vector<double>& coefficients, double value)
{
  if (row >= size || coefficients.size() < size)
    KYB_PROG_ERROR("Invalid row number");
  for (unsigned int column = 0; column < size; ++column)
    matrix(row, column) = coefficients[column];
  rightSide[row] = value;
}

bool Equation::solve()
{
  if (!decomposeLU(false))
    return false;
  solveLU(rightSide);
  return true;
}

bool Equation::solveUnique()
{
  if (!decomposeLU(true))
    return false;
  solveLU(rightSide);
  return true;
}

double Equation::getXValue(unsigned int i) const
{
  if (i >= size)
    KYB_PROG_ERROR("Invalid index");
  return rightSide[i];
}

bool Equation::computeInverse(const StorageMatrix<double>& source, StorageMatrix<double>& inverse)
{
  const unsigned int n = source.getWidth();
  if (source.getHeight() != n || inverse.getWidth() != n || inverse.getHeight() != n)
    KYB_PROG_ERROR("Matrix has not the correct size!");
  Equation local(n);
  local.matrix.setMatrix(source, true);
  if (!local.decomposeLU(true))
    return false;
  std::vector<double> unit(n);
  for (unsigned int c = 0; c < n; ++c)
  {
    unit.assign(n, 0.0);
    unit[c] = 1.0;
    local.solveLU(unit);
    for (unsigned int r = 0; r < n; ++r)
      inverse(r, c) = unit[r];
  }
  return true;
}

bool Equation::decomposeLU(bool unique)
{
  return LU::decompose(cells(matrix), size, rowScale, pivotIndex, unique);
}

void Equation::solveLU(std::vector<double>& b) const
{
  LU::substitute(cells(matrix), size, pivotIndex, b);
}

EquationAdjust::EquationAdjust(unsigned int n) : Equation(n) {}

EquationAdjust::~EquationAdjust() = default;

EquationAdjust::EquationAdjust(const EquationAdjust&) : Equation(0)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed for EquationAdjust!");
}

EquationAdjust& EquationAdjust::operator=(const EquationAdjust&)
{
  KYB_PROG_ERROR("assignment operator is not allowed for EquationAdjust!");
}

void EquationAdjust::setObservation(const std::vector<double>& coefficients, double observation)
{
  setObservation(coefficients.data(), observation);
}

void EquationAdjust::setObservation(const double* coefficients, double observation)
{
  startCollecting();
  LU::addObservation(cells(matrix), rightSide, size, coefficients, observation);
}

void EquationAdjust::setObservation(const std::vector<double>& coefficients, double observation, double weight)
{
  startCollecting();
  LU::addWeightedObservation(cells(matrix), rightSide, size, coefficients, observation, weight);
}

bool EquationAdjust::solve()
{
  if (resetPending)
    return false;
  resetPending = true;
  if (!decomposeNormalMatrix())
    return false;
  solveLU(rightSide);
  return true;
}

bool EquationAdjust::solveError(double sumOfSquares, unsigned int numObservations)
{
  if (numObservations <= size || !decomposeNormalMatrix())
    return false;
  const double variance = sumOfSquares / double(numObservations - size);
  std::vector<double> unit(size);
  for (unsigned int i = 0; i < size; ++i)
  {
    unit.assign(size, 0.0);
    unit[i] = 1.0;
    solveLU(unit);
    rightSide[i] = std::sqrt(unit[i] * variance);
  }
  return true;
}

void EquationAdjust::startCollecting()
{
  if (!resetPending)
    return;
  reset();
  resetPending = false;
}

void EquationAdjust::reset()
{
  for (unsigned int r = 0; r < size; ++r)
    for (unsigned int c = 0; c < size; ++c)
      matrix(r, c) = 0.0;
  rightSide.assign(size, 0.0);
}

bool EquationAdjust::decomposeNormalMatrix()
{
  LU::mirrorLower(cells(matrix), size);
  return decomposeLU(false);
}

} // namespace Kyb::EQN
