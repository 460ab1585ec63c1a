#pragma once

#include "adj_imp_manage.h"

#include "KybStorageMatrix.h"

namespace Kyb::ADJ
{

// Dense normal equations of one to four unknowns, solved in closed form by
// determinant and adjugate, which also give the diagonal of N⁻¹.
class KYBADJUST_EXPORT EquationCramerImp : public EquationImp
{
public:
  EquationCramerImp(unsigned int size, unsigned int observations);
  ~EquationCramerImp() override;

  using EquationImp::setRow;
  using EquationImp::setRowErrors;
  void setRow(const double* coefficients, double observation, double weight) override;
  bool solve() override;
  void setRowErrors(const double* coefficients, double observation) override;
  bool solveErrors() override;

protected:
  void reset() override;
  void writeNMatrix() override;
  void writeNMatrixGraph() override;

private:
  // Fills the symmetric inverse; false when N is singular.
  bool invert(double inverse[4][4]) const;

  // Lower triangle of N; the cells above the diagonal stay 0.
  StorageMatrix<double> normalMatrix;
};

} // namespace Kyb::ADJ
