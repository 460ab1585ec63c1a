#include "kyb_os.h"

#include <benchmark/benchmark.h>

#include <cstring>

using Kyb::OS;

// One block of the given size taken and given back.
static void BM_AllocFree(benchmark::State& state)
{
  const auto size = static_cast<unsigned>(state.range(0));
  for (auto _ : state)
  {
    void* block = OS::allocVirtualMemory(size);
    benchmark::DoNotOptimize(block);
    OS::freeVirtualMemory(block, size);
  }
}
BENCHMARK(BM_AllocFree)->Arg(4096)->Arg(1 << 20)->Arg(64 << 20);

// A buffer that doubles from one page to the given size, as growing vectors do,
// with every page written so that moving it would cost a copy.
static void BM_GrowByDoubling(benchmark::State& state)
{
  const auto target = static_cast<unsigned>(state.range(0));
  for (auto _ : state)
  {
    unsigned size = OS::getpagesize();
    auto* block = static_cast<char*>(OS::allocVirtualMemory(size));
    std::memset(block, 1, size);
    while (size < target)
    {
      block = static_cast<char*>(OS::reallocVirtualMemory(block, size, size * 2));
      std::memset(block + size, 1, size);
      size *= 2;
    }
    OS::freeVirtualMemory(block, size);
  }
}
BENCHMARK(BM_GrowByDoubling)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
