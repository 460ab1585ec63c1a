#include "adj_imp_manage.h"

#include <KybEquation.h>
#include <kyb_error.h>

#include <cmath>

namespace Kyb::ADJ {

EquationImp::EquationImp(unsigned int n, unsigned int m)
  : size(n), numObservations(m), observationValues(m, 0.0), normalVector(n, 0.0), residuals(m, 0.0),
    xValues(n, 0.0), weights(m, 0.0), xVariances(n, 0.0), qxxDiagonal(n, 0.0), columnPosition(n, 0)
{
}

EquationImp::~EquationImp() = default;

EquationImp::EquationImp(const EquationImp&) : size(0), numObservations(0)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed for EquationImp!");
}

EquationImp& EquationImp::operator=(const EquationImp&)
{
  KYB_PROG_ERROR("assignment operator is not allowed for EquationImp!");
}

double EquationImp::getXValue(unsigned int i) const
{
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!");
  if (i >= size)
    KYB_PROG_ERROR("Position does not exist!");
  return xValues[i];
}

double EquationImp::getXError(unsigned int i) const
{
  if (!errorsSolved)
    KYB_PROG_ERROR("Equation is not solved!");
  if (i >= size)
    KYB_PROG_ERROR("Position does not exist!");
  return std::sqrt(xVariances[i]);
}

double EquationImp::getStdDeviation() const
{
  if (!errorsSolved)
    KYB_PROG_ERROR("Equation is not solved!");
  return std::sqrt(varianceFactor);
}

void EquationImp::reset()
{
  normalVector.assign(size, 0.0);
  qxxDiagonal.assign(size, 0.0);
  xValues.assign(size, 0.0);
  residuals.assign(numObservations, 0.0);
  weights.assign(numObservations, 0.0);
  rowCount = 0;
  errorRowCount = 0;
  solved = false;
  errorsSolved = false;
}

void EquationImp::beginRow(double observation)
{
  if (rowCount >= numObservations)
    KYB_PROG_ERROR("This row does not exist!");
  if (observation == NO_ENTRY)
    KYB_PROG_ERROR("Impossible value for elem");
  if (resetPending) {
    reset();
    resetPending = false;
  }
}

void EquationImp::beginRowErrors(double observation)
{
  if (errorRowCount >= numObservations)
    KYB_PROG_ERROR("This row does not exist!");
  if (observation == NO_ENTRY)
    KYB_PROG_ERROR("Impossible value for elem");
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!\n");
}

void EquationImp::beginSolve()
{
  resetPending = true;
  solved = false;
  rowCount = 0;
}

void EquationImp::writeRequestedDumps()
{
  if (writeNormalMatrix)
    writeNMatrix();
  if (writeNormalMatrixGraph)
    writeNMatrixGraph();
}

double EquationImp::computeVarianceFactor() const
{
  if (numObservations == size)
    return 0.0;
  double sum = 0.0;
  for (unsigned int k = 0; k < numObservations; ++k)
    sum += residuals[k] * residuals[k] * weights[k];
  return sum / double(numObservations - size);
}

void EquationImp::finishErrors()
{
  varianceFactor = computeVarianceFactor();
  for (unsigned int i = 0; i < size; ++i)
    xVariances[i] = varianceFactor * qxxDiagonal[i];
  errorRowCount = 0;
  errorsSolved = true;
}

QString EquationImp::dumpFileName(const QString& name, unsigned int& counter, const char* suffix)
{
  return QStringLiteral("%2-%1.").arg(counter++).arg(name) + QLatin1String(suffix);
}

} // namespace Kyb::ADJ
