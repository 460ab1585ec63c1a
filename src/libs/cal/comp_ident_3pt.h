#pragma once

// Geometry shared by the point identification and the error identification.

#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALIntersection.h"

#include "math_transformation.h"

#include <algorithm>
#include <cmath>

namespace Kyb::Cal
{
class PointIdentification;

// The calibration's point identification, created and attached on first use.
PointIdentification& attachedPointIdentification(Calibration& calibration);

// Not blocked or disabled, camera not blocked, and oriented.
KYBCALIBRATION_EXPORT bool isUsableForIdentification(const Image& image);

// Unit world directions of the rays through pixels of one camera seen with
// one set of angles.
class KYBCALIBRATION_EXPORT RayDirections
{
public:
  RayDirections(const Camera& camera, const BaVec3d<double>& angles);
  BaVec3d<double> of(const BaVec2d<double>& pixel) const;

private:
  const Camera& m_camera;
  Transformation m_toWorld;
};

// The camera's projection of a point, refused for a point behind the camera:
// such a point cannot be seen and must not claim an image point.
KYBCALIBRATION_EXPORT bool projectInFront(const Image& image, const Transformation& exterior,
                                          const BaVec3d<double>& point, BaVec2d<double>& pixel);

// The angle between two unit rays; the dot product is clamped, so that
// rounding beyond +-1 cannot turn parallel rays into an angle of NaN.
inline double rayAngle(const BaVec3d<double>& a, const BaVec3d<double>& b)
{
  return std::acos(std::clamp(a.dot(b), -1.0, 1.0));
}

// The type an unidentified mark takes when it is identified.
inline ImagePoint::Type_t identifiedType(const Image& image)
{
  return image.getCamera()->isFeature() ? ImagePoint::ELLIPSE_FEATURE : ImagePoint::UNCODED;
}

// The intersection record of an image point.
KYBCALIBRATION_EXPORT Intersection intersectionOf(const Image& image, const ImagePoint& point);
} // namespace Kyb::Cal
