#include "adj_manage.h"

#include "adj_imp_cramer.h"
#include "adj_imp_sparse.h"

#include "kyb_error.h"
#include "kyb_translator.h"

namespace Kyb::ADJ
{

namespace
{

// Closed forms pay off for the few unknowns of small fits; above that the
// sparse normal equations of bundle-like systems win.
constexpr unsigned int MAX_DENSE_UNKNOWNS = 4;

EquationImp* createImplementation(unsigned int size, unsigned int observations)
{
  if (size == 0)
    KYB_PROG_ERROR("An equation needs at least one unknown!");
  if (size > observations)
    KYB_PROG_ERROR("Sorry, but size is greater than number of observations!\n");
  if (size <= MAX_DENSE_UNKNOWNS)
    return new EquationCramerImp(size, observations);
  return new EquationSparseImp(size, observations);
}

} // namespace

Equation::Equation(unsigned int size, unsigned int observations) : imp(createImplementation(size, observations)) {}

Equation::~Equation()
{
  delete imp;
}

Equation::Equation(const Equation&) : imp(nullptr)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed for ADJEquation!");
}

Equation& Equation::operator=(const Equation&)
{
  KYB_PROG_ERROR("assignment operator is not allowed for ADJEquation!");
}

void Equation::setRow(const double* coefficients, double observation, double weight)
{
  imp->setRow(coefficients, observation, weight);
}

void Equation::setRow(const std::vector<double>& coefficients, double observation, double weight)
{
  imp->setRow(coefficients, observation, weight);
}

void Equation::setRowErrors(const double* coefficients, double observation)
{
  imp->setRowErrors(coefficients, observation);
}

void Equation::setRowErrors(const std::vector<double>& coefficients, double observation)
{
  imp->setRowErrors(coefficients, observation);
}

bool Equation::solve()
{
  return imp->solve();
}

bool Equation::solveErrors()
{
  return imp->solveErrors();
}

double Equation::getXValue(unsigned int i) const
{
  return imp->getXValue(i);
}

double Equation::getXError(unsigned int i) const
{
  return imp->getXError(i);
}

double Equation::getStdDeviation() const
{
  return imp->getStdDeviation();
}

void Equation::setWriteNormalMatrixFlag(bool write)
{
  imp->setWriteNormalMatrixFlag(write);
}

void Equation::setNormalMatrixName(const QString& name)
{
  imp->setNormalMatrixName(name);
}

void Equation::setWriteNormalMatrixGraphFlag(bool write)
{
  imp->setWriteNormalMatrixGraphFlag(write);
}

void Equation::setNormalMatrixGraphName(const QString& name)
{
  imp->setNormalMatrixGraphName(name);
}

void InitLibrary()
{
  installTranslator("KybAdjust");
}

} // namespace Kyb::ADJ
