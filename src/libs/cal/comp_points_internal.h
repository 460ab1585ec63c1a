#pragma once

// Helpers shared by the object point computations of the calibration.

#include "KybCALImage.h"
#include "KybCALIntersection.h"
#include "KybCALObjectPoint.h"

#include "math_transformation.h"

#include <cmath>
#include <limits>

namespace Kyb::Cal::CalNS
{
inline bool isMarkType(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED;
}

inline bool isFeatureType(ImagePoint::Type_t type)
{
  return type == ImagePoint::ELLIPSE_FEATURE || type == ImagePoint::PIXEL_FEATURE ||
         type == ImagePoint::MATCHING_FEATURE || type == ImagePoint::LINE_FEATURE;
}

// The object point type that a feature measurement calls for.
inline ObjectPoint::Type_t featureObjectType(ImagePoint::Type_t type)
{
  switch (type)
  {
  case ImagePoint::PIXEL_FEATURE:
    return ObjectPoint::PIXEL_FEATURE_POINT;
  case ImagePoint::MATCHING_FEATURE:
    return ObjectPoint::GRAY_MATCHING_POINT;
  case ImagePoint::LINE_FEATURE:
    return ObjectPoint::LINE_FEATURE_POINT;
  default:
    return ObjectPoint::ELLIPSE_FEATURE_POINT;
  }
}

inline Intersection rayOf(const Image& image, const ImagePoint& point)
{
  return Intersection(point.position, point.accuracy, image.getPrjCenter(), image.getAngles(), image.getCamera());
}

// Sets the residual of a measurement against the projection of a position. A
// position in the plane of the projection centre has no projection; the
// residual then stays as it was.
inline void setResidual(const Image& image, ImagePoint& point, const BaVec3d<double>& position)
{
  const double none = std::numeric_limits<double>::quiet_NaN();
  BaVec2d<double> projected(none, none);
  image.getCamera()->computeImagePoint(image.getPrjCenter(), image.getAngles(), position, projected);
  if (!std::isnan(projected.x))
    point.deviation = point.position - projected;
}

// True when the position lies in front of the image, on the side its camera
// looks to (the camera looks along its negative z axis). Projections alone
// would also map points behind the camera into the image.
inline bool isInFront(const Image& image, const BaVec3d<double>& position)
{
  const Transformation rotation(image.getPrjCenter(), image.getAngles(), 1.0);
  const BaVec3d<double> d = position - image.getPrjCenter();
  return rotation.getMatrix(0, 2) * d.x + rotation.getMatrix(1, 2) * d.y + rotation.getMatrix(2, 2) * d.z < 0.0;
}
} // namespace Kyb::Cal::CalNS
