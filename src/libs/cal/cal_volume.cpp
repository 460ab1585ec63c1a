// Summary figures of a calibrated sensor: its measuring volume and the mean
// image residual.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"

#include "math_transformation.h"

#include <cmath>
#include <limits>

namespace Kyb::Cal
{
namespace
{
constexpr double DEPTH_HALF_ANGLE = 0.7504915783575616; // 43 degrees
constexpr double FULL_DEPTH_HEIGHT = 200.0;

BaVec3d<double> viewingDirection(const BaVec3d<double>& angles)
{
  const Transformation rotation(BaVec3d<double>(0.0, 0.0, 0.0), angles, 1.0);
  return rotation.inverse().transformPoint(BaVec3d<double>(0.0, 0.0, 1.0));
}

// Angle between two directions, 0 to pi; near the axes the cross product
// gives the better-conditioned answer.
double angleBetween(const BaVec3d<double>& a, const BaVec3d<double>& b)
{
  const double lengths = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  const double cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / lengths;
  if (std::abs(cosine) <= 0.7071067811865476)
    return std::acos(cosine);
  const BaVec3d<double> c(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  const double sine = std::asin(std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) / lengths);
  return cosine < 0.0 ? M_PI - sine : sine;
}

const Image* firstImage(const Camera& camera)
{
  return camera.numberOfImages() == 0 ? nullptr : *camera.getImageBegin();
}
} // namespace

void Calibration::computeSensorVolume(const Camera& camera1, const BaVec3d<double>& centre1,
                                      const BaVec3d<double>& angles1, const Camera& camera2,
                                      const BaVec3d<double>& centre2, const BaVec3d<double>& angles2, double* width,
                                      double* height, double* minDepth, double* maxDepth)
{
  const BaVec3d<double> base(centre1.x - centre2.x, centre1.y - centre2.y, centre1.z - centre2.z);
  const double b = std::sqrt(base.x * base.x + base.y * base.y + base.z * base.z);
  const double alpha = angleBetween(viewingDirection(angles1), viewingDirection(angles2));
  const double c = (camera1.getOrientation().c + camera2.getOrientation().c) / 2.0;
  const double w = camera1.getImageWidth();
  const double h = camera1.getImageHeight();
  const double d = b / (2.0 * std::sin(alpha / 2.0));
  const double tW = w / (2.0 * c);
  const double tH = h / (2.0 * c);
  const double l = h * d / c;
  *width = 2.0 * d * tW / (std::cos(alpha / 2.0) + tW * std::sin(alpha / 2.0));
  *height = l;
  const double g = tH * std::tan(DEPTH_HALF_ANGLE);
  const double f = d * g;
  const double front = f / (1.0 - g);
  const double back = f / (1.0 + g);
  double m = front * l / (front + back);
  double o = back * l / (front + back);
  if (l < FULL_DEPTH_HEIGHT)
  {
    const double k = std::cbrt(l / FULL_DEPTH_HEIGHT);
    m *= k;
    o *= k;
  }
  *minDepth = -m;
  *maxDepth = o;
}

void Calibration::computeSensorVolume(const Calibration* calibration, double* width, double* height, double* minDepth,
                                      double* maxDepth)
{
  *width = *height = *minDepth = *maxDepth = std::numeric_limits<double>::max();
  if (calibration->numberOfCameras() < 2)
    return;
  auto camera = calibration->getCameraBegin();
  const Camera* camera1 = *camera;
  const Camera* camera2 = *++camera;
  const Image* image1 = firstImage(*camera1);
  const Image* image2 = firstImage(*camera2);
  if (!image1 || !image2)
    return;
  computeSensorVolume(*camera1, image1->getPrjCenter(), image1->getAngles(), *camera2, image2->getPrjCenter(),
                      image2->getAngles(), width, height, minDepth, maxDepth);
}

double Calibration::roundSensorVolume(double value)
{
  const double steps = value > 0.0 ? std::trunc(value / 5.0 + 0.5) : std::trunc(value / 5.0 - 0.5);
  return steps * 5.0;
}

double Calibration::computeAverageError() const
{
  double sum = 0.0;
  unsigned int count = 0;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
  {
    const ImagePoint& point = it->second;
    if (it.getCamera()->isFeature() || point.blocked || point.type == ImagePoint::UNCODED_UNIDENTIFIED)
      continue;
    sum += std::sqrt(point.deviation.x * point.deviation.x + point.deviation.y * point.deviation.y);
    ++count;
  }
  return count == 0 ? 0.0 : sum / count;
}

} // namespace Kyb::Cal
