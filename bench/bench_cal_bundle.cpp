// Bundle adjustment of a synthetic convergent block against Ceres with the
// Schur complement solver: the same camera model and residual (an AutoDiff
// functor, each residual scaled by the square root of its weight), the same
// start values. Reports both times, their ratio, and the peak memory of each
// solver measured in a child process of its own.

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "cal_synthetic_block.h"

#include <benchmark/benchmark.h>
#include <ceres/ceres.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Cal::Calibration;
using Kyb::Cal::Camera;
using Kyb::Cal::Image;
using Kyb::Cal::InternalOrientation;
using Kyb::Cal::TestSupport::BlockOptions;
using Kyb::Cal::TestSupport::SyntheticBlock;
using Block = std::unique_ptr<SyntheticBlock>;

constexpr double NOISE = 0.03;
constexpr unsigned int MAX_ITERATIONS = 30;
constexpr std::bitset<Camera::MODEL_BITS> MODEL{0x1DF}; // all parameters but a3

unsigned int solverThreads()
{
  return std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
}

// Start values away from the truth, the 3-2-1 datum and two scale bars on
// true values; every camera parameter but a3 is adjusted.
Block startBlock(unsigned int images, unsigned int points)
{
  BlockOptions options;
  options.images = images;
  options.points = points;
  options.noise = NOISE;
  options.datum321 = true;
  options.perturbStartValues = true;
  auto block = std::make_unique<SyntheticBlock>(options);
  block->calibration().getCameraById(1)->setModel(MODEL);
  return block;
}

// ---------------------------------------------------------------------------
// Ceres side.

// Collinearity with distortion and affinity; camera parameters in the order
// c, x0, y0, a1, a2, a3, b1, b2, e1, e2.
struct Reprojection
{
  Reprojection(const BaVec2d<double>& measured, const BaVec2d<double>& weight, double r0)
      : measured(measured),
        sqrtWeight(std::sqrt(weight.x), std::sqrt(weight.y)),
        r02(r0 * r0)
  {}

  template <class T>
  bool operator()(const T* exterior, const T* point, const T* io, T* residual) const
  {
    using std::cos;
    using std::sin;
    const T so = sin(exterior[3]), co = cos(exterior[3]);
    const T sp = sin(exterior[4]), cp = cos(exterior[4]);
    const T sk = sin(exterior[5]), ck = cos(exterior[5]);
    const T d[3] = {point[0] - exterior[0], point[1] - exterior[1], point[2] - exterior[2]};
    const T ux = (ck * cp + sp * so * sk) * d[0] + sk * co * d[1] + (cp * so * sk - ck * sp) * d[2];
    const T uy = (sp * so * ck - sk * cp) * d[0] + ck * co * d[1] + (ck * cp * so + sk * sp) * d[2];
    const T uz = sp * co * d[0] - so * d[1] + co * cp * d[2];
    const T x = -io[0] * ux / uz;
    const T y = -io[0] * uy / uz;
    const T r2 = x * x + y * y;
    const T r4 = r2 * r2;
    const T r6 = r4 * r2;
    const T radial = io[3] * (r2 - r02) + io[4] * (r4 - r02 * r02) + io[5] * (r6 - r02 * r02 * r02);
    const T tx = io[1] + x + x * radial + io[6] * (r2 + 2.0 * x * x) + 2.0 * io[7] * x * y;
    const T ty = io[2] + y + y * radial + io[7] * (r2 + 2.0 * y * y) + 2.0 * io[6] * x * y;
    residual[0] = sqrtWeight.x * (measured.x - (tx + io[8] * tx + io[9] * ty));
    residual[1] = sqrtWeight.y * (measured.y - ty);
    return true;
  }

  BaVec2d<double> measured;
  BaVec2d<double> sqrtWeight;
  double r02;
};

struct Distance
{
  Distance(double length, double weight) : length(length), sqrtWeight(std::sqrt(weight)) {}
  template <class T>
  bool operator()(const T* a, const T* b, T* residual) const
  {
    const T dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    residual[0] = sqrtWeight * (length - sqrt(dx * dx + dy * dy + dz * dz));
    return true;
  }
  double length;
  double sqrtWeight;
};

struct Coordinate
{
  Coordinate(int axis, double target, double weight) : axis(axis), target(target), sqrtWeight(std::sqrt(weight)) {}
  template <class T>
  bool operator()(const T* p, T* residual) const
  {
    residual[0] = sqrtWeight * (target - p[axis]);
    return true;
  }
  int axis;
  double target;
  double sqrtWeight;
};

struct CeresBlock
{
  std::vector<std::array<double, 6>> exteriors;
  std::map<int, std::array<double, 3>> points;
  std::array<double, 10> io;
};

bool solveWithCeres(const SyntheticBlock& block, CeresBlock& values)
{
  const Calibration& calibration = block.calibration();
  const Camera& camera = *calibration.getCameraById(1);
  const InternalOrientation& io = camera.getOrientation();
  values.io = {io.c, io.x0, io.y0, io.a1, io.a2, io.a3, io.b1, io.b2, io.e1, io.e2};
  std::vector<const Image*> images;
  for (auto image = camera.getImageBegin(); image != camera.getImageEnd(); ++image)
  {
    images.push_back(*image);
    const BaVec3d<double>& c = image->getPrjCenter();
    const BaVec3d<double>& a = image->getAngles();
    values.exteriors.push_back({c.x, c.y, c.z, a.x, a.y, a.z});
  }
  for (auto it = calibration.getObjectPointBegin(); it != calibration.getObjectPointEnd(); ++it)
    values.points[it->first] = {it->second.position.x, it->second.position.y, it->second.position.z};

  ceres::Problem problem;
  for (std::size_t i = 0; i < images.size(); ++i)
    for (const auto& [id, point] : images[i]->getPointContainer())
    {
      const BaVec2d<double> weight(camera.getStdAccuracy().x / point.accuracy.x,
                                   camera.getStdAccuracy().y / point.accuracy.y);
      problem.AddResidualBlock(new ceres::AutoDiffCostFunction<Reprojection, 2, 6, 3, 10>(
                                   new Reprojection(camera.toImage(point.position), weight, camera.getR0())),
                               nullptr, values.exteriors[i].data(), values.points.at(id).data(), values.io.data());
    }
  for (auto it = calibration.getScaleBarBegin(); it != calibration.getScaleBarEnd(); ++it)
    problem.AddResidualBlock(
        new ceres::AutoDiffCostFunction<Distance, 1, 3, 3>(new Distance((*it)->getValue(), (*it)->getWeight())),
        nullptr, values.points.at((*it)->getCoded1()).data(), values.points.at((*it)->getCoded2()).data());
  const Kyb::Cal::CoordSystem321& datum = calibration.getCoordinateSystem().getCoordinateSystem321();
  for (unsigned int k = 0; k < Kyb::Cal::CoordSystem321::NUMBER_OF_ENTRIES; ++k)
  {
    const auto& entry = datum.entries[k];
    // Mode 0: the plane points fix z, the line points y, the single point x.
    const int axis = k < 3 ? 2 : (k < 5 ? 1 : 0);
    problem.AddResidualBlock(
        new ceres::AutoDiffCostFunction<Coordinate, 1, 3>(new Coordinate(axis, entry.nominal, entry.weight)), nullptr,
        values.points.at(entry.pointId).data());
  }
  std::vector<int> fixed;
  for (int bit = 0; bit < int(Camera::MODEL_BITS); ++bit)
    if (!MODEL.test(std::size_t(bit)))
      fixed.push_back(bit);
  problem.SetManifold(values.io.data(), new ceres::SubsetManifold(10, fixed));

  ceres::Solver::Options options;
  options.linear_solver_type = ceres::SPARSE_SCHUR;
  options.max_num_iterations = MAX_ITERATIONS;
  options.num_threads = int(solverThreads());
  options.logging_type = ceres::SILENT;
  ceres::Solver::Summary summary;
  ceres::Solve(options, &problem, &summary);
  return summary.IsSolutionUsable();
}

bool solveWithBundle(SyntheticBlock& block)
{
  double deviation = 0.0;
  Kyb::Cal::Error_t error = Kyb::Cal::ERROR_NONE;
  return block.calibration().bundleAdjustment(Calibration::BBA_ALL, 0, MAX_ITERATIONS, 20.0, false, false, deviation,
                                              error, -1, -1);
}

struct Measurement
{
  double seconds = 0.0;
  double peakMiB = 0.0;
  bool solved = false;
};

// Builds a block and solves it in a child process: Ceres keeps worker threads
// that a forked copy of a process that ran it would wait for, and the child's
// peak resident memory belongs to this one solution alone.
template <class Solve>
Measurement measureInChild(unsigned int images, unsigned int points, const Solve& solve)
{
  int channel[2];
  if (pipe(channel) != 0)
    return {};
  const pid_t pid = fork();
  if (pid == 0)
  {
    close(channel[0]);
    const Block block = startBlock(images, points);
    const auto t0 = std::chrono::steady_clock::now();
    const bool solved = solve(*block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double result[2] = {seconds, solved ? 1.0 : 0.0};
    const bool written = write(channel[1], result, sizeof(result)) == ssize_t(sizeof(result));
    _exit(written ? 0 : 1);
  }
  close(channel[1]);
  double result[2] = {0.0, 0.0};
  const bool read = ::read(channel[0], result, sizeof(result)) == ssize_t(sizeof(result));
  close(channel[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {result[0], double(usage.ru_maxrss) / 1024.0, read && result[1] != 0.0};
}

void BM_BundleVersusCeres(benchmark::State& state)
{
  const auto images = unsigned(state.range(0));
  const auto points = unsigned(state.range(1));
  Measurement ours, ceres, base;
  for (auto _ : state)
  {
    base = measureInChild(images, points, [](SyntheticBlock&) { return true; });
    ours = measureInChild(images, points, [](SyntheticBlock& block) { return solveWithBundle(block); });
    ceres = measureInChild(images, points, [](SyntheticBlock& block) {
      CeresBlock values;
      return solveWithCeres(block, values);
    });
    state.SetIterationTime(ours.seconds);
  }
  state.counters["ours_s"] = ours.seconds;
  state.counters["ceres_s"] = ceres.seconds;
  state.counters["time_ratio"] = ceres.seconds > 0.0 ? ours.seconds / ceres.seconds : 0.0;
  const double ourPeak = ours.peakMiB - base.peakMiB;
  const double ceresPeak = ceres.peakMiB - base.peakMiB;
  state.counters["ours_MiB"] = ourPeak;
  state.counters["ceres_MiB"] = ceresPeak;
  state.counters["memory_ratio"] = ceresPeak > 0.0 ? ourPeak / ceresPeak : 0.0;
  if (!ours.solved || !ceres.solved)
    state.SkipWithError("a solver failed");
}
} // namespace

BENCHMARK(BM_BundleVersusCeres)
    ->ArgsProduct({{8, 32, 128}, {250, 1000, 4000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

BENCHMARK_MAIN();
