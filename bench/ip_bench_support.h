#pragma once

// Test images and timing loops shared by the image-processing benchmarks:
// each operation runs single-threaded beside its OpenCV counterpart, results
// allocated per call on both sides.

#include "image.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <memory>
#include <random>

namespace IPBench
{
constexpr int SIZE = 4096;

// Seeded noise over a gradient with dark disks, like marks on a lit plate.
template <class I>
std::unique_ptr<I> cameraImage(std::uint32_t largest, unsigned seed)
{
  auto image = std::make_unique<I>(SIZE, SIZE);
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0.0, largest / 64.0);
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x)
    {
      double value = largest * (0.3 + 0.4 * (x + y) / (2.0 * SIZE)) + noise(random);
      const int dx = x % 64 - 32, dy = y % 64 - 32;
      if (dx * dx + dy * dy < 100)
        value *= 0.2;
      image->setPixel(x, y, static_cast<typename I::Pixel>(std::clamp(value, 0.0, double(largest))));
    }
  return image;
}

// A copy of the pixels as an OpenCV matrix of the given type.
inline cv::Mat matOf(const Kyb::Image& image, int type)
{
  return cv::Mat(int(image.getHeight()), int(image.getWidth()), type, const_cast<void*>(image.getRawData())).clone();
}

template <class F>
void runOurs(benchmark::State& state, F&& operation)
{
  for (auto _ : state)
  {
    std::unique_ptr<Kyb::Image> result(operation());
    benchmark::DoNotOptimize(result.get());
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}

template <class F>
void runOpenCV(benchmark::State& state, F&& operation)
{
  cv::setNumThreads(1);
  for (auto _ : state)
  {
    cv::Mat result = operation();
    benchmark::DoNotOptimize(result.data);
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}
} // namespace IPBench
