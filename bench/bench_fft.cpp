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

// Times `transform` on a fresh copy of `input` in every iteration.
template <class Transform>
void runOnCopies(benchmark::State& state, const std::vector<double>& input, double* data, Transform transform)
{
  for (auto _ : state)
  {
    state.PauseTiming();
    std::copy(input.begin(), input.end(), data);
    state.ResumeTiming();
    transform();
    benchmark::DoNotOptimize(data);
  }
}

void BM_FFT1d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N1);
  std::vector<double> data(input.size());
  runOnCopies(state, input, data.data(), [&] { Kyb::FFT1d::forward_0(data); });
}

void BM_FFTW1d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N1);
  auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * N1));
  fftw_plan plan = fftw_plan_dft_1d(int(N1), data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  runOnCopies(state, input, &data[0][0], [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(data);
}

// The one-based 2D layout keeps element 0 in front of the samples.
void BM_FFT2d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N2 * N2 + 1);
  std::vector<double> data(input.size());
  runOnCopies(state, input, data.data(), [&] { Kyb::FFT2d::forward(data); });
}

void BM_FFTW2d(benchmark::State& state)
{
  const std::vector<double> input = randomData(2 * N2 * N2);
  auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * N2 * N2));
  fftw_plan plan = fftw_plan_dft_2d(int(N2), int(N2), data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
  runOnCopies(state, input, &data[0][0], [&] { fftw_execute(plan); });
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
