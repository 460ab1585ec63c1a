// Edge finding on the marker finder's road: rising runs of short profiles and
// radial threshold scans across a bright disc; and the exposure merge of two
// camera-sized 8-bit images.
#include "KybEdgeFinder.h"
#include "image16.h"
#include "image8.h"
#include "kyb_ip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{

constexpr int PROFILE_COUNT = 4096;

// Noisy rising steps of 13 samples, as the refinement profiles look.
const std::vector<std::vector<double>>& profiles()
{
  static const std::vector<std::vector<double>> result = [] {
    std::mt19937 random(5);
    std::normal_distribution<double> noise(0.0, 4.0);
    std::uniform_real_distribution<double> position(4.0, 8.0);
    std::vector<std::vector<double>> all(PROFILE_COUNT, std::vector<double>(13));
    for (auto& profile : all)
    {
      const double edge = position(random);
      for (int i = 0; i < 13; ++i)
        profile[i] = 30.0 + 180.0 / (1.0 + std::exp(-2.0 * (i - edge))) + noise(random);
    }
    return all;
  }();
  return result;
}

void BM_MonotonPart(benchmark::State& state)
{
  const auto& all = profiles();
  std::vector<double>::const_iterator first, last;
  for (auto _ : state)
    for (const auto& profile : all)
    {
      benchmark::DoNotOptimize(Kyb::EdgeFinder::getMonotonPart(profile, &first, &last, 10.0));
      benchmark::DoNotOptimize(first);
    }
  state.SetItemsProcessed(state.iterations() * PROFILE_COUNT);
}
BENCHMARK(BM_MonotonPart);

// A 1024 x 1024 image with a bright disc of radius 300 and a soft rim.
const Kyb::Image8& disc()
{
  static const std::unique_ptr<Kyb::Image8> img = [] {
    auto result = std::make_unique<Kyb::Image8>(1024, 1024);
    for (unsigned y = 0; y < 1024; ++y)
      for (unsigned x = 0; x < 1024; ++x)
      {
        const double r = std::hypot(x + 0.5 - 512.0, y + 0.5 - 512.0);
        result->setPixel(x, y, static_cast<unsigned char>(20.0 + 200.0 / (1.0 + std::exp((r - 300.0) / 1.5))));
      }
    return result;
  }();
  return *img;
}

void BM_ThresholdScanOutwards(benchmark::State& state)
{
  const Kyb::Image8& img = disc();
  constexpr int RAYS = 360;
  int found = 0;
  for (auto _ : state)
    for (int i = 0; i < RAYS; ++i)
    {
      const double angle = 2.0 * M_PI * i / RAYS;
      // Inverted: the scan leaves the bright disc, so the rim is a rise.
      Kyb::BaVec2d<double> edge;
      found += Kyb::EdgeFinder::findEdgeThresholdImg(&img, 120.0, {512.0, 512.0}, {std::cos(angle), std::sin(angle)},
                                                     edge, true, true, true);
    }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * RAYS);
}
BENCHMARK(BM_ThresholdScanOutwards);

void BM_CombineExposures(benchmark::State& state)
{
  const unsigned width = 2048, height = 2048;
  Kyb::Image8 dark(width, height), bright(width, height);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> scene(0, 255);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
    {
      const int v = scene(random);
      dark.setPixel(x, y, static_cast<unsigned char>(v / 2));
      bright.setPixel(x, y, static_cast<unsigned char>(std::min(255, v * 2)));
    }
  Kyb::Image16 merged;
  for (auto _ : state)
    benchmark::DoNotOptimize(Kyb::IP::combine({&dark, &bright}, &merged));
  state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BM_CombineExposures)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
