#pragma once

// Normal equations of the bundle adjustment, kept block-sparse in the order of
// its unknowns: the object points come first, three columns each, and every
// point couples only with the images and cameras that see it. The point blocks
// are eliminated (Schur complement), so memory grows linearly with the points
// and only the reduced system of images, cameras and coupled points is dense.

#include "cal_global.h"

#include <cstdint>
#include <vector>

namespace Kyb::Cal::BundleNS
{

// One observation row: the unknowns it depends on and their coefficients.
class KYBCALIBRATION_EXPORT SparseRow
{
public:
  static constexpr unsigned int CAPACITY = 32;

  void clear() { count = 0; }
  void add(int column, double coefficient);
  unsigned int size() const { return count; }
  int column(unsigned int i) const { return columns[i]; }
  double coefficient(unsigned int i) const { return coefficients[i]; }
  // The row as a dense vector of n entries, absent unknowns as NO_ENTRY.
  std::vector<double> dense(unsigned int n) const;

private:
  unsigned int count = 0;
  int columns[CAPACITY] = {};
  double coefficients[CAPACITY] = {};
};

class KYBCALIBRATION_EXPORT NormalEquation
{
public:
  // n unknowns, m observation rows; the first 3 * pointBlocks columns are
  // object points. A point block flagged in keptBlocks stays in the reduced
  // system, because some row couples it with another point.
  NormalEquation(unsigned int numberOfUnknowns, unsigned int numberOfObservations, unsigned int pointBlocks,
                 const std::vector<bool>& keptBlocks);
  NormalEquation(const NormalEquation&) = delete;
  NormalEquation& operator=(const NormalEquation&) = delete;
  ~NormalEquation();

  // After a solve the next setRow starts a new system with the same structure.
  void setRow(const SparseRow& row, double observation, double weight);
  bool solve();
  double getXValue(unsigned int i) const;

  // The rows of the solved system once more, for their residuals.
  void setRowErrors(const SparseRow& row, double observation);
  bool solveErrors();
  double getXError(unsigned int i) const;

  unsigned int numberOfUnknowns() const { return n; }
  unsigned int rowsSet() const { return rowCount; }

  // Worker threads for the elimination; 0 lets the size of the work decide.
  // The result does not depend on it.
  void setThreads(unsigned int threads) { threadCount = threads; }

private:
  struct PointBlock;

  void resetValues();
  PointBlock* blockOf(int column);
  bool eliminatePoints();
  void reduce(unsigned int threads);
  bool factorReduced();
  void solveReduced(std::vector<double>& x) const;
  bool invertReduced(std::vector<double>& inverse) const;
  unsigned int workers(std::uint64_t work) const;

  unsigned int n;
  unsigned int m;
  unsigned int pointBlocks;
  unsigned int r = 0;            // size of the reduced system
  std::vector<int> reducedIndex; // per column: its place in the reduced system, -1 when eliminated
  std::vector<int> blockIndex;   // per eliminated point block: index into blocks, -1 when kept
  std::vector<PointBlock> blocks;
  std::vector<double> nrr; // reduced normal matrix, upper triangle used, r * r
  std::vector<double> br;
  std::vector<double> s; // Schur complement and its factor
  std::vector<double> g;
  std::vector<double> x;
  std::vector<double> weights;
  std::vector<double> variances;
  double residualSum = 0.0;
  unsigned int rowCount = 0;
  unsigned int errorRowCount = 0;
  unsigned int threadCount = 0;
  bool solved = false;
  bool resetPending = false;
  bool errorsSolved = false;
};

} // namespace Kyb::Cal::BundleNS
