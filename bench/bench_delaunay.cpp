// Triangulation of a million points: ours against CGAL's Delaunay
// triangulation with exact predicates, on the same points in the same run.
#include "KybDelaunay.h"

#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using P = Kyb::BaVec2d<double>;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalTriangulation = CGAL::Delaunay_triangulation_2<Kernel>;

constexpr int POINTS = 1000000;

std::vector<P> randomPoints()
{
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> coordinate(0.0, 1000.0);
  std::vector<P> points(POINTS);
  for (P& p : points)
    p = P(coordinate(random), coordinate(random));
  return points;
}

// A regular grid: every cell is four cocircular points, the hard case for the
// in-circle decisions.
std::vector<P> gridPoints()
{
  std::vector<P> points;
  points.reserve(POINTS);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 1000; ++x)
      points.emplace_back(x * 0.5, y * 0.5);
  return points;
}

const std::vector<P>& pointSet(int which)
{
  static const std::vector<P> random = randomPoints(), grid = gridPoints();
  return which == 0 ? random : grid;
}

void BM_Delaunay(benchmark::State& state)
{
  const std::vector<P>& points = pointSet(int(state.range(0)));
  std::vector<P> outPoints;
  std::vector<Kyb::Delaunay::Triangle> triangles;
  for (auto _ : state)
  {
    Kyb::Delaunay delaunay;
    delaunay.setData(points, {});
    if (!delaunay.compute())
      state.SkipWithError("triangulation failed");
    delaunay.getData(&outPoints, &triangles);
    benchmark::DoNotOptimize(triangles.data());
  }
  state.counters["triangles"] = double(triangles.size());
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}

void BM_CgalDelaunay(benchmark::State& state)
{
  const std::vector<P>& points = pointSet(int(state.range(0)));
  std::vector<Kernel::Point_2> cgalPoints;
  cgalPoints.reserve(points.size());
  for (const P& p : points)
    cgalPoints.emplace_back(p.x, p.y);
  std::size_t faces = 0;
  for (auto _ : state)
  {
    CgalTriangulation triangulation(cgalPoints.begin(), cgalPoints.end());
    faces = triangulation.number_of_faces();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["triangles"] = double(faces);
  state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}
} // namespace

// Argument 0: uniform random points; 1: a regular grid.
BENCHMARK(BM_Delaunay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalDelaunay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
