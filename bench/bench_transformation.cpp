// Transforming point clouds: the transformation applied point by point against
// a batch transform of the same points with Eigen (the anchor).
#include "math_transformation.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int POINT_COUNT = 10'000'000;

const Kyb::Transformation& trafo()
{
  static const Kyb::Transformation t(Kyb::BaVec3d<double>(1.5, -2.0, 3.25), Kyb::BaVec3d<double>(0.3, -0.7, 1.1), 1.0);
  return t;
}

const std::vector<Kyb::BaVec3d<double>>& points()
{
  static const std::vector<Kyb::BaVec3d<double>> cloud = [] {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::vector<Kyb::BaVec3d<double>> result(POINT_COUNT);
    for (auto& p : result)
      p = {coordinate(random), coordinate(random), coordinate(random)};
    return result;
  }();
  return cloud;
}

void transformPoints(benchmark::State& state)
{
  const Kyb::Transformation& t = trafo();
  const std::vector<Kyb::BaVec3d<double>>& in = points();
  std::vector<Kyb::BaVec3d<double>> out(in.size());
  for (auto _ : state)
  {
    for (std::size_t i = 0; i < in.size(); ++i)
      out[i] = t.transformPoint(in[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(transformPoints)->Unit(benchmark::kMillisecond);

void eigenBatchTransform(benchmark::State& state)
{
  const Kyb::Transformation& t = trafo();
  Eigen::Affine3d affine = Eigen::Affine3d::Identity();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      affine.matrix()(r, c) = t.getMatrix(c, r);
  const std::vector<Kyb::BaVec3d<double>>& cloud = points();
  const Eigen::Map<const Eigen::Matrix3Xd> in(&cloud.front().x, 3, Eigen::Index(cloud.size()));
  Eigen::Matrix3Xd out(3, in.cols());
  for (auto _ : state)
  {
    out.noalias() = affine.linear() * in;
    out.colwise() += affine.translation();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * POINT_COUNT);
}
BENCHMARK(eigenBatchTransform)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
