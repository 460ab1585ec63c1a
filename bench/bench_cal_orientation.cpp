// Orientation without start values on a synthetic block (c = 3500 px,
// 4096 x 3072, 250 coded points, noise 0.03 px, images on a hemisphere of
// 2000 mm): camera resection against OpenCV's solvePnP (SQPNP; EPNP followed
// by ITERATIVE) and solvePnPRansac, and the relative orientation of image
// pairs against findEssentialMat (RANSAC) + recoverPose, with 0 to 40 % of
// the observations moved by 5 to 20 px; and the whole orientation of an
// unoriented block of 8 or 32 images. OpenCV gets the ideal (undistorted)
// pixels and a distortion-free camera matrix. Counters: success (pose within
// 10 mm and 0.1 degree, or relative rotation within 0.1 degree and base
// direction within 0.5 degree) and the mean error of the successful runs.
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCalibration.h"
#include "cal_synthetic_block.h"

#include "math_transformation.h"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <cmath>
#include <random>

namespace
{
using namespace Kyb;
using namespace Kyb::Cal;

constexpr double MAX_ERROR = 0.5;
constexpr double CENTRE_TOLERANCE = 10.0;
constexpr double ANGLE_TOLERANCE = 0.1 * M_PI / 180.0;
constexpr double BASE_TOLERANCE = 0.5 * M_PI / 180.0;

struct View
{
  const Camera* camera;
  BaVec3d<double> centre;
  BaVec3d<double> angles;
  std::vector<BaPoint2d<double>> pixels;
  std::vector<BaPoint3d<double>> points;
};

struct Scene
{
  std::unique_ptr<TestSupport::SyntheticBlock> block;
  std::vector<View> views;
};

// The block's images, with `outlierPercent` of each image's points moved.
const Scene& scene(int outlierPercent)
{
  static std::map<int, Scene> scenes;
  Scene& s = scenes[outlierPercent];
  if (s.block)
    return s;
  TestSupport::BlockOptions options;
  options.images = 8;
  s.block = std::make_unique<TestSupport::SyntheticBlock>(options);
  const TestSupport::BlockTruth& truth = s.block->truth();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const TestSupport::ImageTruth& imageTruth : truth.images)
  {
    const Image& image = s.block->image(imageTruth.key);
    View view{image.getCamera(), imageTruth.prjCenter, imageTruth.angles, {}, {}};
    for (const auto& [id, point] : image.getPointContainer())
    {
      BaVec2d<double> pixel = point.position;
      if (unit(random) * 100.0 < outlierPercent)
      {
        const double length = 5.0 + 15.0 * unit(random);
        const double direction = 2.0 * M_PI * unit(random);
        pixel = pixel + BaVec2d<double>(length * std::cos(direction), length * std::sin(direction));
      }
      view.pixels.emplace_back(pixel, id);
      view.points.emplace_back(truth.points.at(id), id);
    }
    s.views.push_back(std::move(view));
  }
  return s;
}

double angleBetween(const Transformation& a, const Transformation& b)
{
  // Angle of the rotation a^T b.
  double trace = 0.0;
  for (unsigned int i = 0; i < 3; ++i)
    for (unsigned int k = 0; k < 3; ++k)
      trace += a.getMatrix(i, k) * b.getMatrix(i, k);
  return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0));
}

struct Score
{
  unsigned int runs = 0;
  unsigned int successes = 0;
  double errorSum = 0.0;

  void add(bool success, double error)
  {
    ++runs;
    if (success)
    {
      ++successes;
      errorSum += error;
    }
  }
  void report(benchmark::State& state) const
  {
    state.counters["success"] = runs ? double(successes) / runs : 0.0;
    state.counters["error"] = successes ? errorSum / successes : 0.0;
  }
};

void scorePose(Score& score, const View& view, const BaVec3d<double>& centre, const BaVec3d<double>& angles, bool ok)
{
  const double centreError = (centre - view.centre).length();
  const double angleError =
      angleBetween(Transformation(centre, angles, 1.0), Transformation(view.centre, view.angles, 1.0));
  score.add(ok && centreError < CENTRE_TOLERANCE && angleError < ANGLE_TOLERANCE, centreError);
}

void BM_ResectionOurs(benchmark::State& state)
{
  const Scene& s = scene(int(state.range(0)));
  Score score;
  for (auto _ : state)
    for (const View& view : s.views)
    {
      BaVec3d<double> centre, angles;
      std::vector<int> outliers;
      const double result =
          view.camera->resection(view.pixels, view.points, MAX_ERROR, true, centre, angles, outliers, nullptr);
      scorePose(score, view, centre, angles, result >= 0.0);
    }
  score.report(state);
  state.SetItemsProcessed(state.iterations() * s.views.size());
}

// OpenCV's view of the same camera: ideal pixels and a pinhole matrix.
struct CvView
{
  std::vector<cv::Point2d> pixels;
  std::vector<cv::Point3d> points;
  cv::Matx33d matrix;
};

CvView cvView(const View& view)
{
  CvView cv;
  const Camera& camera = *view.camera;
  const InternalOrientation& io = camera.getOrientation();
  for (std::size_t i = 0; i < view.pixels.size(); ++i)
  {
    BaVec2d<double> ideal;
    camera.uncorrectedPixel(view.pixels[i], ideal);
    cv.pixels.emplace_back(ideal.x, ideal.y);
    cv.points.emplace_back(view.points[i].x, view.points[i].y, view.points[i].z);
  }
  const double cx = double(camera.getImageWidth() / 2) + camera.getHPXOffset() + io.x0;
  const double cy = double(camera.getImageHeight() / 2) + camera.getHPYOffset() - io.y0;
  cv.matrix = cv::Matx33d(io.c, 0.0, cx, 0.0, io.c, cy, 0.0, 0.0, 1.0);
  return cv;
}

// Camera pose of OpenCV's rvec, tvec: R = diag(1, -1, -1) R_cv, X0 = -R_cv^T t.
void fromCv(const cv::Mat& rvec, const cv::Mat& tvec, BaVec3d<double>& centre, BaVec3d<double>& angles)
{
  cv::Matx33d r;
  cv::Rodrigues(rvec, r);
  const cv::Vec3d t(tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2));
  const cv::Vec3d c = -(r.t() * t);
  centre = BaVec3d<double>(c[0], c[1], c[2]);
  const double sign[3] = {1.0, -1.0, -1.0};
  double m[4][4] = {};
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
      m[row][column] = sign[row] * r(row, column);
  m[3][3] = 1.0;
  angles = Transformation(m).getAngles();
}

template <class Solve>
void runCv(benchmark::State& state, Solve solve)
{
  const Scene& s = scene(int(state.range(0)));
  std::vector<CvView> views;
  for (const View& view : s.views)
    views.push_back(cvView(view));
  Score score;
  for (auto _ : state)
    for (std::size_t i = 0; i < views.size(); ++i)
    {
      cv::Mat rvec, tvec;
      const bool ok = solve(views[i], rvec, tvec);
      BaVec3d<double> centre, angles;
      if (ok)
        fromCv(rvec, tvec, centre, angles);
      scorePose(score, s.views[i], centre, angles, ok);
    }
  score.report(state);
  state.SetItemsProcessed(state.iterations() * views.size());
}

void BM_ResectionCvSqpnp(benchmark::State& state)
{
  runCv(state, [](const CvView& v, cv::Mat& rvec, cv::Mat& tvec) {
    return cv::solvePnP(v.points, v.pixels, v.matrix, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_SQPNP);
  });
}

void BM_ResectionCvEpnpIterative(benchmark::State& state)
{
  runCv(state, [](const CvView& v, cv::Mat& rvec, cv::Mat& tvec) {
    return cv::solvePnP(v.points, v.pixels, v.matrix, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_EPNP) &&
           cv::solvePnP(v.points, v.pixels, v.matrix, cv::noArray(), rvec, tvec, true, cv::SOLVEPNP_ITERATIVE);
  });
}

void BM_ResectionCvRansac(benchmark::State& state)
{
  runCv(state, [](const CvView& v, cv::Mat& rvec, cv::Mat& tvec) {
    return cv::solvePnPRansac(v.points, v.pixels, v.matrix, cv::noArray(), rvec, tvec, false, 1000,
                              float(2.0 * MAX_ERROR));
  });
}

BENCHMARK(BM_ResectionOurs)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResectionCvSqpnp)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResectionCvEpnpIterative)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResectionCvRansac)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// Image pairs of the block that share at least 20 points.
std::vector<std::pair<std::size_t, std::size_t>> imagePairs(const Scene& s)
{
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t a = 0; a < s.views.size(); ++a)
    for (std::size_t b = a + 1; b < s.views.size(); ++b)
    {
      unsigned int common = 0;
      for (const BaPoint2d<double>& p : s.views[a].pixels)
        for (const BaPoint2d<double>& q : s.views[b].pixels)
          common += p.index == q.index ? 1 : 0;
      if (common >= 20)
        pairs.emplace_back(a, b);
    }
  return pairs;
}

// Relative rotation (camera 1 to camera 2) and base direction in camera 1.
void scoreRelative(Score& score, const View& view1, const View& view2, const Transformation& r1,
                   const Transformation& r2, const BaVec3d<double>& base, bool ok)
{
  Transformation trueRelative = Transformation(BaVec3d<double>(), view1.angles, 1.0).inverse();
  trueRelative.append(Transformation(BaVec3d<double>(), view2.angles, 1.0));
  Transformation relative = r1.inverse();
  relative.append(r2);
  BaVec3d<double> trueBase =
      Transformation(BaVec3d<double>(), view1.angles, 1.0).rotateVector(view2.centre - view1.centre);
  trueBase.normalize();
  BaVec3d<double> foundBase = base;
  foundBase.normalize();
  const double angleError = angleBetween(relative, trueRelative);
  score.add(ok && angleError < ANGLE_TOLERANCE && foundBase.angle(trueBase) < BASE_TOLERANCE,
            angleError * 180.0 / M_PI);
}

void BM_RelativeOurs(benchmark::State& state)
{
  const Scene& s = scene(int(state.range(0)));
  const auto pairs = imagePairs(s);
  Score score;
  for (auto _ : state)
    for (const auto& [a, b] : pairs)
    {
      const View& v1 = s.views[a];
      const View& v2 = s.views[b];
      BaVec3d<double> c1, a1, c2, a2;
      std::vector<BaPoint3d<double>> model;
      std::vector<int> erroneous;
      const double result = Orientation::relativeOrientationPoints(
          v1.pixels, *v1.camera, v2.pixels, *v2.camera, MAX_ERROR, c1, a1, c2, a2, model, erroneous, nullptr);
      const Transformation r1(BaVec3d<double>(), a1, 1.0);
      scoreRelative(score, v1, v2, r1, Transformation(BaVec3d<double>(), a2, 1.0), r1.rotateVector(c2 - c1),
                    result >= 0.0 && result <= MAX_ERROR);
    }
  score.report(state);
  state.SetItemsProcessed(state.iterations() * pairs.size());
}

void BM_RelativeCvEssential(benchmark::State& state)
{
  const Scene& s = scene(int(state.range(0)));
  const auto pairs = imagePairs(s);
  struct CvPair
  {
    std::vector<cv::Point2d> pixels1;
    std::vector<cv::Point2d> pixels2;
    cv::Matx33d matrix;
  };
  std::vector<CvPair> cvPairs;
  for (const auto& [a, b] : pairs)
  {
    const CvView v1 = cvView(s.views[a]);
    const CvView v2 = cvView(s.views[b]);
    CvPair pair{{}, {}, v1.matrix};
    for (std::size_t i = 0; i < s.views[a].pixels.size(); ++i)
      for (std::size_t k = 0; k < s.views[b].pixels.size(); ++k)
        if (s.views[a].pixels[i].index == s.views[b].pixels[k].index)
        {
          pair.pixels1.push_back(v1.pixels[i]);
          pair.pixels2.push_back(v2.pixels[k]);
        }
    cvPairs.push_back(pair);
  }
  // OpenCV's camera frame is ours turned about x by half a turn.
  const double flip[4][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}};
  Score score;
  for (auto _ : state)
    for (std::size_t i = 0; i < cvPairs.size(); ++i)
    {
      const CvPair& p = cvPairs[i];
      cv::Mat mask;
      const cv::Mat essential =
          cv::findEssentialMat(p.pixels1, p.pixels2, p.matrix, cv::RANSAC, 0.999, 2.0 * MAX_ERROR, mask);
      cv::Matx33d r;
      cv::Vec3d t;
      const bool ok = essential.rows == 3 && cv::recoverPose(essential, p.pixels1, p.pixels2, p.matrix, r, t, mask) > 0;
      // x2 = R x1 + t in OpenCV frames: camera 2 sits at -R^T t in camera 1.
      double m[4][4] = {};
      for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
          m[row][column] = r(row, column);
      m[3][3] = 1.0;
      Transformation relative(m);
      relative.prepend(Transformation(flip));
      relative.append(Transformation(flip));
      const cv::Vec3d base = -(r.t() * t);
      scoreRelative(score, s.views[pairs[i].first], s.views[pairs[i].second], Transformation(), relative,
                    BaVec3d<double>(base[0], -base[1], -base[2]), ok);
    }
  score.report(state);
  state.SetItemsProcessed(state.iterations() * cvPairs.size());
}

BENCHMARK(BM_RelativeOurs)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelativeCvEssential)->Arg(0)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMillisecond);

// The whole orientation of an unoriented block without object points.
void BM_OrientationOfBlock(benchmark::State& state)
{
  TestSupport::BlockOptions options;
  options.images = unsigned(state.range(0));
  options.oriented = false;
  options.withObjectPoints = false;
  unsigned int runs = 0;
  unsigned int successes = 0;
  unsigned int trials = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    TestSupport::SyntheticBlock block(options);
    state.ResumeTiming();
    ++runs;
    successes += block.calibration().orientation(1.0, 1.0, 0.5, 0, 50, 20.0, true, false, 0.0, &trials) ? 1 : 0;
  }
  state.counters["success"] = runs ? double(successes) / runs : 0.0;
  state.counters["trials"] = trials;
}

BENCHMARK(BM_OrientationOfBlock)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
