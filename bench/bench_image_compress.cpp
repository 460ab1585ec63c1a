// Compressed image payloads (row differences deflated at level 1) of a 16-bit
// 2048 x 2048 camera-like image, beside OpenCV encoding and decoding the same
// pixels as PNG at compression level 1, the nearest standard equivalent.
#include "image16.h"

#include "kyb_struct_vector.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace
{
constexpr std::uint32_t SIDE = 2048;

// A smooth gradient with a little sensor noise.
const Kyb::Image16& sampleImage()
{
  static const std::unique_ptr<Kyb::Image16> image = [] {
    auto made = std::make_unique<Kyb::Image16>(SIDE, SIDE);
    made->setBpp(12);
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < SIDE; ++y)
      for (std::uint32_t x = 0; x < SIDE; ++x)
      {
        noise = noise * 1664525u + 1013904223u;
        made->setPixel(x, y, static_cast<unsigned short>((x + y + (noise >> 29)) & 0xFFF));
      }
    return made;
  }();
  return *image;
}

cv::Mat sampleMat()
{
  return cv::Mat(SIDE, SIDE, CV_16UC1, const_cast<void*>(sampleImage().getRawData())).clone();
}

void setPixelRate(benchmark::State& state, std::size_t bytes)
{
  state.counters["Mpx/s"] =
      benchmark::Counter(double(SIDE) * SIDE / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes"] = double(bytes);
}

void BM_CompressImage(benchmark::State& state)
{
  Kyb::StructVector<unsigned char> payload;
  for (auto _ : state)
  {
    payload.resize(0);
    sampleImage().compressImage(&payload);
  }
  setPixelRate(state, payload.size());
}
BENCHMARK(BM_CompressImage)->Unit(benchmark::kMillisecond);

void BM_UncompressImage(benchmark::State& state)
{
  Kyb::StructVector<unsigned char> payload;
  sampleImage().compressImage(&payload);
  Kyb::Image16 image(SIDE, SIDE);
  for (auto _ : state)
    benchmark::DoNotOptimize(image.uncompressImage(payload));
  setPixelRate(state, payload.size());
}
BENCHMARK(BM_UncompressImage)->Unit(benchmark::kMillisecond);

void BM_OpenCVEncodePng1(benchmark::State& state)
{
  cv::setNumThreads(1);
  const cv::Mat mat = sampleMat();
  std::vector<unsigned char> encoded;
  for (auto _ : state)
    cv::imencode(".png", mat, encoded, {cv::IMWRITE_PNG_COMPRESSION, 1});
  setPixelRate(state, encoded.size());
}
BENCHMARK(BM_OpenCVEncodePng1)->Unit(benchmark::kMillisecond);

void BM_OpenCVDecodePng1(benchmark::State& state)
{
  cv::setNumThreads(1);
  std::vector<unsigned char> encoded;
  cv::imencode(".png", sampleMat(), encoded, {cv::IMWRITE_PNG_COMPRESSION, 1});
  for (auto _ : state)
    benchmark::DoNotOptimize(cv::imdecode(encoded, cv::IMREAD_UNCHANGED));
  setPixelRate(state, encoded.size());
}
BENCHMARK(BM_OpenCVDecodePng1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
