#include "cal_bundle_normal.h"

#include "KybEquation.h"
#include "kyb_error.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace Kyb::Cal::BundleNS
{

// ---------------------------------------------------------------------------
// SparseRow

void SparseRow::add(int column, double coefficient)
{
  if (count >= CAPACITY)
    KYB_PROG_ERROR("too many unknowns in one observation row");
  columns[count] = column;
  coefficients[count] = coefficient;
  ++count;
}

std::vector<double> SparseRow::dense(unsigned int n) const
{
  std::vector<double> row(n, ADJ::NO_ENTRY);
  for (unsigned int i = 0; i < count; ++i)
    row[static_cast<unsigned int>(columns[i])] = coefficients[i];
  return row;
}

// ---------------------------------------------------------------------------
// NormalEquation

namespace
{
// Pivots below this share of their diagonal mean a singular system.
constexpr double PIVOT_TOLERANCE = 1e-14;

// Runs work(t) for t = 0 .. threads-1, the first on the calling thread.
template <class Work>
void runParallel(unsigned int threads, const Work& work)
{
  std::vector<std::thread> pool;
  pool.reserve(threads > 0 ? threads - 1 : 0);
  for (unsigned int t = 1; t < threads; ++t)
    pool.emplace_back(work, t);
  work(0u);
  for (std::thread& thread : pool)
    thread.join();
}

// Inverse of a symmetric 3x3 matrix; false when it is not positive definite.
bool invertSymmetric3(const double a[9], double inverse[9])
{
  const double c00 = a[4] * a[8] - a[5] * a[7];
  const double c01 = a[5] * a[6] - a[3] * a[8];
  const double c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  const double scale = std::max({a[0], a[4], a[8]});
  if (!(a[0] > 0.0 && a[4] > 0.0 && a[8] > 0.0) || !(det > PIVOT_TOLERANCE * scale * scale * scale))
    return false;
  inverse[0] = c00 / det;
  inverse[1] = c01 / det;
  inverse[2] = c02 / det;
  inverse[4] = (a[0] * a[8] - a[2] * a[6]) / det;
  inverse[5] = (a[2] * a[3] - a[0] * a[5]) / det;
  inverse[8] = (a[0] * a[4] - a[1] * a[3]) / det;
  inverse[3] = inverse[1];
  inverse[6] = inverse[2];
  inverse[7] = inverse[5];
  return true;
}
} // namespace

// An eliminated object point: its 3x3 block, its right side and its coupling
// W with the reduced unknowns it shares rows with (three values per coupled
// column, columns sorted).
struct NormalEquation::PointBlock
{
  double npp[9] = {};
  double bp[3] = {};
  std::vector<int> columns;
  std::vector<double> w;
  double inverse[9] = {};
  double yb[3] = {}; // inverse * bp

  // Y = inverse * W, three values per coupled column; computed where needed
  // instead of kept, so that W alone grows with the points.
  void couplingSolution(std::vector<double>& y) const
  {
    const std::size_t k = columns.size();
    y.assign(3 * k, 0.0);
    for (std::size_t slot = 0; slot < k; ++slot)
      for (unsigned int s = 0; s < 3; ++s)
        y[3 * slot + s] =
            inverse[3 * s] * w[3 * slot] + inverse[3 * s + 1] * w[3 * slot + 1] + inverse[3 * s + 2] * w[3 * slot + 2];
  }

  double* coupling(int column)
  {
    const auto it = std::lower_bound(columns.begin(), columns.end(), column);
    const auto slot = static_cast<std::size_t>(it - columns.begin());
    if (it == columns.end() || *it != column)
    {
      columns.insert(it, column);
      w.insert(w.begin() + static_cast<std::ptrdiff_t>(3 * slot), 3, 0.0);
    }
    return &w[3 * slot];
  }
};

NormalEquation::NormalEquation(unsigned int numberOfUnknowns, unsigned int numberOfObservations,
                               unsigned int pointBlocks, const std::vector<bool>& keptBlocks)
    : n(numberOfUnknowns),
      m(numberOfObservations),
      pointBlocks(pointBlocks),
      reducedIndex(numberOfUnknowns, -1),
      blockIndex(pointBlocks, -1),
      x(numberOfUnknowns, 0.0),
      weights(numberOfObservations, 0.0),
      variances(numberOfUnknowns, 0.0)
{
  if (3ull * pointBlocks > numberOfUnknowns || keptBlocks.size() != pointBlocks)
    KYB_PROG_ERROR("invalid layout of the bundle unknowns");
  for (unsigned int b = 0; b < pointBlocks; ++b)
  {
    if (!keptBlocks[b])
    {
      blockIndex[b] = static_cast<int>(blocks.size());
      blocks.emplace_back();
      continue;
    }
    for (unsigned int t = 0; t < 3; ++t)
      reducedIndex[3 * b + t] = static_cast<int>(r++);
  }
  for (unsigned int c = 3 * pointBlocks; c < n; ++c)
    reducedIndex[c] = static_cast<int>(r++);
  const std::size_t cells = std::size_t(r) * r;
  nrr.assign(cells, 0.0);
  br.assign(r, 0.0);
}

NormalEquation::~NormalEquation() = default;

void NormalEquation::resetValues()
{
  for (PointBlock& block : blocks)
  {
    std::fill(std::begin(block.npp), std::end(block.npp), 0.0);
    std::fill(std::begin(block.bp), std::end(block.bp), 0.0);
    std::fill(block.w.begin(), block.w.end(), 0.0);
  }
  std::fill(nrr.begin(), nrr.end(), 0.0);
  std::fill(br.begin(), br.end(), 0.0);
  rowCount = 0;
  errorRowCount = 0;
  residualSum = 0.0;
  solved = false;
  errorsSolved = false;
}

NormalEquation::PointBlock* NormalEquation::blockOf(int column)
{
  if (column < 0 || static_cast<unsigned int>(column) >= 3 * pointBlocks)
    return nullptr;
  const int index = blockIndex[static_cast<unsigned int>(column) / 3];
  return index < 0 ? nullptr : &blocks[static_cast<unsigned int>(index)];
}

void NormalEquation::setRow(const SparseRow& row, double observation, double weight)
{
  if (rowCount >= m)
    KYB_PROG_ERROR("This row does not exist!");
  if (observation == ADJ::NO_ENTRY)
    KYB_PROG_ERROR("Impossible value for elem");
  if (resetPending)
  {
    resetValues();
    resetPending = false;
  }

  PointBlock* block = nullptr;
  double ap[3] = {0.0, 0.0, 0.0};
  int reduced[SparseRow::CAPACITY];
  double values[SparseRow::CAPACITY];
  unsigned int reducedCount = 0;
  for (unsigned int i = 0; i < row.size(); ++i)
  {
    const int column = row.column(i);
    if (column < 0 || static_cast<unsigned int>(column) >= n)
      KYB_PROG_ERROR("column out of range");
    if (PointBlock* own = blockOf(column))
    {
      if (block && block != own)
        KYB_PROG_ERROR("a row couples two eliminated object points");
      block = own;
      ap[column % 3] += row.coefficient(i);
      continue;
    }
    reduced[reducedCount] = reducedIndex[static_cast<unsigned int>(column)];
    values[reducedCount++] = row.coefficient(i);
  }

  if (block)
  {
    for (unsigned int s = 0; s < 3; ++s)
    {
      block->bp[s] += weight * ap[s] * observation;
      for (unsigned int t = 0; t < 3; ++t)
        block->npp[3 * s + t] += weight * ap[s] * ap[t];
    }
    for (unsigned int i = 0; i < reducedCount; ++i)
    {
      double* w = block->coupling(reduced[i]);
      for (unsigned int t = 0; t < 3; ++t)
        w[t] += weight * ap[t] * values[i];
    }
  }
  for (unsigned int i = 0; i < reducedCount; ++i)
  {
    br[static_cast<unsigned int>(reduced[i])] += weight * values[i] * observation;
    for (unsigned int j = 0; j < reducedCount; ++j)
    {
      // Only the upper triangle is kept; the mirrored pair adds nothing.
      if (reduced[i] <= reduced[j])
        nrr[std::size_t(reduced[i]) * r + std::size_t(reduced[j])] += weight * values[i] * values[j];
    }
  }
  weights[rowCount++] = weight;
}

unsigned int NormalEquation::workers(std::uint64_t work) const
{
  if (threadCount > 0)
    return threadCount;
  // Below a few million operations a thread costs more than it saves.
  if (work < 4'000'000ull)
    return 1;
  const unsigned int hardware = std::max(1u, std::thread::hardware_concurrency());
  return std::max(1u, std::min<unsigned int>(hardware, static_cast<unsigned int>(work / 2'000'000ull)));
}

bool NormalEquation::eliminatePoints()
{
  for (PointBlock& block : blocks)
  {
    if (!invertSymmetric3(block.npp, block.inverse))
      return false;
    for (unsigned int s = 0; s < 3; ++s)
      block.yb[s] = block.inverse[3 * s] * block.bp[0] + block.inverse[3 * s + 1] * block.bp[1] +
                    block.inverse[3 * s + 2] * block.bp[2];
  }
  return true;
}

// S = Nrr - sum W^T N^-1 W over the eliminated points. Each thread owns the
// rows i with i % threads == its number and adds the points in their order,
// so every cell sees the same sums whatever the number of threads.
void NormalEquation::reduce(unsigned int threads)
{
  s = nrr;
  g = br;
  for (const PointBlock& block : blocks)
    for (std::size_t a = 0; a < block.columns.size(); ++a)
      g[static_cast<unsigned int>(block.columns[a])] -=
          block.w[3 * a] * block.yb[0] + block.w[3 * a + 1] * block.yb[1] + block.w[3 * a + 2] * block.yb[2];

  runParallel(threads, [&](unsigned int t) {
    std::vector<double> y;
    for (const PointBlock& block : blocks)
    {
      const std::size_t k = block.columns.size();
      block.couplingSolution(y);
      for (std::size_t a = 0; a < k; ++a)
      {
        const auto i = static_cast<std::size_t>(block.columns[a]);
        if (i % threads != t)
          continue;
        const double* wa = &block.w[3 * a];
        double* sRow = &s[i * r];
        for (std::size_t b = a; b < k; ++b)
        {
          const double* yb = &y[3 * b];
          sRow[block.columns[b]] -= wa[0] * yb[0] + wa[1] * yb[1] + wa[2] * yb[2];
        }
      }
    }
  });
}

// In-place Cholesky factor L (lower triangle) of the symmetric S, whose upper
// triangle holds the values.
bool NormalEquation::factorReduced()
{
  for (std::size_t i = 0; i < r; ++i)
    for (std::size_t j = 0; j < i; ++j)
      s[i * r + j] = s[j * r + i];
  for (std::size_t j = 0; j < r; ++j)
  {
    double* rowJ = &s[j * r];
    const double diagonal = rowJ[j];
    double d = diagonal;
    for (std::size_t k = 0; k < j; ++k)
      d -= rowJ[k] * rowJ[k];
    if (!(diagonal > 0.0) || !(d > PIVOT_TOLERANCE * diagonal))
      return false;
    const double l = std::sqrt(d);
    rowJ[j] = l;
    for (std::size_t i = j + 1; i < r; ++i)
    {
      double* rowI = &s[i * r];
      double v = rowI[j];
      for (std::size_t k = 0; k < j; ++k)
        v -= rowI[k] * rowJ[k];
      rowI[j] = v / l;
    }
  }
  return true;
}

void NormalEquation::solveReduced(std::vector<double>& solution) const
{
  solution = g;
  for (std::size_t i = 0; i < r; ++i)
  {
    const double* rowI = &s[i * r];
    double v = solution[i];
    for (std::size_t k = 0; k < i; ++k)
      v -= rowI[k] * solution[k];
    solution[i] = v / rowI[i];
  }
  for (std::size_t i = r; i-- > 0;)
  {
    double v = solution[i];
    for (std::size_t k = i + 1; k < r; ++k)
      v -= s[k * r + i] * solution[k];
    solution[i] = v / s[i * r + i];
  }
}

bool NormalEquation::solve()
{
  if (resetPending)
    resetValues();
  solved = false;
  errorsSolved = false;
  resetPending = true;
  rowCount = 0;
  errorRowCount = 0;
  residualSum = 0.0;
  if (!eliminatePoints())
    return false;
  std::uint64_t work = 0;
  for (const PointBlock& block : blocks)
    work += std::uint64_t(block.columns.size()) * block.columns.size() * 3;
  reduce(workers(work));
  if (!factorReduced())
    return false;
  std::vector<double> reducedSolution;
  solveReduced(reducedSolution);
  for (unsigned int c = 0; c < n; ++c)
    if (reducedIndex[c] >= 0)
      x[c] = reducedSolution[static_cast<unsigned int>(reducedIndex[c])];
  for (unsigned int b = 0; b < pointBlocks; ++b)
  {
    if (blockIndex[b] < 0)
      continue;
    const PointBlock& block = blocks[static_cast<unsigned int>(blockIndex[b])];
    double coupled[3] = {0.0, 0.0, 0.0};
    for (std::size_t a = 0; a < block.columns.size(); ++a)
      for (unsigned int t = 0; t < 3; ++t)
        coupled[t] += block.w[3 * a + t] * reducedSolution[static_cast<unsigned int>(block.columns[a])];
    for (unsigned int t = 0; t < 3; ++t)
      x[3 * b + t] = block.yb[t] - (block.inverse[3 * t] * coupled[0] + block.inverse[3 * t + 1] * coupled[1] +
                                    block.inverse[3 * t + 2] * coupled[2]);
  }
  solved = true;
  return true;
}

double NormalEquation::getXValue(unsigned int i) const
{
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!");
  if (i >= n)
    KYB_PROG_ERROR("Position does not exist!");
  return x[i];
}

void NormalEquation::setRowErrors(const SparseRow& row, double observation)
{
  if (errorRowCount >= m)
    KYB_PROG_ERROR("This row does not exist!");
  if (observation == ADJ::NO_ENTRY)
    KYB_PROG_ERROR("Impossible value for elem");
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!");
  double v = -observation;
  for (unsigned int i = 0; i < row.size(); ++i)
    v += row.coefficient(i) * x[static_cast<unsigned int>(row.column(i))];
  residualSum += weights[errorRowCount++] * v * v;
}

// S^-1 from its factor: L^-1 first, then (L^-1)^T L^-1.
bool NormalEquation::invertReduced(std::vector<double>& inverse) const
{
  std::vector<double> li(std::size_t(r) * r, 0.0);
  for (std::size_t j = 0; j < r; ++j)
  {
    li[j * r + j] = 1.0 / s[j * r + j];
    for (std::size_t i = j + 1; i < r; ++i)
    {
      double v = 0.0;
      for (std::size_t k = j; k < i; ++k)
        v -= s[i * r + k] * li[k * r + j];
      li[i * r + j] = v / s[i * r + i];
    }
  }
  inverse.assign(std::size_t(r) * r, 0.0);
  for (std::size_t i = 0; i < r; ++i)
    for (std::size_t j = i; j < r; ++j)
    {
      double v = 0.0;
      for (std::size_t k = j; k < r; ++k)
        v += li[k * r + i] * li[k * r + j];
      inverse[i * r + j] = v;
      inverse[j * r + i] = v;
    }
  return true;
}

bool NormalEquation::solveErrors()
{
  if (!solved)
    KYB_PROG_ERROR("Equation is not solved!");
  std::vector<double> inverse;
  if (!invertReduced(inverse))
    return false;
  const double varianceFactor = m > n ? residualSum / double(m - n) : 0.0;
  for (unsigned int c = 0; c < n; ++c)
    if (reducedIndex[c] >= 0)
    {
      const auto i = static_cast<std::size_t>(reducedIndex[c]);
      variances[c] = varianceFactor * inverse[i * r + i];
    }

  // The point block of N^-1 is N_pp^-1 + Y S^-1 Y^T with Y = N_pp^-1 W.
  std::uint64_t work = 0;
  for (const PointBlock& block : blocks)
    work += std::uint64_t(block.columns.size()) * block.columns.size() * 3;
  const unsigned int threads = workers(work);
  runParallel(threads, [&](unsigned int t) {
    std::vector<double> y;
    for (unsigned int b = t; b < pointBlocks; b += threads)
    {
      if (blockIndex[b] < 0)
        continue;
      const PointBlock& block = blocks[static_cast<unsigned int>(blockIndex[b])];
      const std::size_t k = block.columns.size();
      block.couplingSolution(y);
      for (unsigned int u = 0; u < 3; ++u)
      {
        double q = block.inverse[4 * u];
        for (std::size_t a = 0; a < k; ++a)
        {
          const double* row = &inverse[static_cast<std::size_t>(block.columns[a]) * r];
          double v = 0.0;
          for (std::size_t c = 0; c < k; ++c)
            v += row[block.columns[c]] * y[3 * c + u];
          q += y[3 * a + u] * v;
        }
        variances[3 * b + u] = varianceFactor * q;
      }
    }
  });
  errorRowCount = 0;
  errorsSolved = true;
  return true;
}

double NormalEquation::getXError(unsigned int i) const
{
  if (!errorsSolved)
    KYB_PROG_ERROR("Equation is not solved!");
  if (i >= n)
    KYB_PROG_ERROR("Position does not exist!");
  return std::sqrt(std::max(0.0, variances[i]));
}

} // namespace Kyb::Cal::BundleNS
