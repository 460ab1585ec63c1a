// Spatial intersection of image rays: linear, robust linear and iterated with
// the full camera model, and the tests of the ray geometry.
#include "KybCALCamera.h"
#include "KybCALInternalOrientation.h"
#include "KybCALIntersection.h"

#include "adj_manage.h"
#include "math_transformation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Kyb::Cal
{
namespace
{
constexpr double MIN_DEPTH = 1e-50;
constexpr double CONVERGENCE = 0.0001;
constexpr double DIVERGENCE = 10000.0;
constexpr unsigned int MAX_ROBUST_RAYS = 10;

struct RayFrame
{
  BaVec3d<double> r0, r1, r2;
};

RayFrame rotationRows(const BaVec3d<double>& angles)
{
  const Transformation rotation(BaVec3d<double>(0.0, 0.0, 0.0), angles, 1.0);
  auto row = [&](unsigned int r) {
    return BaVec3d<double>(rotation.getMatrix(0, r), rotation.getMatrix(1, r), rotation.getMatrix(2, r));
  };
  return {row(0), row(1), row(2)};
}

BaVec2d<double> rowWeights(const Intersection& ray)
{
  const BaVec2d<double>& accuracy = ray.camera->getStdAccuracy();
  return {accuracy.x / ray.weight.x, accuracy.y / ray.weight.y};
}

void setRow(ADJ::Equation& equation, const BaVec3d<double>& a, double observation, double weight)
{
  const double row[3] = {a.x, a.y, a.z};
  equation.setRow(row, observation, weight);
}

void setRowErrors(ADJ::Equation& equation, const BaVec3d<double>& a, double observation)
{
  const double row[3] = {a.x, a.y, a.z};
  equation.setRowErrors(row, observation);
}

// Linearised rows of one ray at the point: coefficients and residuals.
struct IteratedRows
{
  BaVec3d<double> ax, ay;
  BaVec2d<double> residual;
};

bool iteratedRows(const Intersection& ray, const BaVec3d<double>& point, IteratedRows& rows)
{
  const Camera& camera = *ray.camera;
  const InternalOrientation& io = camera.getOrientation();
  const RayFrame r = rotationRows(ray.angles);
  const BaVec3d<double> v = point - ray.prjCenter;
  const double d = r.r0.dot(v);
  const double e = r.r1.dot(v);
  const double q = r.r2.dot(v);
  if (std::fabs(q) <= MIN_DEPTH)
    return false;
  const double r0Squared = camera.getR0() * camera.getR0();
  const BaVec2d<double> predicted =
      Camera::correctedPixel(BaVec2d<double>(-io.c * d / q, -io.c * e / q), r0Squared, r0Squared * r0Squared,
                             r0Squared * r0Squared * r0Squared, io);
  rows.residual = camera.toImage(ray.pixel) - predicted;
  const double t = -io.c / (q * q);
  rows.ax = (r.r0 * q - r.r2 * d) * t;
  rows.ay = (r.r1 * q - r.r2 * e) * t;
  return true;
}

template <class Project>
bool meanProjectionError(const std::vector<Intersection>& rays, Project project, double& error)
{
  double sum = 0.0;
  for (const Intersection& ray : rays)
  {
    BaVec2d<double> pixel;
    if (!project(ray, pixel))
      return false;
    sum += (pixel - ray.pixel).length();
  }
  error = sum / rays.size();
  return true;
}

bool linearError(const std::vector<Intersection>& rays, const BaVec3d<double>& point, double& error)
{
  return meanProjectionError(
      rays,
      [&](const Intersection& ray, BaVec2d<double>& pixel) {
        return ray.camera->computeImagePointLinear(ray.prjCenter, ray.angles, point, pixel);
      },
      error);
}

// Distance of the linear projection from the measured pixel, or false.
bool linearDistance(const Intersection& ray, const BaVec3d<double>& point, double& distance)
{
  BaVec2d<double> pixel;
  if (!ray.camera->computeImagePointLinear(ray.prjCenter, ray.angles, point, pixel))
    return false;
  distance = (pixel - ray.pixel).length();
  return true;
}

// The first triple (lexicographic, among the first rays) whose own linear
// intersection stays below maxError.
bool findGoodTriple(const std::vector<Intersection>& rays, BaVec3d<double>& point, double maxError)
{
  const std::size_t m = std::min<std::size_t>(rays.size(), MAX_ROBUST_RAYS);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = i + 1; j < m; ++j)
      for (std::size_t k = j + 1; k < m; ++k)
      {
        double error = 0.0;
        if (Intersection::computeLinear({rays[i], rays[j], rays[k]}, point, error) && error < maxError)
          return true;
      }
  return false;
}
} // namespace

Intersection::Intersection(const BaVec2d<double>& pixel, const BaVec2d<double>& weight,
                           const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles, const Camera* camera)
    : pixel(pixel),
      weight(weight),
      prjCenter(prjCenter),
      angles(angles),
      camera(camera)
{}

// The image coordinates take the camera's read-out mode into account, so a
// binned camera's rays point where its pixels see.
BaVec3d<double> Intersection::rotatePoint3d() const
{
  const InternalOrientation& io = camera->getOrientation();
  const BaVec2d<double> image = camera->toImage(pixel);
  BaVec3d<double> direction(image.x - io.x0, image.y - io.y0, -io.c);
  direction = Transformation(BaVec3d<double>(0.0, 0.0, 0.0), angles, 1.0).inverse().rotateVector(direction);
  direction.normalize();
  return direction;
}

bool Intersection::checkAngles(const std::vector<Intersection>& rays, double minAngle)
{
  std::vector<BaVec3d<double>> directions;
  for (const Intersection& ray : rays)
    directions.push_back(ray.rotatePoint3d());
  for (std::size_t i = 0; i < directions.size(); ++i)
    for (std::size_t j = i + 1; j < directions.size(); ++j)
      if (directions[i].angle(directions[j]) > minAngle)
        return true;
  return false;
}

bool Intersection::checkAnglesPlane(const std::vector<Intersection>& rays, double minAngle)
{
  constexpr double HALF_PI = 1.5707963267948966;
  std::vector<BaVec3d<double>> directions;
  for (const Intersection& ray : rays)
    directions.push_back(ray.rotatePoint3d());
  for (std::size_t i = 0; i < directions.size(); ++i)
    for (std::size_t j = i + 1; j < directions.size(); ++j)
    {
      if (directions[i].angle(directions[j]) < minAngle)
        continue;
      const BaVec3d<double> normal = directions[i].cross(directions[j]);
      for (std::size_t k = j + 1; k < directions.size(); ++k)
      {
        const double h = normal.angle(directions[k]);
        if (h < HALF_PI - minAngle || h > HALF_PI + minAngle)
          return true;
      }
    }
  return false;
}

bool Intersection::computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point)
{
  if (rays.size() < 2)
    return false;
  ADJ::Equation equation(3, 2 * static_cast<unsigned int>(rays.size()));
  for (const Intersection& ray : rays)
  {
    const InternalOrientation& io = ray.camera->getOrientation();
    const RayFrame r = rotationRows(ray.angles);
    const BaVec2d<double> weights = rowWeights(ray);
    const BaVec2d<double> image = ray.camera->toImage(ray.pixel) - io.getHP();
    const BaVec3d<double> ax = (r.r0 * io.c + r.r2 * image.x) * -1.0;
    const BaVec3d<double> ay = (r.r1 * io.c + r.r2 * image.y) * -1.0;
    setRow(equation, ax, ax.dot(ray.prjCenter), weights.x);
    setRow(equation, ay, ay.dot(ray.prjCenter), weights.y);
  }
  if (!equation.solve())
    return false;
  point = {equation.getXValue(0), equation.getXValue(1), equation.getXValue(2)};
  return true;
}

bool Intersection::computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error)
{
  return computeLinear(rays, point) && linearError(rays, point, error);
}

bool Intersection::computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double maxError,
                                 std::vector<int>& outliers)
{
  outliers.clear();
  double error = 0.0;
  if (computeLinear(rays, point, error) && error <= maxError)
    return true;
  if (rays.size() < 4 || !findGoodTriple(rays, point, maxError))
    return false;

  std::vector<Intersection> inliers;
  for (std::size_t i = 0; i < rays.size(); ++i)
  {
    double distance = 0.0;
    if (linearDistance(rays[i], point, distance) && distance < maxError)
      inliers.push_back(rays[i]);
    else
      outliers.push_back(static_cast<int>(i));
  }
  return inliers.size() >= 3 && computeLinear(inliers, point, error) && error <= maxError;
}

bool Intersection::compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, ADJ::Equation& equation,
                           double& error)
{
  if (rays.size() < 2 || !computeLinear(rays, point))
    return false;
  double previousMean = 0.0;
  double mean = 0.0;
  unsigned int iteration = 1;
  for (;; ++iteration)
  {
    double sum = 0.0;
    for (const Intersection& ray : rays)
    {
      IteratedRows rows;
      if (!iteratedRows(ray, point, rows))
        return false;
      const BaVec2d<double> weights = rowWeights(ray);
      setRow(equation, rows.ax, rows.residual.x, weights.x);
      setRow(equation, rows.ay, rows.residual.y, weights.y);
      sum += std::fabs(rows.residual.x) + std::fabs(rows.residual.y);
    }
    mean = sum / (2.0 * rays.size());
    if (!equation.solve())
      return false;
    point += BaVec3d<double>(equation.getXValue(0), equation.getXValue(1), equation.getXValue(2));
    if (std::fabs(mean - previousMean) <= CONVERGENCE)
      break;
    if (mean >= DIVERGENCE)
      return false;
    if (iteration >= MAX_ITERATION)
      break;
    previousMean = mean;
  }
  if (mean >= DIVERGENCE || iteration >= MAX_ITERATION)
    return false;
  return meanProjectionError(
      rays,
      [&](const Intersection& ray, BaVec2d<double>& pixel) {
        return ray.camera->computeImagePoint(ray.prjCenter, ray.angles, point, pixel);
      },
      error);
}

bool Intersection::compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error)
{
  if (rays.size() < 2)
    return false;
  ADJ::Equation equation(3, 2 * static_cast<unsigned int>(rays.size()));
  return compute(rays, point, equation, error);
}

bool Intersection::compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, BaVec3d<double>& deviation,
                           double& error)
{
  if (rays.size() < 2)
    return false;
  ADJ::Equation equation(3, 2 * static_cast<unsigned int>(rays.size()));
  if (!compute(rays, point, equation, error))
    return false;
  for (const Intersection& ray : rays)
  {
    IteratedRows rows;
    if (!iteratedRows(ray, point, rows))
      return false;
    setRowErrors(equation, rows.ax, rows.residual.x);
    setRowErrors(equation, rows.ay, rows.residual.y);
  }
  if (!equation.solveErrors())
    return false;
  deviation = {equation.getXError(0), equation.getXError(1), equation.getXError(2)};
  return true;
}

} // namespace Kyb::Cal
