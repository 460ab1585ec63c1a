#pragma once

#include "adjust_global.h"

#include "KybEquation.h" // ADJ::NO_ENTRY

#include <vector>

class QString;

namespace Kyb::ADJ
{

class EquationImp;

// Weighted least-squares adjustment of n unknowns from m observation rows.
// After a solve, the next row starts a new system of the same size, so an
// iterated adjustment simply enters its linearised rows again.
class KYBADJUST_EXPORT Equation
{
public:
  Equation(unsigned int size, unsigned int observations);
  ~Equation();

  // Coefficients equal to NO_ENTRY mark unknowns absent from the row.
  void setRow(const double* coefficients, double observation, double weight);
  void setRow(const std::vector<double>& coefficients, double observation, double weight);
  // Residuals v = a·x − l of the rows of the last solve, in the same order.
  void setRowErrors(const double* coefficients, double observation);
  void setRowErrors(const std::vector<double>& coefficients, double observation);
  // False on a singular system.
  bool solve();
  bool solveErrors();

  double getXValue(unsigned int i) const;
  double getXError(unsigned int i) const;
  double getStdDeviation() const;

  // Diagnostic dumps into the current directory at each solve.
  void setWriteNormalMatrixFlag(bool write);
  void setNormalMatrixName(const QString& name);
  void setWriteNormalMatrixGraphFlag(bool write);
  void setNormalMatrixGraphName(const QString& name);

private:
  Equation(const Equation&);
  Equation& operator=(const Equation&);

  EquationImp* imp;
};

KYBADJUST_EXPORT void InitLibrary();

} // namespace Kyb::ADJ
