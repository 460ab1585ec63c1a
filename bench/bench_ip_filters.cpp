// Neighbourhood filters, local binarisation and point operations on
// 4096 x 4096 camera-like images, each beside its OpenCV counterpart in the
// same run (both single-threaded; results are allocated per call on both sides).
#include "image16.h"
#include "image8.h"
#include "kyb_ip.h"

#include "ip_bench_support.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <random>

namespace
{
using namespace IPBench;

const Kyb::Image8& image8()
{
  static const auto image = cameraImage<Kyb::Image8>(255, 1);
  return *image;
}

const Kyb::Image16& image16()
{
  static const auto image = [] {
    auto made = cameraImage<Kyb::Image16>(4095, 2);
    made->setBpp(12);
    return made;
  }();
  return *image;
}

const Kyb::Image& ourImage(int depth)
{
  return depth == 8 ? static_cast<const Kyb::Image&>(image8()) : image16();
}

cv::Mat matOf(int depth)
{
  return IPBench::matOf(ourImage(depth), depth == 8 ? CV_8U : CV_16U);
}

// Arguments: bit depth, window size.
void BM_Median(benchmark::State& state)
{
  const auto size = static_cast<std::uint32_t>(state.range(1));
  const Kyb::Image* source = &ourImage(state.range(0));
  runOurs(state, [&] { return Kyb::IP::medianFilter(source, size); });
}
void BM_MedianOpenCV(benchmark::State& state)
{
  const cv::Mat source = matOf(state.range(0));
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::medianBlur(source, result, static_cast<int>(state.range(1)));
    return result;
  });
}

void BM_Average(benchmark::State& state)
{
  const auto size = static_cast<std::uint32_t>(state.range(1));
  const Kyb::Image* source = &ourImage(state.range(0));
  runOurs(state, [&] { return Kyb::IP::averageFilter(source, size); });
}
void BM_AverageOpenCV(benchmark::State& state)
{
  const cv::Mat source = matOf(state.range(0));
  const int size = static_cast<int>(state.range(1));
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::blur(source, result, cv::Size(size, size));
    return result;
  });
}

// The marker finder's call: window 15 x 15, 7 cells per side, factor 0.5.
void BM_LocalBinarization(benchmark::State& state)
{
  const Kyb::Image* source = &ourImage(state.range(0));
  runOurs(state, [&] { return Kyb::IP::localBinarization(source, 15, 15, 0.5, 5, 7); });
}
void BM_LocalBinarizationOpenCV(benchmark::State& state)
{
  const cv::Mat source = matOf(8);
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::adaptiveThreshold(source, result, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 15, -5);
    return result;
  });
}

void BM_ConvertTo8Bit(benchmark::State& state)
{
  const Kyb::Image* source = &ourImage(16);
  runOurs(state, [&] { return Kyb::IP::convertTo8Bit(source); });
}
void BM_ConvertTo8BitOpenCV(benchmark::State& state)
{
  const cv::Mat source = matOf(16);
  runOpenCV(state, [&] {
    double lo = 0, hi = 0;
    cv::minMaxLoc(source, &lo, &hi);
    cv::Mat result;
    const double factor = 256.0 / (hi - lo + 1);
    source.convertTo(result, CV_8U, factor, -lo * factor);
    return result;
  });
}

// The frame grabber's reference subtraction, in place.
void BM_SubtractInPlace(benchmark::State& state)
{
  const int depth = static_cast<int>(state.range(0));
  std::unique_ptr<Kyb::Image> frame(ourImage(depth).copy(true));
  std::unique_ptr<Kyb::Image> reference(Kyb::IP::addConstant(frame.get(), -20, Kyb::IP::CONSTADD_CLIP));
  for (auto _ : state)
  {
    Kyb::IP::subtractImages(frame.get(), frame.get(), reference.get(), Kyb::IP::SUB_CLIP);
    benchmark::DoNotOptimize(frame->getRawData());
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}
void BM_SubtractInPlaceOpenCV(benchmark::State& state)
{
  cv::setNumThreads(1);
  cv::Mat frame = matOf(static_cast<int>(state.range(0)));
  cv::Mat reference;
  cv::subtract(frame, cv::Scalar(20), reference);
  for (auto _ : state)
  {
    cv::subtract(frame, reference, frame);
    benchmark::DoNotOptimize(frame.data);
  }
  state.SetItemsProcessed(state.iterations() * SIZE * SIZE);
}

} // namespace

BENCHMARK(BM_Median)->Args({8, 5})->Args({8, 15})->Args({16, 5})->Args({16, 15})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianOpenCV)->Args({8, 5})->Args({8, 15})->Args({16, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Average)->Args({8, 5})->Args({8, 15})->Args({16, 5})->Args({16, 15})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AverageOpenCV)->Args({8, 5})->Args({8, 15})->Args({16, 5})->Args({16, 15})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalBinarization)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalBinarizationOpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTo8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertTo8BitOpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtractInPlace)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubtractInPlaceOpenCV)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
