#pragma once

// Distortion-free cameras looking at a small block of points, projected by
// hand, for the orientation tests.

#include "KybCALImage.h"
#include "KybCalibration.h"

#include "math_transformation.h"

#include <cmath>
#include <vector>

namespace OrientationTest
{
using Kyb::BaPoint2d;
using Kyb::BaPoint3d;
using Kyb::BaVec2d;
using Kyb::BaVec3d;
using Kyb::Transformation;
using Kyb::Cal::Camera;

inline void setUpCamera(Camera& camera, double c = 3500.0)
{
  camera.setImageSize(4096, 3072);
  Kyb::Cal::InternalOrientation io;
  io.c = c;
  camera.setOrientation(io);
}

// A camera at `centre` looking at `target`, as (centre, angles).
struct Pose
{
  BaVec3d<double> centre;
  BaVec3d<double> angles;
};

inline Pose lookAt(const BaVec3d<double>& centre, const BaVec3d<double>& target,
                   const BaVec3d<double>& up = BaVec3d<double>(0.0, 0.0, 1.0))
{
  // Camera frame: z points away from the target, x to the right, y up.
  BaVec3d<double> z = centre - target;
  z.normalize();
  BaVec3d<double> x = up.cross(z);
  if (x.length() < 1e-9)
    x = BaVec3d<double>(1.0, 0.0, 0.0).cross(z);
  x.normalize();
  const BaVec3d<double> y = z.cross(x);
  const double m[4][4] = {{x.x, x.y, x.z, 0.0}, {y.x, y.y, y.z, 0.0}, {z.x, z.y, z.z, 0.0}, {0.0, 0.0, 0.0, 1.0}};
  return {centre, Transformation(m).getAngles()};
}

// Distortion-free pixel of a point.
inline BaVec2d<double> project(const Camera& camera, const Pose& pose, const BaVec3d<double>& point)
{
  const Transformation exterior(pose.centre, pose.angles, 1.0);
  const BaVec3d<double> u = exterior.rotateVector(point - pose.centre);
  const auto& io = camera.getOrientation();
  return camera.toPixel(BaVec2d<double>(io.x0 - io.c * u.x / u.z, io.y0 - io.c * u.y / u.z));
}

// Points spread through a 1000 x 1000 x 300 box around the origin, in a fixed
// scattered order, with ids from 1.
inline std::vector<BaPoint3d<double>> blockPoints(unsigned int count)
{
  std::vector<BaPoint3d<double>> points;
  for (unsigned int i = 0; i < count; ++i)
  {
    const double a = std::fmod(0.6180339887 * (i + 1), 1.0);
    const double b = std::fmod(0.4142135623 * (i + 1) + 0.3, 1.0);
    const double c = std::fmod(0.7320508075 * (i + 1) + 0.1, 1.0);
    points.emplace_back(1000.0 * a - 500.0, 1000.0 * b - 500.0, 300.0 * c - 150.0, int(i) + 1);
  }
  return points;
}

inline std::vector<BaPoint2d<double>> pixelsOf(const Camera& camera, const Pose& pose,
                                               const std::vector<BaPoint3d<double>>& points)
{
  std::vector<BaPoint2d<double>> pixels;
  for (const BaPoint3d<double>& p : points)
    pixels.emplace_back(project(camera, pose, p), p.index);
  return pixels;
}

// The rotation from world to camera of a pose.
inline Transformation rotationOf(const Pose& pose)
{
  return Transformation(BaVec3d<double>(0.0, 0.0, 0.0), pose.angles, 1.0);
}

} // namespace OrientationTest
