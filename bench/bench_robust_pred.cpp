// Orientation and in-circle tests per second on random points and on nearly
// degenerate ones (nearly collinear, nearly cocircular), which need the exact
// stages. The plain floating-point determinant is the anchor: the cost of exactness.
#include "robust_pred.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using Point = std::array<double, 2>;
using Quad = std::array<Point, 4>;

constexpr std::size_t kCases = 4096;

std::vector<Quad> randomCases()
{
  std::mt19937_64 engine(7);
  std::uniform_real_distribution<> coordinate(-1, 1);
  std::vector<Quad> cases(kCases);
  for (Quad& q : cases)
    for (Point& p : q)
      p = {coordinate(engine), coordinate(engine)};
  return cases;
}

// Points 0..2 nearly on a line, points 0..3 nearly on a circle: every coordinate
// rounded from its exact position, so the floating-point filters cannot decide.
std::vector<Quad> nearlyDegenerateCases(bool collinear)
{
  std::mt19937_64 engine(8);
  std::uniform_real_distribution<> unit(0, 1);
  std::vector<Quad> cases(kCases);
  for (Quad& q : cases)
  {
    const Point centre{unit(engine), unit(engine)};
    const double angle = 6.283185307179586 * unit(engine);
    for (Point& p : q)
    {
      const double t = unit(engine);
      p = collinear ? Point{centre[0] + t * std::cos(angle), centre[1] + t * std::sin(angle)}
                    : Point{centre[0] + std::cos(angle + 6.3 * t), centre[1] + std::sin(angle + 6.3 * t)};
    }
  }
  return cases;
}

double plainOrientation(const double* a, const double* b, const double* c)
{
  return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

template <class Test>
void run(benchmark::State& state, const std::vector<Quad>& cases, Test test)
{
  std::size_t i = 0;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(test(cases[i]));
    i = (i + 1) % cases.size();
  }
  state.SetItemsProcessed(state.iterations());
}

const auto orientation = [](const Quad& q) {
  return RobustPred::Predicate::counterclockwise(false, q[0].data(), q[1].data(), q[2].data());
};
const auto inCircle = [](const Quad& q) {
  return RobustPred::Predicate::incircle(false, q[0].data(), q[1].data(), q[2].data(), q[3].data());
};
const auto plain = [](const Quad& q) { return plainOrientation(q[0].data(), q[1].data(), q[2].data()); };

void orientationRandom(benchmark::State& state)
{
  run(state, randomCases(), orientation);
}
void orientationNearlyCollinear(benchmark::State& state)
{
  run(state, nearlyDegenerateCases(true), orientation);
}
void plainOrientationRandom(benchmark::State& state)
{
  run(state, randomCases(), plain);
}
void inCircleRandom(benchmark::State& state)
{
  run(state, randomCases(), inCircle);
}
void inCircleNearlyCocircular(benchmark::State& state)
{
  run(state, nearlyDegenerateCases(false), inCircle);
}

BENCHMARK(orientationRandom);
BENCHMARK(orientationNearlyCollinear);
BENCHMARK(plainOrientationRandom);
BENCHMARK(inCircleRandom);
BENCHMARK(inCircleNearlyCocircular);
} // namespace
BENCHMARK_MAIN();
