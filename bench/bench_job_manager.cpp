// Job manager throughput: one evenly divisible computation on every core
// against the same computation on one worker. The ratio of the two real times
// is the scheduler's parallel speed-up.
#include "kyb_job_manager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
constexpr int JOBS_PER_CORE = 8;
constexpr std::uint32_t STEPS_PER_JOB = 400000;

class MixWorker : public Kyb::Worker
{
public:
  explicit MixWorker(Kyb::JobManager* manager) : Kyb::Worker(LOCK_GUI_OFF, manager) {}

  int job = 0;
  std::uint64_t result = 0;

protected:
  // A serial chain of integer mixing, so that the work cannot be vectorised away.
  void doJob() override
  {
    std::uint64_t x = 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(job);
    for (std::uint32_t i = 0; i < STEPS_PER_JOB; ++i)
      x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull + i;
    result = x;
  }
};

// Every job is ready at once; the results land in a vector indexed by job.
class MixManager : public Kyb::JobManager
{
public:
  explicit MixManager(int jobs) : results(static_cast<std::size_t>(jobs)) {}

  std::vector<std::uint64_t> results;

protected:
  bool hasRemainingJobs() override { return m_next < results.size(); }
  bool isJobReady(Kyb::Worker*) override { return true; }
  void pushJobData(Kyb::Worker* worker) override { static_cast<MixWorker*>(worker)->job = static_cast<int>(m_next++); }
  void fetchJobData(Kyb::Worker* worker) override
  {
    auto* mix = static_cast<MixWorker*>(worker);
    results[static_cast<std::size_t>(mix->job)] = mix->result;
  }

private:
  std::size_t m_next = 0;
};

int cores()
{
  return static_cast<int>(std::thread::hardware_concurrency());
}

void BM_JobManager(benchmark::State& state)
{
  const int workers = static_cast<int>(state.range(0));
  const int jobs = cores() * JOBS_PER_CORE;
  for (auto _ : state)
  {
    MixManager manager(jobs);
    for (int i = 0; i < workers; ++i)
      new MixWorker(&manager);
    manager.startAllWorker();
    manager.waitForWorker();
    benchmark::DoNotOptimize(manager.results.data());
  }
  state.counters["jobs"] = jobs;
}
} // namespace

BENCHMARK(BM_JobManager)->Arg(1)->ArgName("workers")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JobManager)
    ->Apply([](benchmark::internal::Benchmark* b) { b->Arg(cores()); })
    ->ArgName("workers")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
