// Point identification on synthetic blocks with uncoded marks: time of a full
// run and its accuracy against the block's truth (counters: share of the marks
// seen in three images that got an id of their own, share of their
// observations that carry an id, ids joining different marks, marks split
// over several ids).
#include "comp_ident_accuracy.h"

#include "KybCalibration.h"
#include "cal_synthetic_block.h"
#include "ellipse_parameter.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
void identification(benchmark::State& state)
{
  Kyb::Cal::TestSupport::BlockOptions options;
  options.images = static_cast<unsigned int>(state.range(0));
  options.points = 100;
  options.uncodedPoints = static_cast<unsigned int>(state.range(1));
  options.seed = 11;
  CalIdentTest::IdentificationScore score;
  for (auto _ : state)
  {
    state.PauseTiming();
    auto block = std::make_unique<Kyb::Cal::TestSupport::SyntheticBlock>(options);
    const auto observations = CalIdentTest::uncodedObservations(*block);
    state.ResumeTiming();
    block->calibration().pointIdentification(1.0, 100.0, 0, Kyb::EllipseParameter(), false, false, true, false, 0.0,
                                             0.0, 0.0);
    state.PauseTiming();
    score = CalIdentTest::scoreIdentification(*block, observations);
    block.reset();
    state.ResumeTiming();
  }
  state.counters["marks"] = score.markRate();
  state.counters["observations"] = score.rate();
  state.counters["falsePairs"] = score.falsePairs;
  state.counters["splitMarks"] = score.splitMarks;
}
} // namespace

BENCHMARK(identification)
    ->Args({8, 250})
    ->Args({16, 1000})
    ->Args({32, 1000})
    ->Args({32, 4000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
