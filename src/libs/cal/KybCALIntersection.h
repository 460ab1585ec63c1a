#pragma once

#include "KybCALBase.h"

#include "BaVec2d.h"
#include "BaVec3d.h"

#include <vector>

namespace Kyb
{
namespace Cal
{
// One image ray of a spatial intersection: a measured pixel in an oriented
// image. The solvers are static and work on a vector of rays; errors are mean
// distances in pixels between the measured pixels and the projections of the
// computed point. After a false result every output is invalid.
class KYBCALIBRATION_EXPORT Intersection
{
public:
  static constexpr unsigned int MAX_ITERATION = 20;

  Intersection() = default;
  // The weight divides the camera's standard accuracy: the rows of the ray
  // weigh stdAccuracy.x / weight.x and stdAccuracy.y / weight.y.
  Intersection(const BaVec2d<double>& pixel, const BaVec2d<double>& weight, const BaVec3d<double>& prjCenter,
               const BaVec3d<double>& angles, const Camera* camera);
  Intersection(const Intersection&) = default;
  Intersection& operator=(const Intersection&) = default;

  // True when some pair of rays encloses an angle greater than minAngle.
  static bool checkAngles(const std::vector<Intersection>& rays, double minAngle);
  // True when some pair encloses at least minAngle and a later ray leaves
  // their plane by more than minAngle.
  static bool checkAnglesPlane(const std::vector<Intersection>& rays, double minAngle);

  // The collinearity equations multiplied out, without distortion.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point);
  // Fails also when the point projects outside an image.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error);
  // Robust form: when all rays together miss maxError, the first triple of the
  // first ten rays that meets it decides the inliers; outliers receives the
  // positions of the rejected rays.
  static bool computeLinear(const std::vector<Intersection>& rays, BaVec3d<double>& point, double maxError,
                            std::vector<int>& outliers);

  // Least squares with the full camera model from the linear start value.
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, double& error);
  // The same and the standard deviations of the three coordinates.
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, BaVec3d<double>& deviation,
                      double& error);

  BaVec2d<double> pixel;
  BaVec2d<double> weight;
  BaVec3d<double> prjCenter;
  BaVec3d<double> angles;
  const Camera* camera = nullptr;

protected:
  // Unit direction of the ray in object coordinates, from the undistorted
  // image coordinates of the pixel.
  BaVec3d<double> rotatePoint3d() const;
  static bool compute(const std::vector<Intersection>& rays, BaVec3d<double>& point, ADJ::Equation& equation,
                      double& error);
};
} // namespace Cal
} // namespace Kyb
