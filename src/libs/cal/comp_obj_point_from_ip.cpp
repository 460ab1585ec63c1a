// The object point whose projection lies next to a pixel of an image.
#include "KybCALCalibration.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"

#include "comp_points_internal.h"
#include "kyb_error.h"

namespace Kyb::Cal
{
// Points behind the camera are left out: their projections would claim pixels
// of points the image cannot see.
Image::GetObjPointError_t Image::getObjPointId(const BaVec2d<double>& pixel, int* id, double maxDistance) const
{
  const Calibration* calibration = getCalibration();
  if (!calibration)
    KYB_PROG_ERROR("This image doesn't belong to a Calibration");

  const bool featureCamera = m_camera->isFeature();
  const double maxSquared = maxDistance * maxDistance;
  bool found = false;
  int foundId = 0;
  for (const auto& [pointId, point] : calibration->getObjectPointContainer())
  {
    if (featureCamera && (point.getType() == ObjectPoint::PASS_POINT || !point.isOnlyFromCamera(m_camera)))
      continue;
    BaVec2d<double> projection;
    if (!CalNS::isInFront(*this, point.position) ||
        !m_camera->computeImagePoint(m_prjCenter, m_angles, point.position, projection) ||
        (projection - pixel).lengthSquared() > maxSquared)
      continue;
    if (found)
      return OBJ_POINT_AMBIGUOUS;
    found = true;
    foundId = pointId;
  }
  if (!found)
    return OBJ_POINT_NOT_FOUND;
  if (id)
    *id = foundId;
  return OBJ_POINT_FOUND;
}

} // namespace Kyb::Cal
