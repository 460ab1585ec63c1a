// JPEG buffers and PNG streams of a 2048 x 2048 grey and colour image, each
// beside OpenCV encoding and decoding the same pixels in memory with the same
// codec libraries (single-threaded). Rates are pixels per second.
#include "image8.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_struct_vector.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <vector>

namespace
{
constexpr std::uint32_t SIDE = 2048;
constexpr int QUALITY = 90;
constexpr int PNG_LEVEL = 6;

struct BenchImage8 : Kyb::Image8
{
  using Image8::Image8;
  using Image8::loadPNGStream;
};

struct BenchImageColor : Kyb::ImageColor
{
  using ImageColor::ImageColor;
  using ImageColor::loadPNGStream;
};

// Gradients with a little noise: photographs compress neither perfectly nor not at all.
unsigned char sample(std::uint32_t x, std::uint32_t y, std::uint32_t channel, std::uint32_t& noise)
{
  noise = noise * 1664525u + 1013904223u;
  return static_cast<unsigned char>((x * (3 + channel) + y * 2 + (noise >> 29)) & 0xFF);
}

const BenchImage8& greyImage()
{
  static const std::unique_ptr<BenchImage8> image = [] {
    auto made = std::make_unique<BenchImage8>(SIDE, SIDE);
    std::uint32_t noise = 1;
    for (std::uint32_t y = 0; y < SIDE; ++y)
      for (std::uint32_t x = 0; x < SIDE; ++x)
        made->setPixel(x, y, sample(x, y, 0, noise));
    return made;
  }();
  return *image;
}

const BenchImageColor& colourImage()
{
  static const std::unique_ptr<BenchImageColor> image = [] {
    auto made = std::make_unique<BenchImageColor>(SIDE, SIDE);
    std::uint32_t noise = 1;
    for (std::uint32_t y = 0; y < SIDE; ++y)
      for (std::uint32_t x = 0; x < SIDE; ++x)
        made->setPixel(x, y, Kyb::Color(sample(x, y, 0, noise), sample(x, y, 1, noise), sample(x, y, 2, noise)));
    return made;
  }();
  return *image;
}

// The same pixels for OpenCV: grey, or BGR(A) as its codecs expect.
cv::Mat matOf(bool colour)
{
  if (!colour)
    return cv::Mat(SIDE, SIDE, CV_8UC1, const_cast<void*>(greyImage().getRawData())).clone();
  cv::Mat rgba(SIDE, SIDE, CV_8UC4, const_cast<void*>(colourImage().getRawData()));
  cv::Mat bgr;
  cv::cvtColor(rgba, bgr, cv::COLOR_RGBA2BGR);
  return bgr;
}

void setRate(benchmark::State& state)
{
  state.SetItemsProcessed(std::int64_t(state.iterations()) * SIDE * SIDE);
}

void JpegBufferWrite(benchmark::State& state)
{
  const Kyb::Image& image = state.range(0) ? static_cast<const Kyb::Image&>(colourImage()) : greyImage();
  Kyb::StructVector<unsigned char> buffer;
  for (auto _ : state)
    image.writeJPEGToBuffer(&buffer, QUALITY);
  state.counters["bytes"] = buffer.size();
  setRate(state);
}

void JpegBufferRead(benchmark::State& state)
{
  const bool colour = state.range(0) != 0;
  Kyb::StructVector<unsigned char> buffer;
  colour ? colourImage().writeJPEGToBuffer(&buffer, QUALITY) : greyImage().writeJPEGToBuffer(&buffer, QUALITY);
  Kyb::Image8 grey;
  Kyb::ImageColor rgb;
  for (auto _ : state)
    benchmark::DoNotOptimize(colour ? rgb.readJPEGFromBuffer(buffer) : grey.readJPEGFromBuffer(buffer));
  setRate(state);
}

void OpenCvJpegWrite(benchmark::State& state)
{
  cv::setNumThreads(1);
  const cv::Mat mat = matOf(state.range(0) != 0);
  std::vector<uchar> bytes;
  for (auto _ : state)
    cv::imencode(".jpg", mat, bytes, {cv::IMWRITE_JPEG_QUALITY, QUALITY});
  state.counters["bytes"] = double(bytes.size());
  setRate(state);
}

void OpenCvJpegRead(benchmark::State& state)
{
  cv::setNumThreads(1);
  const bool colour = state.range(0) != 0;
  std::vector<uchar> bytes;
  cv::imencode(".jpg", matOf(colour), bytes, {cv::IMWRITE_JPEG_QUALITY, QUALITY});
  for (auto _ : state)
    benchmark::DoNotOptimize(cv::imdecode(bytes, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE));
  setRate(state);
}

std::string pngOf(bool colour)
{
  std::ostringstream out;
  Kyb::ErrorLog log;
  colour ? colourImage().savePNGStream(&out, &log, PNG_LEVEL) : greyImage().savePNGStream(&out, &log, PNG_LEVEL);
  return out.str();
}

void PngStreamWrite(benchmark::State& state)
{
  const bool colour = state.range(0) != 0;
  std::size_t size = 0;
  for (auto _ : state)
    size = pngOf(colour).size();
  state.counters["bytes"] = double(size);
  setRate(state);
}

void PngStreamRead(benchmark::State& state)
{
  const bool colour = state.range(0) != 0;
  const std::string bytes = pngOf(colour);
  BenchImage8 grey;
  BenchImageColor rgba;
  Kyb::ErrorLog log;
  for (auto _ : state)
  {
    std::istringstream in(bytes);
    benchmark::DoNotOptimize(colour ? rgba.loadPNGStream(&in, &log, false) : grey.loadPNGStream(&in, &log, false));
  }
  setRate(state);
}

void OpenCvPngWrite(benchmark::State& state)
{
  cv::setNumThreads(1);
  const cv::Mat mat = matOf(state.range(0) != 0);
  std::vector<uchar> bytes;
  for (auto _ : state)
    cv::imencode(".png", mat, bytes, {cv::IMWRITE_PNG_COMPRESSION, PNG_LEVEL});
  state.counters["bytes"] = double(bytes.size());
  setRate(state);
}

void OpenCvPngRead(benchmark::State& state)
{
  cv::setNumThreads(1);
  const bool colour = state.range(0) != 0;
  std::vector<uchar> bytes;
  cv::imencode(".png", matOf(colour), bytes, {cv::IMWRITE_PNG_COMPRESSION, PNG_LEVEL});
  for (auto _ : state)
    benchmark::DoNotOptimize(cv::imdecode(bytes, colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE));
  setRate(state);
}
} // namespace

// Argument 0: grey, 1: colour.
BENCHMARK(JpegBufferWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvJpegWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegBufferRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvJpegRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngStreamWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvPngWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngStreamRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvPngRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
