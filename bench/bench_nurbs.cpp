// NURBS surface evaluation and point projection, in points per second, on a
// bicubic 8 x 8 patch of a wavy height field.
#include "nurbs_surf.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using Vec = Kyb::BaVec3d<double>;

Kyb::NURBSSurf wavySurface()
{
  Kyb::NURBSSurf surface(3, 3, 8, 8);
  for (unsigned int j = 0; j < 8; ++j)
    for (unsigned int i = 0; i < 8; ++i)
      surface.getCNet()[j][i] = Kyb::BaVecW3d<double>(i * 10.0, j * 10.0, 5.0 * std::sin(i + 0.5 * j), 1.0);
  return surface;
}

struct Sample
{
  double u, v;
};

std::vector<Sample> parameters(int count)
{
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Sample> samples(count);
  for (Sample& s : samples)
    s = {unit(random), unit(random)};
  return samples;
}

// Points 0.5 above or below the surface at random parameters.
std::vector<Vec> pointsNearSurface(const Kyb::NURBSSurf& surface, int count)
{
  std::vector<Vec> points;
  int k = 0;
  for (const Sample& s : parameters(count))
  {
    Vec point, normal;
    surface.getNormal(s.u, s.v, point, normal);
    points.push_back(point + normal * ((k++ % 2) ? 0.5 : -0.5));
  }
  return points;
}

void BM_SurfaceGetPoint(benchmark::State& state)
{
  const Kyb::NURBSSurf surface = wavySurface();
  const std::vector<Sample> samples = parameters(4096);
  for (auto _ : state)
    for (const Sample& s : samples)
      benchmark::DoNotOptimize(surface.getPoint(s.u, s.v));
  state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(BM_SurfaceGetPoint);

void BM_SurfaceDerivatives(benchmark::State& state)
{
  const Kyb::NURBSSurf surface = wavySurface();
  const std::vector<Sample> samples = parameters(1024);
  Kyb::StorageMatrix<Vec> skl;
  for (auto _ : state)
    for (const Sample& s : samples)
    {
      surface.getDerivatives(s.u, s.v, 2, skl);
      benchmark::DoNotOptimize(skl[0][0]);
    }
  state.SetItemsProcessed(state.iterations() * samples.size());
}
BENCHMARK(BM_SurfaceDerivatives);

// The grid refinement of the surface sampling (steps 7, eps 1e-4).
void BM_SurfaceProjectPoint(benchmark::State& state)
{
  const Kyb::NURBSSurf surface = wavySurface();
  const std::vector<Vec> points = pointsNearSurface(surface, 64);
  for (auto _ : state)
    for (const Vec& p : points)
    {
      double u, v, dist;
      benchmark::DoNotOptimize(surface.projectPoint(p, 0.0, 1.0, 0.0, 1.0, 7, 1e-4, u, v, dist));
    }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_SurfaceProjectPoint);

void BM_SurfaceDistance(benchmark::State& state)
{
  const Kyb::NURBSSurf surface = wavySurface();
  const std::vector<Vec> points = pointsNearSurface(surface, 256);
  for (auto _ : state)
    for (const Vec& p : points)
      benchmark::DoNotOptimize(surface.distance(p, 1e-9));
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_SurfaceDistance);

} // namespace

BENCHMARK_MAIN();
