// Object points of the natural features that one feature camera observes.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALIntersection.h"
#include "KybCALObjectPoint.h"

#include "comp_points_internal.h"
#include "kyb_error.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <vector>

namespace Kyb::Cal
{
namespace
{
using CalNS::isFeatureType;

// Feature ids of the camera's usable feature measurements with the images
// that hold them, both ascending.
std::map<int, std::vector<Image*>> collectFeatureIds(Camera& camera)
{
  std::map<int, std::vector<Image*>> ids;
  for (auto image = camera.getImageBegin(); image != camera.getImageEnd(); ++image)
    for (auto it = image->findNextPoint(0); it != image->getPointEnd(); ++it)
    {
      const ImagePoint& point = it->second;
      if (!point.featurePassPoint && !point.blocked && isFeatureType(point.type))
        ids[it->first].push_back(*image);
    }
  return ids;
}

std::vector<Intersection> raysOf(int id, const std::vector<Image*>& images)
{
  std::vector<Intersection> rays;
  rays.reserve(images.size());
  for (const Image* image : images)
    rays.push_back(CalNS::rayOf(*image, image->getPoint(id)));
  return rays;
}
} // namespace

unsigned int Camera::computeFeatureObjectPoints(unsigned int minImages, bool angleCheck, double ellipseThickness,
                                                double otherThickness)
{
  if (!m_feature)
    KYB_PROG_ERROR("only for feature cameras");
  if (!m_calibration)
    KYB_PROG_ERROR("This camera doesn't belong to a Calibration");
  if (numberOfImages() < minImages)
    return 0;

  unsigned int count = 0;
  for (const auto& [id, images] : collectFeatureIds(*this))
  {
    if (images.size() < minImages)
      continue;
    const std::vector<Intersection> rays = raysOf(id, images);
    if (angleCheck && !Intersection::checkAngles(rays, Calibration::IDENT_MIN_ANGLE))
      continue;
    BaVec3d<double> position;
    BaVec3d<double> deviation;
    double error = 0.0;
    if (!Intersection::compute(rays, position, deviation, error))
      continue;

    // A passpoint or a point that other cameras observe stays as it is; the
    // intersection becomes a point of its own under a free id.
    ObjectPoint* point = m_calibration->getObjectPointP(id);
    const bool shared = point && (point->getType() == ObjectPoint::PASS_POINT || !point->isOnlyFromCamera(this));
    const bool created = !point || shared;
    if (created)
      point = &m_calibration->createObjectPoint(position, false, shared ? getNextFreeId() : id);
    else
      point->position = position;
    if (created || point->getType() != ObjectPoint::GRAY_MATCHING_POINT)
      point->deviation = deviation;
    ++count;

    for (Image* image : images)
      CalNS::setResidual(*image, image->getPoint(id), position);
    point->setType(CalNS::featureObjectType(images.back()->getPoint(id).type));
    if (created)
      point->setThickness(point->getType() == ObjectPoint::ELLIPSE_FEATURE_POINT ? ellipseThickness : otherThickness);
  }

  for (auto image = getImageBegin(); image != getImageEnd(); ++image)
    for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
      if (!m_calibration->objectPointExists(it->first))
        image->setPointUnidentified(it, false);
  return count;
}

int Camera::getNextFreeId() const
{
  if (!m_calibration)
    KYB_PROG_ERROR("This camera doesn't belong to a Calibration");
  int id = 0;
  for (const auto& [imageId, image] : m_images)
    if (image->numberOfPoints() > 0)
      id = std::max(id, std::prev(image->getPointEnd())->first);
  // Ids of blocked and unoriented images count as taken too, so that a new
  // point never adopts their measurements.
  while (id < INT_MAX && m_calibration->idUsedAnywhere(id))
    ++id;
  return id;
}

} // namespace Kyb::Cal
