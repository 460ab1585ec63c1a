#pragma once

#include "adjust_global.h"

#include "KybStorageMatrix.h"

#include <vector>

namespace Kyb::EQN
{

// Square system A·x = b solved by LU decomposition with implicit partial
// pivoting; derived classes fill `matrix` and `rightSide` themselves.
class KYBADJUST_EXPORT Equation
{
public:
  explicit Equation(unsigned int n);
  virtual ~Equation();

  // Copies the first n coefficients into row `row`.
  void setRow(unsigned int row, const std::vector<double>& coefficients, double value);
  // A vanishing pivot is replaced by 1e-12: only a zero row fails.
  bool solve();
  // Fails on a vanishing pivot.
  bool solveUnique();
  double getXValue(unsigned int i) const;

  // `inverse` must be square with the size of `matrix`; unchanged on failure.
  static bool computeInverse(const StorageMatrix<double>& matrix, StorageMatrix<double>& inverse);

protected:
  bool decomposeLU(bool unique);
  // Solves for b in place after a successful decomposition.
  void solveLU(std::vector<double>& b) const;

  unsigned int size;
  StorageMatrix<double> matrix;
  std::vector<double> rightSide;
  std::vector<unsigned int> pivotIndex;
  std::vector<double> rowScale;

private:
  Equation(const Equation&);
  Equation& operator=(const Equation&);
};

// Least squares through normal equations accumulated observation by
// observation; the first observation after a solve starts a new system.
class KYBADJUST_EXPORT EquationAdjust : private Equation
{
public:
  explicit EquationAdjust(unsigned int n);
  ~EquationAdjust() override;

  void setObservation(const std::vector<double>& coefficients, double observation);
  void setObservation(const double* coefficients, double observation);
  // Coefficients equal to ADJ::NO_ENTRY are absent.
  void setObservation(const std::vector<double>& coefficients, double observation, double weight);

  bool solve();
  // Instead of solve: replaces the unknowns by their standard deviations.
  // Fails unless there are more observations than unknowns.
  bool solveError(double sumOfSquares, unsigned int numObservations);
  using Equation::getXValue;

private:
  EquationAdjust(const EquationAdjust&);
  EquationAdjust& operator=(const EquationAdjust&);

  void startCollecting();
  void reset();
  // Observations fill only the lower triangle; the upper one follows before
  // each decomposition.
  bool decomposeNormalMatrix();

  bool resetPending = true;
};

} // namespace Kyb::EQN
