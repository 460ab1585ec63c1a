// 1D and 2D FFTs against FFTW (FFTW_ESTIMATE plans, in place) in the same run.
#include "fft_2d.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <random>
#include <vector>

namespace
{
constexpr std::size_t N1 = std::size_t(1) << 20;
constexpr std::size_t N2 = 1024;

std::vector<double> randomData(std::size_t count)
{
  std::mt19937 random(3);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> data(count);
  for (double& v : data)
    v = value(random);
  return data;
}

void BM_FFT1d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N1);
  std::vector<double> data;
  for (auto _ : state)
  {
    state.PauseTiming();
    data = input;
    state.ResumeTiming();
    Kyb::FFT1d::forward_0(data);
    benchmark::DoNotOptimize(data.data());
  }
}

void BM_FFTW1d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N1);
  auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * N1));
  fftw_plan plan = fftw_plan_dft_1d(int(N1), data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (auto _ : state)
  {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), &data[0][0]);
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
}

void BM_FFT2d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N2 * N2 + 1);
  std::vector<double> data;
  for (auto _ : state)
  {
    state.PauseTiming();
    data = input;
    state.ResumeTiming();
    Kyb::FFT2d::forward(data);
    benchmark::DoNotOptimize(data.data());
  }
}

void BM_FFTW2d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N2 * N2);
  auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * N2 * N2));
  fftw_plan plan = fftw_plan_dft_2d(int(N2), int(N2), data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (auto _ : state)
  {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), &data[0][0]);
    state.ResumeTiming();
    fftw_execute(plan);
    benchmark::DoNotOptimize(data);
  }
  fftw_destroy_plan(plan);
  fftw_free(data);
}
} // namespace

// The system's forward transform has the positive exponent: FFTW_BACKWARD.
BENCHMARK(BM_FFT1d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTW1d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFT2d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FFTW2d)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
