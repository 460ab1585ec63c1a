// The camera model and the spatial intersection of the calibration against
// OpenCV on a synthetic block (16 images of one camera, c = 3500 px, 4096 x 3072,
// 1000 points, noise sigma 0.03 px; r0 = 0 so that OpenCV's model maps exactly):
// - projection of all points of one image: Camera::computeImagePoint vs
//   cv::projectPoints (counter: largest pixel difference);
// - undistortion of all image points of one image: Camera::uncorrectedPixel vs
//   cv::undistortPoints with 20 iterations (counter: largest pixel difference);
// - intersection per point: Intersection::compute (iterated, full model) and
//   computeLinear on two views and on all views vs cv::triangulatePoints on two
//   views after cv::undistortPoints (counter: mean distance to the true point, mm).
// The parameter mapping: fx = c(1 + e1), fy = c, cx = w/2 + hx + (1 + e1) x0,
// cy = h/2 + hy - y0, k1 = a1 c^2, k2 = a2 c^4, k3 = a3 c^6, p1 = -b2 c,
// p2 = b1 c; R_cv = diag(1, -1, -1) R, t_cv = -R_cv X0.
#include "cal_synthetic_block.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "math_transformation.h"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace
{
using namespace Kyb;
using namespace Kyb::Cal;
using V2 = BaVec2d<double>;
using V3 = BaVec3d<double>;

struct Scene
{
  Scene()
  {
    TestSupport::BlockOptions options;
    options.images = 16;
    options.points = 1000;
    block = std::make_unique<TestSupport::SyntheticBlock>(options);
    camera = block->calibration().getCameraById(1);
    camera->setR0(0.0);
    // Measurements of the r0 = 0 camera: the true points projected again plus noise.
    for (const TestSupport::ImageTruth& truth : block->truth().images)
    {
      Image& image = block->image(truth.key);
      for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
      {
        V2 exact;
        image.computeImagePoint(block->truth().points.at(it->first), exact);
        it->second.position = exact + (it->second.position - block->truth().pixels.at({truth.key, it->first}));
      }
    }
  }

  cv::Matx33d cameraMatrix() const
  {
    const InternalOrientation& io = camera->getOrientation();
    const double fx = io.c * (1.0 + io.e1);
    const double cx = camera->getImageWidth() / 2 + camera->getHPXOffset() + (1.0 + io.e1) * io.x0;
    const double cy = camera->getImageHeight() / 2 + camera->getHPYOffset() - io.y0;
    return {fx, 0.0, cx, 0.0, io.c, cy, 0.0, 0.0, 1.0};
  }

  cv::Mat distortion() const
  {
    const InternalOrientation& io = camera->getOrientation();
    const double c2 = io.c * io.c;
    return (cv::Mat_<double>(1, 5) << io.a1 * c2, io.a2 * c2 * c2, -io.b2 * io.c, io.b1 * io.c, io.a3 * c2 * c2 * c2);
  }

  // R_cv and t_cv of an exterior orientation.
  static void pose(const V3& centre, const V3& angles, cv::Matx33d& r, cv::Vec3d& t)
  {
    const Transformation exterior(V3(0.0, 0.0, 0.0), angles, 1.0);
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        r(row, column) = (row == 0 ? 1.0 : -1.0) * exterior.getMatrix(column, row);
    t = -(r * cv::Vec3d(centre.x, centre.y, centre.z));
  }

  std::unique_ptr<TestSupport::SyntheticBlock> block;
  Camera* camera;
};

Scene& scene()
{
  static Scene s;
  return s;
}

const Image& firstImage()
{
  return scene().block->image(scene().block->truth().images.front().key);
}

void BM_ProjectZuv(benchmark::State& state)
{
  const Image& image = firstImage();
  const Transformation exterior(image.getPrjCenter(), image.getAngles(), 1.0);
  const auto& points = scene().block->truth().points;
  std::vector<V2> pixels(points.size());
  for (auto _ : state)
  {
    std::size_t i = 0;
    for (const auto& [id, point] : points)
      scene().camera->computeImagePoint(exterior, point, pixels[i++]);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(points.size()));
}
BENCHMARK(BM_ProjectZuv);

void BM_ProjectOpenCV(benchmark::State& state)
{
  const Image& image = firstImage();
  cv::Matx33d r;
  cv::Vec3d t;
  Scene::pose(image.getPrjCenter(), image.getAngles(), r, t);
  cv::Vec3d rvec;
  cv::Rodrigues(r, rvec);
  std::vector<cv::Point3d> objects;
  for (const auto& [id, point] : scene().block->truth().points)
    objects.emplace_back(point.x, point.y, point.z);
  const cv::Matx33d k = scene().cameraMatrix();
  const cv::Mat distortion = scene().distortion();
  std::vector<cv::Point2d> pixels;
  for (auto _ : state)
  {
    cv::projectPoints(objects, rvec, t, k, distortion, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(objects.size()));

  // Agreement over the points in front of the camera and inside the image.
  const Transformation exterior(image.getPrjCenter(), image.getAngles(), 1.0);
  double largest = 0.0;
  std::size_t i = 0;
  for (const auto& [id, point] : scene().block->truth().points)
  {
    V2 ours;
    if (exterior.rotateVector(point - image.getPrjCenter()).z < 0.0 &&
        scene().camera->computeImagePoint(exterior, point, ours))
      largest = std::max(largest, std::hypot(ours.x - pixels[i].x, ours.y - pixels[i].y));
    ++i;
  }
  state.counters["max_diff_px"] = largest;
}
BENCHMARK(BM_ProjectOpenCV);

std::vector<cv::Point2d> measuredPixels(const Image& image)
{
  std::vector<cv::Point2d> measured;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    measured.emplace_back(it->second.position.x, it->second.position.y);
  return measured;
}

void BM_UndistortZuv(benchmark::State& state)
{
  const Image& image = firstImage();
  const std::vector<cv::Point2d> measured = measuredPixels(image);
  std::vector<V2> ideal(measured.size());
  for (auto _ : state)
  {
    for (std::size_t i = 0; i < measured.size(); ++i)
      scene().camera->uncorrectedPixel(V2(measured[i].x, measured[i].y), ideal[i]);
    benchmark::DoNotOptimize(ideal.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(measured.size()));
}
BENCHMARK(BM_UndistortZuv);

void BM_UndistortOpenCV(benchmark::State& state)
{
  const Image& image = firstImage();
  const std::vector<cv::Point2d> measured = measuredPixels(image);
  const cv::Matx33d k = scene().cameraMatrix();
  const cv::Mat distortion = scene().distortion();
  const cv::TermCriteria criteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 1e-12);
  std::vector<cv::Point2d> ideal;
  for (auto _ : state)
  {
    cv::undistortPoints(measured, ideal, k, distortion, cv::noArray(), k, criteria);
    benchmark::DoNotOptimize(ideal.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(measured.size()));

  // OpenCV's ideal pixel carries the affinity; ours does not.
  const Camera& camera = *scene().camera;
  const InternalOrientation& io = camera.getOrientation();
  double largest = 0.0;
  for (std::size_t i = 0; i < measured.size(); ++i)
  {
    V2 ours;
    camera.uncorrectedPixel(V2(measured[i].x, measured[i].y), ours);
    const V2 theirs = camera.toImage(V2(ideal[i].x, ideal[i].y));
    const V2 theirsPixel = camera.toPixel(V2(theirs.x / (1.0 + io.e1), theirs.y));
    largest = std::max(largest, (ours - theirsPixel).length());
  }
  state.counters["max_diff_px"] = largest;
}
BENCHMARK(BM_UndistortOpenCV);

struct PointRays
{
  int id;
  std::vector<Intersection> rays;
};

// Rays of every point seen at least twice; views = 2 keeps the first two.
std::vector<PointRays> pointRays(std::size_t views)
{
  std::map<int, std::vector<Intersection>> byId;
  for (const TestSupport::ImageTruth& truth : scene().block->truth().images)
  {
    const Image& image = scene().block->image(truth.key);
    for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
      byId[it->first].emplace_back(it->second.position, V2(1.0, 1.0), image.getPrjCenter(), image.getAngles(),
                                   image.getCamera());
  }
  std::vector<PointRays> result;
  for (auto& [id, rays] : byId)
    if (rays.size() >= 2)
    {
      if (views == 2)
        rays.resize(2);
      result.push_back({id, rays});
    }
  return result;
}

template <class Solve>
void intersect(benchmark::State& state, Solve solve)
{
  const std::vector<PointRays> all = pointRays(std::size_t(state.range(0)));
  state.SetLabel(state.range(0) == 2 ? "two views" : "all views");
  double errorSum = 0.0;
  std::size_t solved = 0;
  for (auto _ : state)
  {
    errorSum = 0.0;
    solved = 0;
    for (const PointRays& point : all)
    {
      V3 position;
      if (solve(point.rays, position))
      {
        errorSum += (position - scene().block->truth().points.at(point.id)).length();
        ++solved;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
  state.counters["mean_error_mm"] = solved ? errorSum / solved : -1.0;
  state.counters["solved_share"] = double(solved) / all.size();
}

void BM_IntersectZuv(benchmark::State& state)
{
  intersect(state, [](const std::vector<Intersection>& rays, V3& position) {
    double error = 0.0;
    return Intersection::compute(rays, position, error);
  });
}
BENCHMARK(BM_IntersectZuv)->Arg(2)->Arg(0);

void BM_IntersectZuvLinear(benchmark::State& state)
{
  intersect(state, [](const std::vector<Intersection>& rays, V3& position) {
    return Intersection::computeLinear(rays, position);
  });
}
BENCHMARK(BM_IntersectZuvLinear)->Arg(2)->Arg(0);

// Two-view DLT on normalised coordinates after undistortion.
void BM_TriangulateOpenCV(benchmark::State& state)
{
  const std::vector<PointRays> all = pointRays(2);
  const cv::Matx33d k = scene().cameraMatrix();
  const cv::Mat distortion = scene().distortion();
  auto projection = [&](const Intersection& ray) {
    cv::Matx33d r;
    cv::Vec3d t;
    Scene::pose(ray.prjCenter, ray.angles, r, t);
    cv::Matx34d p;
    for (int row = 0; row < 3; ++row)
    {
      for (int column = 0; column < 3; ++column)
        p(row, column) = r(row, column);
      p(row, 3) = t(row);
    }
    return p;
  };
  std::vector<cv::Matx34d> first, second;
  for (const PointRays& point : all)
    first.push_back(projection(point.rays[0])), second.push_back(projection(point.rays[1]));

  double errorSum = 0.0;
  for (auto _ : state)
  {
    errorSum = 0.0;
    for (std::size_t i = 0; i < all.size(); ++i)
    {
      const std::vector<cv::Point2d> a{{all[i].rays[0].pixel.x, all[i].rays[0].pixel.y}};
      const std::vector<cv::Point2d> b{{all[i].rays[1].pixel.x, all[i].rays[1].pixel.y}};
      std::vector<cv::Point2d> na, nb;
      cv::undistortPoints(a, na, k, distortion);
      cv::undistortPoints(b, nb, k, distortion);
      cv::Mat homogeneous;
      cv::triangulatePoints(first[i], second[i], na, nb, homogeneous);
      const double w = homogeneous.at<double>(3, 0);
      const V3 position(homogeneous.at<double>(0, 0) / w, homogeneous.at<double>(1, 0) / w,
                        homogeneous.at<double>(2, 0) / w);
      errorSum += (position - scene().block->truth().points.at(all[i].id)).length();
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(all.size()));
  state.counters["mean_error_mm"] = errorSum / all.size();
}
BENCHMARK(BM_TriangulateOpenCV);

} // namespace

BENCHMARK_MAIN();
