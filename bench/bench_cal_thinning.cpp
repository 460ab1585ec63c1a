// Thinning of object points: the search for the distance that leaves a given
// number of points, and the thinning itself, on N uncoded points uniform in a
// 1000 x 1000 x 300 box, each seen by two oriented images.
#include "KybCALImage.h"
#include "KybCalibration.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace
{
using namespace Kyb;
using namespace Kyb::Cal;

Calibration& calibration(int points)
{
  // Kept to the end of the process: the script-object registry they report
  // to is gone before static destructors would run.
  static auto* calibrations = new std::map<int, std::unique_ptr<Calibration>>;
  std::unique_ptr<Calibration>& c = (*calibrations)[points];
  if (c)
    return *c;
  c = std::make_unique<Calibration>(QStringLiteral("thinning.cal"));
  auto* camera = new Camera(c.get());
  Image* images[2] = {new Image(camera), new Image(camera)};
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int id = 1; id <= points; ++id)
  {
    for (Image* image : images)
    {
      image->setOriented(true);
      image->createPoint(
          id, ImagePoint(ImagePoint::UNCODED, BaVec2d<double>(id, 0), BaVec2d<double>(1, 1), false, false, 3, 3, 0));
    }
    c->createObjectPoint(BaVec3d<double>(1000 * unit(random), 1000 * unit(random), 300 * unit(random)), false, id);
  }
  return *c;
}

void BM_ThinningDistance(benchmark::State& state)
{
  const Calibration& c = calibration(int(state.range(0)));
  unsigned int count = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(c.computeThinningDistance(unsigned(state.range(0) / 4), count));
  state.counters["remaining"] = count;
}
BENCHMARK(BM_ThinningDistance)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Thinning(benchmark::State& state)
{
  Calibration& c = calibration(int(state.range(0)));
  unsigned int count = 0;
  const double distance = c.computeThinningDistance(unsigned(state.range(0) / 4), count);
  for (auto _ : state)
  {
    state.PauseTiming();
    for (auto& [id, point] : c.getObjectPointContainer())
      c.getObjectPoint(id).setUseForBBA(true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(c.objectPointThinning(distance));
  }
}
BENCHMARK(BM_Thinning)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
