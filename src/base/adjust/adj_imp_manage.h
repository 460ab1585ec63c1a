#pragma once

#include "adjust_global.h"

#include <QString>

#include <functional>
#include <iosfwd>
#include <vector>

namespace Kyb::ADJ
{

// State and contract shared by the implementations of the least-squares
// adjustment: N = Σ p·a·aᵀ, normal vector Σ p·l·a, residuals v = a·x − l,
// s0² = Σ p·v² / (m − n) over all m slots, variances s0²·diag(N⁻¹).
class KYBADJUST_EXPORT EquationImp
{
public:
  EquationImp(unsigned int size, unsigned int observations);
  virtual ~EquationImp();

  // The vector forms read the first n values and pass them to the array forms.
  virtual void setRow(const std::vector<double>& coefficients, double observation, double weight);
  virtual void setRow(const double* coefficients, double observation, double weight) = 0;
  virtual bool solve() = 0;
  virtual void setRowErrors(const std::vector<double>& coefficients, double observation);
  virtual void setRowErrors(const double* coefficients, double observation) = 0;
  virtual bool solveErrors() = 0;

  double getXValue(unsigned int i) const;
  double getXError(unsigned int i) const;
  double getStdDeviation() const;

  void setWriteNormalMatrixFlag(bool write) { writeNormalMatrix = write; }
  void setNormalMatrixName(const QString& name) { normalMatrixName = name; }
  void setWriteNormalMatrixGraphFlag(bool write) { writeNormalMatrixGraph = write; }
  void setNormalMatrixGraphName(const QString& name) { normalMatrixGraphName = name; }

protected:
  // Implementations call the base first, then clear their normal matrix.
  virtual void reset();
  virtual void writeNMatrix() = 0;
  virtual void writeNMatrixGraph() = 0;

  // The common start of every setRow: row bounds, observation check, reset.
  void beginRow(double observation);
  // The common start of every setRowErrors.
  void beginRowErrors(double observation);
  // The common start of every solve.
  void beginSolve();
  // The dumps requested by the flags, of the complete normal equations.
  void writeRequestedDumps();
  // s0² over all m slots; 0 without redundancy.
  double computeVarianceFactor() const;
  // Finishes solveErrors from the diagonal of the inverse normal matrix.
  void finishErrors();
  // Text dump "%2-%1.txt": the lower triangle of N row by row (writeRow
  // writes the cells of one row) and the normal vector, 12 decimals.
  void writeTextDump(const std::function<void(std::ostream&, unsigned int row)>& writeRow);
  // Picture dump "%2-%1.pgm": grey 173 for the occupied cells of the lower
  // triangle, black elsewhere.
  void writePictureDump(const std::function<bool(unsigned int row, unsigned int column)>& occupied);

  bool resetPending = false;
  unsigned int size;
  unsigned int numObservations;
  unsigned int rowCount = 0;
  unsigned int errorRowCount = 0;
  bool solved = false;
  bool structureKnown = false;
  bool errorsSolved = false;
  double varianceFactor = 0.0;
  std::vector<double> observationValues;
  std::vector<double> normalVector;
  std::vector<double> residuals;
  std::vector<double> xValues;
  std::vector<double> weights;
  std::vector<double> xVariances;
  std::vector<double> qxxDiagonal;
  std::vector<unsigned int> columnPosition;
  QString normalMatrixName = QStringLiteral("matrix");
  QString normalMatrixGraphName = QStringLiteral("matrixGraph");
  bool writeNormalMatrix = false;
  bool writeNormalMatrixGraph = false;
  unsigned int normalMatrixDumpCount = 0;
  unsigned int normalMatrixGraphDumpCount = 0;

private:
  EquationImp(const EquationImp&);
  EquationImp& operator=(const EquationImp&);
};

} // namespace Kyb::ADJ
