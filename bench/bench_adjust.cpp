// Least-squares and sparse solvers against their anchors: Eigen's fixed-size
// LDLT for the small fits, CHOLMOD for the sparse bundle-like adjustment and
// Eigen's unpreconditioned BiCGSTAB for the large sparse system.
#include "adj_manage.h"

#include "KybBigSparseEquation.h"
#include "KybEquation.h"
#include "kyb_os.h"

#include <Eigen/Dense>
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>
#include <benchmark/benchmark.h>
#include <cholmod.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

// ---- fixed-size normal equations --------------------------------------------

constexpr int OBSERVATION_COUNT = 1'000'000;

template <int N>
const std::vector<double>& observationRows()
{
  static const std::vector<double> rows = [] {
    std::mt19937 random(N);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> result(std::size_t(OBSERVATION_COUNT) * (N + 1));
    for (double& v : result)
      v = value(random);
    return result;
  }();
  return rows;
}

template <int N>
void fixedSizeAdjust(benchmark::State& state)
{
  const std::vector<double>& rows = observationRows<N>();
  for (auto _ : state)
  {
    Kyb::EQN::EquationAdjustTemplate<N> equation;
    for (std::size_t k = 0; k < std::size_t(OBSERVATION_COUNT); ++k)
    {
      const double* row = rows.data() + k * (N + 1);
      equation.setObservation(row, row[N]);
    }
    benchmark::DoNotOptimize(equation.solve());
    benchmark::DoNotOptimize(equation.getXValue(0));
  }
  state.SetItemsProcessed(state.iterations() * OBSERVATION_COUNT);
}

template <int N>
void fixedSizeEigenLdlt(benchmark::State& state)
{
  using Vector = Eigen::Matrix<double, N, 1>;
  const std::vector<double>& rows = observationRows<N>();
  for (auto _ : state)
  {
    Eigen::Matrix<double, N, N> normal = Eigen::Matrix<double, N, N>::Zero();
    Vector rightSide = Vector::Zero();
    for (std::size_t k = 0; k < std::size_t(OBSERVATION_COUNT); ++k)
    {
      const Eigen::Map<const Vector> a(rows.data() + k * (N + 1));
      normal.template selfadjointView<Eigen::Lower>().rankUpdate(a);
      rightSide += a * rows[k * (N + 1) + N];
    }
    const Vector x = normal.ldlt().solve(rightSide);
    benchmark::DoNotOptimize(x(0));
  }
  state.SetItemsProcessed(state.iterations() * OBSERVATION_COUNT);
}

BENCHMARK(fixedSizeAdjust<3>)->Unit(benchmark::kMillisecond);
BENCHMARK(fixedSizeEigenLdlt<3>)->Unit(benchmark::kMillisecond);
BENCHMARK(fixedSizeAdjust<4>)->Unit(benchmark::kMillisecond);
BENCHMARK(fixedSizeEigenLdlt<4>)->Unit(benchmark::kMillisecond);
BENCHMARK(fixedSizeAdjust<6>)->Unit(benchmark::kMillisecond);
BENCHMARK(fixedSizeEigenLdlt<6>)->Unit(benchmark::kMillisecond);

// ---- bundle-like sparse adjustment ------------------------------------------

// 50 cameras of 6 unknowns and 567 points of 3 (2001 unknowns); every point
// is seen by 8 cameras, each view giving two rows of 9 present coefficients.
// Points come first, so the natural elimination order fills in only among
// the cameras.
struct Bundle
{
  static constexpr unsigned CAMERAS = 50, POINTS = 567, VIEWS = 8;
  unsigned n = POINTS * 3 + CAMERAS * 6;
  struct Row
  {
    unsigned point;
    unsigned camera;
    double a[9];
    double l;
  };
  std::vector<Row> rows;

  Bundle()
  {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (unsigned p = 0; p < POINTS; ++p)
      for (unsigned v = 0; v < VIEWS; ++v)
        for (int axis = 0; axis < 2; ++axis)
        {
          Row row{p, (p * 7 + v * 13) % CAMERAS, {}, value(random)};
          for (double& a : row.a)
            a = value(random);
          rows.push_back(row);
        }
  }

  unsigned pointColumn(unsigned point) const { return point * 3; }
  unsigned cameraColumn(unsigned camera) const { return POINTS * 3 + camera * 6; }
};

const Bundle& bundle()
{
  static const Bundle b;
  return b;
}

void enterBundle(Kyb::ADJ::Equation& equation, std::vector<double>& coefficients)
{
  const Bundle& b = bundle();
  for (const Bundle::Row& row : b.rows)
  {
    const unsigned pc = b.pointColumn(row.point), cc = b.cameraColumn(row.camera);
    for (int i = 0; i < 3; ++i)
      coefficients[pc + i] = row.a[i];
    for (int i = 0; i < 6; ++i)
      coefficients[cc + i] = row.a[3 + i];
    equation.setRow(coefficients, row.l, 1.0);
    for (int i = 0; i < 3; ++i)
      coefficients[pc + i] = Kyb::ADJ::NO_ENTRY;
    for (int i = 0; i < 6; ++i)
      coefficients[cc + i] = Kyb::ADJ::NO_ENTRY;
  }
}

// One Gauss-Newton iteration on a reused object: rows, then solve.
void sparseAdjustIteration(benchmark::State& state)
{
  const Bundle& b = bundle();
  Kyb::ADJ::Equation equation(b.n, unsigned(b.rows.size()));
  std::vector<double> coefficients(b.n, Kyb::ADJ::NO_ENTRY);
  enterBundle(equation, coefficients);
  equation.solve(); // pattern analysis happens once per object
  for (auto _ : state)
  {
    enterBundle(equation, coefficients);
    benchmark::DoNotOptimize(equation.solve());
  }
}

// The same normal equations with CHOLMOD: A·Aᵀ of the transposed design
// matrix, symbolic analysis once, numeric factorisation and solve per
// iteration.
void sparseCholmodIteration(benchmark::State& state)
{
  const Bundle& b = bundle();
  cholmod_common common;
  cholmod_start(&common);
  const std::size_t m = b.rows.size();
  cholmod_sparse* at = cholmod_allocate_sparse(b.n, m, m * 9, 1, 1, 0, CHOLMOD_REAL, &common);
  auto* columnStart = static_cast<int*>(at->p);
  auto* rowIndex = static_cast<int*>(at->i);
  auto* values = static_cast<double*>(at->x);
  cholmod_dense* rhs = cholmod_zeros(b.n, 1, CHOLMOD_REAL, &common);
  const auto fill = [&] {
    auto* r = static_cast<double*>(rhs->x);
    std::fill(r, r + b.n, 0.0);
    std::size_t e = 0;
    for (std::size_t k = 0; k < m; ++k)
    {
      const Bundle::Row& row = b.rows[k];
      columnStart[k] = int(e);
      for (int i = 0; i < 3; ++i, ++e)
      {
        rowIndex[e] = int(b.pointColumn(row.point) + i);
        values[e] = row.a[i];
        r[rowIndex[e]] += row.a[i] * row.l;
      }
      for (int i = 0; i < 6; ++i, ++e)
      {
        rowIndex[e] = int(b.cameraColumn(row.camera) + i);
        values[e] = row.a[3 + i];
        r[rowIndex[e]] += row.a[3 + i] * row.l;
      }
    }
    columnStart[m] = int(e);
  };
  fill();
  cholmod_factor* factor = cholmod_analyze(at, &common);
  for (auto _ : state)
  {
    fill();
    cholmod_factorize(at, factor, &common);
    cholmod_dense* x = cholmod_solve(CHOLMOD_A, factor, rhs, &common);
    benchmark::DoNotOptimize(static_cast<double*>(x->x)[0]);
    cholmod_free_dense(&x, &common);
  }
  cholmod_free_factor(&factor, &common);
  cholmod_free_dense(&rhs, &common);
  cholmod_free_sparse(&at, &common);
  cholmod_finish(&common);
}

BENCHMARK(sparseAdjustIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(sparseCholmodIteration)->Unit(benchmark::kMillisecond);

// ---- large sparse system ----------------------------------------------------

// 7-point Laplacian on a 100³ grid with a shifted diagonal: 10⁶ unknowns.
constexpr int GRID = 100;
constexpr double RELATIVE_TOLERANCE = 1e-10;

template <class Emit>
void laplacian(Emit emit)
{
  for (int z = 0; z < GRID; ++z)
    for (int y = 0; y < GRID; ++y)
      for (int x = 0; x < GRID; ++x)
      {
        const int i = (z * GRID + y) * GRID + x;
        emit(i, i, 6.5);
        if (x > 0)
          emit(i, i - 1, -1.0);
        if (x + 1 < GRID)
          emit(i, i + 1, -1.0);
        if (y > 0)
          emit(i, i - GRID, -1.0);
        if (y + 1 < GRID)
          emit(i, i + GRID, -1.0);
        if (z > 0)
          emit(i, i - GRID * GRID, -1.0);
        if (z + 1 < GRID)
          emit(i, i + GRID * GRID, -1.0);
      }
}

double rightSideValue(int i)
{
  return std::sin(0.001 * i) + 1.0;
}

double rightSideNorm()
{
  double sum = 0;
  for (int i = 0; i < GRID * GRID * GRID; ++i)
    sum += rightSideValue(i) * rightSideValue(i);
  return std::sqrt(sum);
}

void bigSparseSolve(benchmark::State& state)
{
  Kyb::OS::setNumberOfCPUs(int(state.range(0)));
  const unsigned n = GRID * GRID * GRID;
  Kyb::EQN::BigSparseEquation equation(n);
  std::vector<std::vector<std::pair<unsigned, double>>> rows(n);
  laplacian([&](int i, int j, double v) { rows[i].emplace_back(unsigned(j), v); });
  for (unsigned i = 0; i < n; ++i)
  {
    equation.setRow(i, rows[i].begin(), rows[i].end());
    equation.setRightSideElem(i, rightSideValue(int(i)));
  }
  const double tolerance = RELATIVE_TOLERANCE * rightSideNorm();
  for (auto _ : state)
  {
    std::vector<double> x(n, 0.0);
    benchmark::DoNotOptimize(equation.solve(&x, tolerance, 1000));
  }
  Kyb::OS::setNumberOfCPUs(0);
}

void bigSparseEigenBicgstab(benchmark::State& state)
{
  const int n = GRID * GRID * GRID;
  std::vector<Eigen::Triplet<double>> triplets;
  laplacian([&](int i, int j, double v) { triplets.emplace_back(i, j, v); });
  Eigen::SparseMatrix<double, Eigen::RowMajor> a(n, n);
  a.setFromTriplets(triplets.begin(), triplets.end());
  Eigen::VectorXd b(n);
  for (int i = 0; i < n; ++i)
    b(i) = rightSideValue(i);
  Eigen::BiCGSTAB<Eigen::SparseMatrix<double, Eigen::RowMajor>, Eigen::IdentityPreconditioner> solver;
  solver.setTolerance(RELATIVE_TOLERANCE);
  solver.setMaxIterations(1000);
  solver.compute(a);
  for (auto _ : state)
  {
    Eigen::VectorXd x = solver.solve(b);
    benchmark::DoNotOptimize(x(0));
  }
}

BENCHMARK(bigSparseSolve)->Arg(1)->Arg(15)->Unit(benchmark::kMillisecond);
BENCHMARK(bigSparseEigenBicgstab)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
