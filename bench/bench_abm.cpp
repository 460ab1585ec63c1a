// Field matching of a 2048 x 2048 image pair (facets 19 x 19 at step 15, a
// known sub-pixel shift) against OpenCV's DIS optical flow and against
// normalised template matching with a parabolic sub-pixel peak on the same
// facet grid. Each benchmark reports the RMS error of the recovered shift at
// the facet centres in pixels ("rms_px").
#include "abm_facets.h"
#include "abm_progress.h"

#include "image8.h"
#include "kyb_error.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <cmath>
#include <memory>

namespace
{
using Kyb::BaVec2d;
namespace ABM = Kyb::ABM;
using namespace Kyb::ABM;

constexpr unsigned int SIZE = 2048;
constexpr unsigned int FACET = 19;
constexpr unsigned int STEP = 15;
constexpr unsigned int MARGIN = 16;
constexpr unsigned int GRID = (SIZE - 2 * MARGIN - FACET) / STEP + 1;
const BaVec2d<double> SHIFT(0.37, -0.61);
// Template matching searches this far around the facet.
constexpr int SEARCH_RADIUS = 3;

// A band-limited texture: content at P of the unshifted texture lies at
// P + (sx, sy).
cv::Mat texture(double sx, double sy)
{
  cv::Mat image(SIZE, SIZE, CV_8UC1);
  for (unsigned int y = 0; y < SIZE; ++y)
    for (unsigned int x = 0; x < SIZE; ++x)
    {
      const double u = x + 0.5 - sx, v = y + 0.5 - sy;
      const double g = 128 + 40 * std::sin(u * 0.61 + 0.9 * std::sin(v * 0.13)) * std::cos(v * 0.47) +
                       30 * std::sin(u * 0.23 - v * 0.31) + 25 * std::cos(u * 0.11 + v * 0.71) +
                       15 * std::sin(0.5 * u + 0.43 * v + 2 * std::sin(u * 0.017));
      image.at<unsigned char>(int(y), int(x)) = cv::saturate_cast<unsigned char>(g);
    }
  return image;
}

struct Pair
{
  cv::Mat ref = texture(0, 0);
  cv::Mat search = texture(SHIFT.x, SHIFT.y);
};

const Pair& images()
{
  static const Pair pair;
  return pair;
}

std::unique_ptr<Kyb::Image8> toImage(const cv::Mat& mat)
{
  auto image = std::make_unique<Kyb::Image8>(SIZE, SIZE);
  for (unsigned int y = 0; y < SIZE; ++y)
    std::copy_n(mat.ptr<unsigned char>(int(y)), SIZE, (*image->getMatrix())[y]);
  return image;
}

BaVec2d<double> facetOrigin(unsigned int x, unsigned int y)
{
  return {double(MARGIN + x * STEP), double(MARGIN + y * STEP)};
}

// Facet corners are pixel borders: the facet covers FACET pixels a side.
Facets referenceGrid()
{
  Facets grid(GRID, GRID);
  for (unsigned int y = 0; y < GRID; ++y)
    for (unsigned int x = 0; x < GRID; ++x)
    {
      const BaVec2d<double> o = facetOrigin(x, y);
      Facet& f = grid(y, x);
      f[0] = o;
      f[1] = o + BaVec2d<double>(FACET, 0);
      f[2] = o + BaVec2d<double>(FACET, FACET);
      f[3] = o + BaVec2d<double>(0, FACET);
      f.setUseable(true);
    }
  return grid;
}

double rms(double sumSquares, unsigned int count)
{
  return count ? std::sqrt(sumSquares / count) : -1.0;
}

void BM_ABMField(benchmark::State& state)
{
  const Pair& pair = images();
  const auto ref = toImage(pair.ref);
  const auto search = toImage(pair.search);
  const Facets reference = referenceGrid();
  Parameter param;
  param.setInterpolationMethod(Interpolation_t(state.range(0)));
  param.setAccuracy(0.01);
  const std::set<FacetID, FacetIDCompare> starts = {FacetID{GRID / 2, GRID / 2}};
  Facets result;
  for (auto _ : state)
  {
    state.PauseTiming();
    result = Facets(GRID, GRID);
    result(GRID / 2, GRID / 2) = reference(GRID / 2, GRID / 2);
    const unsigned int job = ABM::Progress::registerJob(QStringLiteral("bench"));
    Kyb::ErrorLog log;
    state.ResumeTiming();
    result.match(job, reference, FACET, FACET, double(STEP) / FACET, double(STEP) / FACET, param, starts, ref.get(),
                 search.get(), nullptr, &log);
    state.PauseTiming();
    ABM::Progress::unregisterJob(job);
    ABM::Progress::clearLog();
    state.ResumeTiming();
  }
  double sum = 0;
  unsigned int count = 0;
  for (unsigned int y = 0; y < GRID; ++y)
    for (unsigned int x = 0; x < GRID; ++x)
      if (result(y, x).isValid())
      {
        const BaVec2d<double> d = result(y, x).getCenter() - reference(y, x).getCenter() - SHIFT;
        sum += d.dot(d);
        ++count;
      }
  state.counters["rms_px"] = rms(sum, count);
  state.counters["matched"] = count;
  state.counters["facets"] = GRID * GRID;
}

void BM_OpenCV_DIS(benchmark::State& state)
{
  const Pair& pair = images();
  cv::Ptr<cv::DISOpticalFlow> dis = cv::DISOpticalFlow::create(cv::DISOpticalFlow::PRESET_MEDIUM);
  cv::Mat flow;
  for (auto _ : state)
    dis->calc(pair.ref, pair.search, flow);
  double sum = 0;
  for (unsigned int y = 0; y < GRID; ++y)
    for (unsigned int x = 0; x < GRID; ++x)
    {
      // The facet centre lies on a pixel centre: FACET is odd.
      const BaVec2d<double> c = facetOrigin(x, y) + BaVec2d<double>(FACET / 2, FACET / 2);
      const cv::Vec2f f = flow.at<cv::Vec2f>(int(c.y), int(c.x));
      const double dx = f[0] - SHIFT.x, dy = f[1] - SHIFT.y;
      sum += dx * dx + dy * dy;
    }
  state.counters["rms_px"] = rms(sum, GRID * GRID);
}

// Vertex of the parabola through three samples, relative to the middle one.
double parabolicPeak(float left, float centre, float right)
{
  const double denominator = double(left) - 2.0 * centre + right;
  return denominator < 0 ? 0.5 * (double(left) - right) / denominator : 0.0;
}

void BM_OpenCV_MatchTemplate(benchmark::State& state)
{
  const Pair& pair = images();
  std::vector<cv::Point2d> found(std::size_t(GRID) * GRID);
  for (auto _ : state)
    cv::parallel_for_(cv::Range(0, int(GRID * GRID)), [&](const cv::Range& range) {
      cv::Mat score;
      for (int k = range.start; k < range.end; ++k)
      {
        const BaVec2d<double> o = facetOrigin(unsigned(k) % GRID, unsigned(k) / GRID);
        const cv::Rect facet(int(o.x), int(o.y), FACET, FACET);
        const cv::Rect window(facet.x - SEARCH_RADIUS, facet.y - SEARCH_RADIUS, FACET + 2 * SEARCH_RADIUS,
                              FACET + 2 * SEARCH_RADIUS);
        cv::matchTemplate(pair.search(window), pair.ref(facet), score, cv::TM_CCOEFF_NORMED);
        cv::Point peak;
        cv::minMaxLoc(score, nullptr, nullptr, nullptr, &peak);
        double dx = 0, dy = 0;
        if (peak.x > 0 && peak.x + 1 < score.cols)
          dx = parabolicPeak(score.at<float>(peak.y, peak.x - 1), score.at<float>(peak.y, peak.x),
                             score.at<float>(peak.y, peak.x + 1));
        if (peak.y > 0 && peak.y + 1 < score.rows)
          dy = parabolicPeak(score.at<float>(peak.y - 1, peak.x), score.at<float>(peak.y, peak.x),
                             score.at<float>(peak.y + 1, peak.x));
        found[std::size_t(k)] = {peak.x - SEARCH_RADIUS + dx, peak.y - SEARCH_RADIUS + dy};
      }
    });
  double sum = 0;
  for (const cv::Point2d& p : found)
    sum += (p.x - SHIFT.x) * (p.x - SHIFT.x) + (p.y - SHIFT.y) * (p.y - SHIFT.y);
  state.counters["rms_px"] = rms(sum, GRID * GRID);
}
} // namespace

BENCHMARK(BM_ABMField)
    ->ArgName("interpolation")
    ->Arg(INTERPOLATION_BILINEAR)
    ->Arg(INTERPOLATION_BSPLINE)
    ->Arg(INTERPOLATION_CATMULL)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OpenCV_DIS)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCV_MatchTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
