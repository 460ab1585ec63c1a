// Saving and loading a 16-bit 4096 x 4096 image as TIFF, timed against OpenCV
// writing and reading the same pixels as a TIFF file in the same run. The
// counter "vs_opencv" is our time divided by OpenCV's.
#include "image16.h"

#include "kyb_error.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <unistd.h>

namespace
{
constexpr std::uint32_t SIDE = 4096;

struct BenchImage16 : Kyb::Image16
{
  using Image16::Image16;
  using Image16::loadTiff;
  using Image16::saveTiff;
};

// A gradient with a little noise, so that LZW has something to do.
const BenchImage16& sampleImage()
{
  static const std::unique_ptr<BenchImage16> image = [] {
    auto made = std::make_unique<BenchImage16>(SIDE, SIDE);
    std::uint32_t noise = 12345;
    for (std::uint32_t y = 0; y < SIDE; ++y)
      for (std::uint32_t x = 0; x < SIDE; ++x)
      {
        noise = noise * 1664525u + 1013904223u;
        made->setPixel(x, y, static_cast<unsigned short>((x * 7 + y * 5 + (noise >> 28)) & 0xFFFF));
      }
    return made;
  }();
  return *image;
}

cv::Mat sampleMat()
{
  const BenchImage16& image = sampleImage();
  return cv::Mat(SIDE, SIDE, CV_16UC1, const_cast<void*>(image.getRawData())).clone();
}

using Clock = std::chrono::steady_clock;

class Timer
{
public:
  template <class F>
  void time(F&& work)
  {
    const auto start = Clock::now();
    work();
    m_total += Clock::now() - start;
  }
  double seconds() const { return std::chrono::duration<double>(m_total).count(); }

private:
  Clock::duration m_total{};
};

// Our file and OpenCV's of the same pixels, and the time each side took.
class Comparison
{
public:
  explicit Comparison(const benchmark::State& state)
      : m_lzw(state.range(0) != 0),
        m_ours(m_dir.filePath(QStringLiteral("ours.tif"))),
        m_theirs(QFile::encodeName(m_dir.filePath(QStringLiteral("opencv.tif"))).toStdString()),
        m_image(sampleImage().copy(true)),
        m_mat(sampleMat())
  {
    cv::setNumThreads(1);
    m_image->setCompressed(m_lzw);
  }

  void saveOurs() const
  {
    const int fd = ::open(QFile::encodeName(m_ours).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Kyb::ErrorLog log;
    if (!static_cast<const BenchImage16&>(*m_image).saveTiff(fd, &log))
      std::abort();
    ::close(fd);
  }
  void saveTheirs() const { cv::imwrite(m_theirs, m_mat, {cv::IMWRITE_TIFF_COMPRESSION, m_lzw ? 5 : 1}); }
  void loadOurs() const
  {
    BenchImage16 loaded;
    Kyb::ErrorLog log;
    const int fd = ::open(QFile::encodeName(m_ours).constData(), O_RDONLY);
    if (!loaded.loadTiff(fd, &log))
      std::abort();
    ::close(fd);
  }
  void loadTheirs() const { benchmark::DoNotOptimize(cv::imread(m_theirs, cv::IMREAD_UNCHANGED)); }

  // Times ours as the benchmark's figure and OpenCV's beside it.
  template <class Ours, class Theirs>
  void run(benchmark::State& state, Ours ours, Theirs theirs)
  {
    for (auto _ : state)
    {
      m_oursTime.time(ours);
      state.PauseTiming();
      m_theirsTime.time(theirs);
      state.ResumeTiming();
    }
    state.counters["vs_opencv"] = m_oursTime.seconds() / m_theirsTime.seconds();
    state.SetBytesProcessed(state.iterations() * std::int64_t{SIDE} * SIDE * 2);
  }

private:
  bool m_lzw;
  QTemporaryDir m_dir;
  QString m_ours;
  std::string m_theirs;
  std::unique_ptr<Kyb::Image16> m_image;
  cv::Mat m_mat;
  Timer m_oursTime, m_theirsTime;
};

void BM_SaveTiff16(benchmark::State& state)
{
  Comparison files(state);
  files.run(
      state, [&] { files.saveOurs(); }, [&] { files.saveTheirs(); });
}

void BM_LoadTiff16(benchmark::State& state)
{
  Comparison files(state);
  files.saveOurs();
  files.saveTheirs();
  files.run(
      state, [&] { files.loadOurs(); }, [&] { files.loadTheirs(); });
}
} // namespace

BENCHMARK(BM_SaveTiff16)->ArgName("lzw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTiff16)->ArgName("lzw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
