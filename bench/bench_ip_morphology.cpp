// Canny edges, erosion, dilation, rotation and mirroring on 4096 x 4096
// 8-bit images, each beside its OpenCV counterpart in the same run (both
// single-threaded; results are allocated per call on both sides).
#include "image8.h"
#include "kyb_ip.h"

#include "ip_bench_support.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>
#include <random>

namespace
{
using namespace IPBench;

const Kyb::Image8& plate()
{
  static const auto image = cameraImage<Kyb::Image8>(255, 5);
  return *image;
}

// The plate binarised at its disks (0 inside, 255 outside), with pepper noise:
// what the marker finder erodes.
const Kyb::Image8& binary()
{
  static const auto image = [] {
    auto made = std::make_unique<Kyb::Image8>(plate(), true);
    std::mt19937 random(6);
    std::bernoulli_distribution pepper(0.02);
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x)
        made->setPixel(x, y, (made->getPixel(x, y) < 100 || pepper(random)) ? 0 : 255);
    return made;
  }();
  return *image;
}

cv::Mat matOf(const Kyb::Image8& image)
{
  return IPBench::matOf(image, CV_8U);
}

void BM_Canny_Ours(benchmark::State& state)
{
  const Kyb::Image8& input = plate();
  runOurs(state, [&] { return Kyb::IP::canny(&input, 5, 1.4, 10, 30); });
}

void BM_Canny_OpenCV(benchmark::State& state)
{
  const cv::Mat input = matOf(plate());
  runOpenCV(state, [&] {
    cv::Mat edges;
    cv::Canny(input, edges, 10, 30, 3, true);
    return edges;
  });
}

void BM_Erosion_Ours(benchmark::State& state)
{
  const Kyb::Image8& input = binary();
  runOurs(state, [&] { return Kyb::IP::erosion(&input, Kyb::IP::NEIGHBOURS_8, 2); });
}

void BM_Erosion_OpenCV(benchmark::State& state)
{
  const cv::Mat input = matOf(binary());
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::erode(input, result, kernel);
    return result;
  });
}

void BM_Dilation_Ours(benchmark::State& state)
{
  const Kyb::Image8& input = binary();
  runOurs(state, [&] { return Kyb::IP::dilation(&input, Kyb::IP::NEIGHBOURS_8, 1, Kyb::IP::FILTER_MEAN); });
}

void BM_Dilation_OpenCV(benchmark::State& state)
{
  const cv::Mat input = matOf(binary());
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::dilate(input, result, kernel);
    return result;
  });
}

// Argument: 0, 1, 2 for a quarter, half and three-quarter turn.
void BM_Rotate_Ours(benchmark::State& state)
{
  const auto angle = static_cast<Kyb::IP::Angle_t>(state.range(0));
  const Kyb::Image8& input = plate();
  runOurs(state, [&] { return Kyb::IP::rotateImage(&input, angle); });
}

void BM_Rotate_OpenCV(benchmark::State& state)
{
  const cv::RotateFlags flags[] = {cv::ROTATE_90_COUNTERCLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_CLOCKWISE};
  const cv::RotateFlags flag = flags[state.range(0)];
  const cv::Mat input = matOf(plate());
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::rotate(input, result, flag);
    return result;
  });
}

// Argument: 0, 1, 2 for the horizontal axis, the vertical axis and both.
void BM_Mirror_Ours(benchmark::State& state)
{
  const auto axis = static_cast<Kyb::IP::Axis_t>(state.range(0));
  const Kyb::Image8& input = plate();
  runOurs(state, [&] { return Kyb::IP::mirrorImage(&input, axis); });
}

void BM_Mirror_OpenCV(benchmark::State& state)
{
  const int codes[] = {0, 1, -1};
  const int code = codes[state.range(0)];
  const cv::Mat input = matOf(plate());
  runOpenCV(state, [&] {
    cv::Mat result;
    cv::flip(input, result, code);
    return result;
  });
}

// Thinning of the disks themselves (255 inside, 0 outside), marks of about
// 20 pixels across.
void BM_Thinning_Ours(benchmark::State& state)
{
  static const auto marks = [] {
    auto made = std::make_unique<Kyb::Image8>(plate(), true);
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x)
        made->setPixel(x, y, made->getPixel(x, y) < 100 ? 255 : 0);
    return made;
  }();
  runOurs(state, [&] { return Kyb::IP::thinning(marks.get()); });
}

} // namespace

BENCHMARK(BM_Canny_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Canny_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Erosion_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Erosion_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dilation_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dilation_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate_OpenCV)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mirror_Ours)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mirror_OpenCV)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thinning_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
