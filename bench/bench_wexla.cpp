// Orthogonal-distance fits (start values and iteration) of sphere, cylinder
// and cone to noisy points: measuring points per second.
#include "wx_element.h"
#include "wx_objects.h"
#include "wx_start.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using Point = std::array<double, 3>;

// Points of the shape in its own frame (axis z), tilted by a fixed rotation
// and shifted, with normal noise of 0.01 along the surface normal.
std::vector<Point> makePoints(int shape, size_t n)
{
  std::mt19937_64 engine(11);
  std::uniform_real_distribution<> angle(-M_PI, M_PI), height(-5, 5), lat(-1.2, 1.2);
  std::normal_distribution<> noise(0, 0.01);
  const double c = std::cos(0.3), s = std::sin(0.3);
  std::vector<Point> points(n);
  for (Point& p : points)
  {
    const double t = angle(engine), e = noise(engine);
    double x, y, z;
    if (shape == 0)
    {
      const double b = lat(engine), r = 10 + e;
      x = r * std::cos(b) * std::cos(t), y = r * std::cos(b) * std::sin(t), z = r * std::sin(b);
    }
    else if (shape == 1)
    {
      const double r = 4 + e;
      x = r * std::cos(t), y = r * std::sin(t), z = height(engine);
    }
    else
    {
      const double a = 0.4, d = 2 + std::fabs(height(engine));
      const double rho = d * std::sin(a) + e * std::cos(a);
      x = rho * std::cos(t), y = rho * std::sin(t), z = d * std::cos(a) - e * std::sin(a);
    }
    p = {x + 1, c * y - s * z + 2, s * y + c * z - 3};
  }
  return points;
}

D3D::objekt_t* typeOf(int shape)
{
  return shape == 0 ? &D3D::kugel_obj : shape == 1 ? &D3D::zylinder_obj : &D3D::kegel_obj;
}

void BM_Fit(benchmark::State& state)
{
  const int shape = static_cast<int>(state.range(0));
  const size_t n = static_cast<size_t>(state.range(1));
  const std::vector<Point> points = makePoints(shape, n);
  for (auto _ : state)
  {
    D3D::FElement e(typeOf(shape));
    if (e.MpAnzAendern(static_cast<uint32_t>(n)) != 1)
      state.SkipWithError("out of memory");
    for (size_t i = 0; i < n; ++i)
      std::copy(points[i].begin(), points[i].end(), e.mp[i]);
    e.Grob();
    state.counters["accepted"] = e.Bestfit(1e-9);
    state.counters["fabw"] = e.fabw;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n));
}
} // namespace

BENCHMARK(BM_Fit)
    ->ArgNames({"shape", "points"})
    ->ArgsProduct({{0, 1, 2}, {10000, 1000000}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
