// Whole-image marker search on generated targets (1280 x 1024 with 200 marks,
// 2048 x 2048 with 2,000 marks; radii 2.5 to 20 px, axis ratios 1 to 0.5, 30 %
// coded, blur, noise sigma 2, an illumination gradient) against OpenCV's
// adaptiveThreshold + connectedComponentsWithStats + fitEllipseDirect on the
// same images, single-threaded and on all cores. The counters give recall,
// false marks, centre RMS (R >= 4 px) and code errors of our search.
#include "target_generator.h"

#include "image8.h"
#include "kyb_os.h"
#include "multi_ellipse_finder.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <thread>

namespace
{
using namespace Kyb;

struct BenchScene
{
  ImageTest::Scene scene;
  std::unique_ptr<Image8> image;
  cv::Mat mat;
};

const BenchScene& benchScene(int index)
{
  static BenchScene scenes[2];
  BenchScene& s = scenes[index];
  if (s.image)
    return s;
  s.scene.width = index == 0 ? 1280 : 2048;
  s.scene.height = index == 0 ? 1024 : 2048;
  s.scene.blurSigma = 0.7;
  s.scene.noiseSigma = 2.0;
  s.scene.gradient = 0.02;
  s.scene.seed = 11 + unsigned(index);
  ImageTest::RandomMarks spec;
  spec.count = index == 0 ? 200 : 2000;
  spec.codedShare = index == 0 ? 0.3 : 0.1;
  spec.maxRadius = index == 0 ? 20.0 : 12.0;
  s.scene.marks = ImageTest::randomMarks(s.scene, spec);
  s.image = ImageTest::renderImage8(s.scene);
  s.mat = cv::Mat(int(s.scene.height), int(s.scene.width), CV_8UC1);
  for (std::uint32_t y = 0; y < s.scene.height; ++y)
    for (std::uint32_t x = 0; x < s.scene.width; ++x)
      s.mat.at<unsigned char>(int(y), int(x)) = s.image->getPixel(x, y);
  return s;
}

int threadsOf(const benchmark::State& state)
{
  return state.range(1) == 0 ? int(std::thread::hardware_concurrency()) : int(state.range(1));
}

void BM_FindEllipses(benchmark::State& state)
{
  const BenchScene& s = benchScene(int(state.range(0)));
  OS::setNumberOfCPUs(threadsOf(state));
  MultiEllipseFinder finder;
  finder.setImages({s.image.get()});
  EllipseParameter parameter;
  parameter.setWhiteOnBlack(false);
  for (auto _ : state)
    finder.findEllipses(false, parameter);
  const ImageTest::MatchResult match = ImageTest::matchMarks(s.scene.marks, finder.getEllipses()[0]);
  state.counters["marks"] = double(s.scene.marks.size());
  state.counters["recall"] = double(match.matched) / double(s.scene.marks.size());
  state.counters["false"] = match.falseMarks;
  state.counters["rms"] = match.centreRms;
  state.counters["coded"] = match.codedTotal;
  state.counters["read"] = match.codedRead;
  state.counters["wrong"] = match.wrongCodes;
  OS::setNumberOfCPUs(0);
}

void BM_OpenCVPipeline(benchmark::State& state)
{
  const BenchScene& s = benchScene(int(state.range(0)));
  cv::setNumThreads(threadsOf(state));
  std::vector<Ellipse> found;
  for (auto _ : state)
  {
    found.clear();
    cv::Mat binary, labels, stats, centroids;
    cv::adaptiveThreshold(s.mat, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, 15, 42);
    const int count = cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Point2f> outline;
    for (int label = 1; label < count; ++label)
    {
      if (stats.at<int>(label, cv::CC_STAT_AREA) < 6)
        continue;
      const int x0 = stats.at<int>(label, cv::CC_STAT_LEFT), y0 = stats.at<int>(label, cv::CC_STAT_TOP);
      const int w = stats.at<int>(label, cv::CC_STAT_WIDTH), h = stats.at<int>(label, cv::CC_STAT_HEIGHT);
      outline.clear();
      for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
          if (labels.at<int>(y, x) != label)
            continue;
          const bool border = x == 0 || y == 0 || x + 1 == labels.cols || y + 1 == labels.rows ||
                              labels.at<int>(y, x - 1) != label || labels.at<int>(y, x + 1) != label ||
                              labels.at<int>(y - 1, x) != label || labels.at<int>(y + 1, x) != label;
          if (border)
            outline.emplace_back(float(x + 0.5), float(y + 0.5));
        }
      if (outline.size() < 6)
        continue;
      const cv::RotatedRect fit = cv::fitEllipseDirect(outline);
      found.emplace_back(BaPoint2d<double>(fit.center.x, fit.center.y, -1), fit.size.width / 2.0, fit.size.height / 2.0,
                         0.0);
    }
  }
  const ImageTest::MatchResult match = ImageTest::matchMarks(s.scene.marks, found);
  state.counters["recall"] = double(match.matched) / double(s.scene.marks.size());
  state.counters["false"] = match.falseMarks;
  state.counters["rms"] = match.centreRms;
}

// Arguments: scene (0: 1280 x 1024, 200 marks; 1: 2048 x 2048, 2,000 marks), threads (0: all cores).
void sceneArguments(benchmark::internal::Benchmark* bench)
{
  for (int scene : {0, 1})
    for (int threads : {1, 0})
      bench->Args({scene, threads});
  bench->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_FindEllipses)->Apply(sceneArguments);
BENCHMARK(BM_OpenCVPipeline)->Apply(sceneArguments);

} // namespace
BENCHMARK_MAIN();
