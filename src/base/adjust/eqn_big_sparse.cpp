#include "KybBigSparseEquation.h"

#include "kyb_os.h"
#include "kyb_pool_thread.h"
#include "kyb_progress.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Kyb::EQN
{

namespace
{

using Rows = BigSparseEquation::Rows;

void multiplyRows(const Rows& rows, const double* in, double* out, unsigned int firstRow, unsigned int endRow)
{
  for (unsigned int i = firstRow; i < endRow; ++i)
  {
    double sum = 0.0;
    for (const auto& [column, value] : rows[i])
      sum += in[column] * value;
    out[i] = sum;
  }
}

class SerialMatrixMultiplier
{
public:
  explicit SerialMatrixMultiplier(const Rows& rows) : rows(rows) {}
  void multiply(const std::vector<double>& in, std::vector<double>& out)
  {
    multiplyRows(rows, in.data(), out.data(), 0, unsigned(rows.size()));
  }

private:
  const Rows& rows;
};

class MatMulThread : public PoolThread
{
public:
  MatMulThread(const Rows& rows, unsigned int firstRow, unsigned int endRow)
      : PoolThread(LOCK_GUI_OFF, __PRETTY_FUNCTION__, __FILE_NAME__, __LINE__),
        rows(rows),
        firstRow(firstRow),
        endRow(endRow)
  {}

  void setVectors(const double* input, double* output)
  {
    in = input;
    out = output;
  }

protected:
  void work() override { multiplyRows(rows, in, out, firstRow, endRow); }

private:
  const Rows& rows;
  double* out = nullptr;
  const double* in = nullptr;
  unsigned int firstRow;
  unsigned int endRow;
};

// One contiguous block of rows per processor; each thread writes only its
// own block of the output, so the results do not depend on the CPU count.
class ParallelMatrixMultiplier
{
public:
  ParallelMatrixMultiplier(const Rows& rows, unsigned int threadCount)
  {
    const std::uint64_t n = rows.size();
    for (unsigned int t = 0; t < threadCount; ++t)
    {
      threads.push_back(
          std::make_unique<MatMulThread>(rows, unsigned(n * t / threadCount), unsigned(n * (t + 1) / threadCount)));
      threads.back()->start(QThread::InheritPriority);
    }
  }

  ~ParallelMatrixMultiplier()
  {
    for (auto& thread : threads)
    {
      thread->prepareExit();
      thread->wait();
    }
  }

  void multiply(const std::vector<double>& in, std::vector<double>& out)
  {
    for (auto& thread : threads)
    {
      thread->setVectors(in.data(), out.data());
      thread->startWorking();
    }
    for (auto& thread : threads)
      thread->waitForWorking();
  }

private:
  std::vector<std::unique_ptr<MatMulThread>> threads;
};

double dot(const std::vector<double>& a, const std::vector<double>& b)
{
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += a[i] * b[i];
  return sum;
}

double norm(const std::vector<double>& a)
{
  return std::sqrt(dot(a, a));
}

template <class Multiplier>
class EqnSolver
{
public:
  EqnSolver(Multiplier& multiplier, const std::vector<double>& rightSide)
      : multiplier(multiplier),
        rightSide(rightSide),
        n(unsigned(rightSide.size()))
  {}

  bool solve(std::vector<double>& x, double tolerance, unsigned int maxIterations);
  double condition();

private:
  Multiplier& multiplier;
  const std::vector<double>& rightSide;
  unsigned int n;
};

// BiCGSTAB restarted from the current iterate after a breakdown. The best
// iterate starts as the caller's guess, so a failure never hands back
// anything worse than that.
template <class Multiplier>
bool EqnSolver<Multiplier>::solve(std::vector<double>& xOut, double tolerance, unsigned int maxIterations)
{
  std::vector<double> x(xOut.begin(), xOut.begin() + n);
  std::vector<double> r(n), rHat(n), p(n), v(n), s(n), t(n), bestX = x;
  double best = std::numeric_limits<double>::max();
  unsigned int iterations = 0;
  const auto finish = [&](const std::vector<double>& result, bool success) {
    std::copy(result.begin(), result.end(), xOut.begin());
    return success;
  };
  for (;;)
  {
    multiplier.multiply(x, r);
    for (unsigned int i = 0; i < n; ++i)
      r[i] = rightSide[i] - r[i];
    const double rho0 = norm(r);
    rHat = r;
    p = r;
    double res = rho0;
    double rho = dot(r, r);
    if (res < best)
    {
      best = res;
      bestX = x;
    }
    while (res > tolerance && iterations < maxIterations)
    {
      ++iterations;
      multiplier.multiply(p, v);
      const double sigma = dot(rHat, v);
      if (1e-10 * norm(v) * rho0 >= std::fabs(sigma))
        break; // breakdown: restart unless done
      const double alpha = rho / sigma;
      for (unsigned int i = 0; i < n; ++i)
        s[i] = r[i] - alpha * v[i];
      if (!(norm(s) > tolerance))
      {
        for (unsigned int i = 0; i < n; ++i)
          x[i] += alpha * p[i];
        r = s;
      }
      else
      {
        multiplier.multiply(s, t);
        const double omega = dot(t, s) / dot(t, t);
        for (unsigned int i = 0; i < n; ++i)
        {
          x[i] += alpha * p[i] + omega * s[i];
          r[i] = s[i] - omega * t[i];
        }
        const double rhoNext = dot(r, rHat);
        const double beta = (alpha / omega) * (rhoNext / rho);
        for (unsigned int i = 0; i < n; ++i)
          p[i] = r[i] + beta * (p[i] - omega * v[i]);
        rho = rhoNext;
      }
      res = norm(r);
      if (res < best)
      {
        best = res;
        bestX = x;
      }
      if (Progress::getAbortFlag())
        break;
    }
    if (Progress::getAbortFlag() || std::isnan(res))
      return finish(bestX, false);
    if (res <= tolerance)
      return finish(x, true);
    if (iterations >= maxIterations)
      return finish(bestX, false);
  }
}

template <class Multiplier>
double EqnSolver<Multiplier>::condition()
{
  double smallest = std::numeric_limits<double>::max();
  double largest = -smallest;
  std::uint32_t state = 3141592653u;
  std::vector<double> v(n), w(n);
  for (int sample = 0; sample < 10000; ++sample)
  {
    for (unsigned int i = 0; i < n; ++i)
    {
      state = state * 1664525u + 1013904223u;
      v[i] = state * (1.0 / 4294967296.0) - 0.5;
    }
    const double length = norm(v);
    for (double& value : v)
      value /= length;
    multiplier.multiply(v, w);
    const double g = norm(w);
    smallest = std::min(smallest, g);
    largest = std::max(largest, g);
  }
  return largest / smallest;
}

// Runs `task` on an EqnSolver whose products use every processor.
template <class Task>
auto withSolver(const Rows& rows, const std::vector<double>& rightSide, Task task)
{
  const int cpus = OS::getNumberOfCPUs();
  if (cpus <= 1)
  {
    SerialMatrixMultiplier serial(rows);
    EqnSolver<SerialMatrixMultiplier> solver(serial, rightSide);
    return task(solver);
  }
  ParallelMatrixMultiplier parallel(rows, unsigned(cpus));
  EqnSolver<ParallelMatrixMultiplier> solver(parallel, rightSide);
  return task(solver);
}

} // namespace

BigSparseEquation::BigSparseEquation(unsigned int n) : size(n), matrixRows(n), rightSide(n, 0.0)
{
  if (n < 1)
    KYB_PROG_ERROR("too small!");
}

BigSparseEquation::~BigSparseEquation() = default;

BigSparseEquation::BigSparseEquation(const BigSparseEquation&) : size(0)
{
  KYB_PROG_ERROR("Copy-Constructor is not allowed!");
}

BigSparseEquation& BigSparseEquation::operator=(const BigSparseEquation&)
{
  KYB_PROG_ERROR("Assignment operator is not allowed!");
}

void BigSparseEquation::setRightSideElem(unsigned int row, double value)
{
  if (row >= size)
    KYB_PROG_ERROR("Invalid row number");
  rightSide[row] = value;
}

bool BigSparseEquation::solve(std::vector<double>* x, double tolerance, unsigned int maxIterations) const
{
  if (x->size() < size)
    KYB_PROG_ERROR("Invalid solution size");
  return withSolver(matrixRows, rightSide, [&](auto& solver) { return solver.solve(*x, tolerance, maxIterations); });
}

double BigSparseEquation::condition() const
{
  return withSolver(matrixRows, rightSide, [](auto& solver) { return solver.condition(); });
}

} // namespace Kyb::EQN
