#include "adj_imp_manage.h"

#include "KybEquation.h"
#include "kyb_error.h"

#include <cmath>
#include <fstream>
#include <iomanip>
#include <locale>

namespace Kyb::ADJ
{

EquationImp::EquationImp(unsigned int n, unsigned int m)
    : size(n),
      numObservations(m),
      observationValues(m, 0.0),
      normalVector(n, 0.0),
      residuals(m, 0.0),
      xValues(n, 0.0),
      weights(m, 0.0),
      xVariances(n, 0.0),
      qxxDiagonal(n, 0.0),
      columnPosition(n, 0)
{}

EquationImp::~EquationImp() = default;

EquationImp::EquationImp(const EquationImp&) : size(0), numObservations(0)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed for EquationImp!");
}

EquationImp& EquationImp::operator=(const EquationImp&)
{
  KYB_PROG_ERROR("assignment operator is not allowed for EquationImp!");
}

void EquationImp::setRow(const std::vector<double>& coefficients, double observation, double weight)
{
  if (coefficients.size() < size)
    KYB_PROG_ERROR("Too few coefficients");
  setRow(coefficients.data(), observation, weight);
}

void EquationImp::setRowErrors(const std::vector<double>& coefficients, double observation)
{
  if (coefficients.size() < size)
    KYB_PROG_ERROR("Too few coefficients");
  setRowErrors(coefficients.data(), observation);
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
  if (resetPending)
  {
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

namespace
{

// "%2-%1.<suffix>" in the current directory; the counter is then incremented.
std::ofstream openDump(const QString& name, unsigned int& counter, const char* suffix)
{
  const QString fileName = QStringLiteral("%2-%1.").arg(counter++).arg(name) + QLatin1String(suffix);
  std::ofstream out(fileName.toLocal8Bit().constData(), std::ios::binary | std::ios::trunc);
  out.imbue(std::locale::classic());
  return out;
}

} // namespace

void EquationImp::writeTextDump(const std::function<void(std::ostream&, unsigned int)>& writeRow)
{
  std::ofstream out = openDump(normalMatrixName, normalMatrixDumpCount, "txt");
  out << "N-Matrix :\n" << std::fixed << std::setprecision(12);
  for (unsigned int i = 0; i < size; ++i)
  {
    writeRow(out, i);
    out << '\n';
  }
  out << "n-Vektor :\n";
  for (unsigned int i = 0; i < size; ++i)
    out << normalVector[i] << '\n';
  out << '\n';
}

void EquationImp::writePictureDump(const std::function<bool(unsigned int, unsigned int)>& occupied)
{
  std::ofstream out = openDump(normalMatrixGraphName, normalMatrixGraphDumpCount, "pgm");
  out << "P5\n" << size << ' ' << size << "\n255\n";
  std::vector<char> line(size);
  for (unsigned int i = 0; i < size; ++i)
  {
    for (unsigned int j = 0; j < size; ++j)
      line[j] = char(j <= i && occupied(i, j) ? 173 : 0);
    out.write(line.data(), std::streamsize(size));
  }
}

} // namespace Kyb::ADJ
