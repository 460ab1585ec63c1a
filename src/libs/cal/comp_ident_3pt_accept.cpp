// What becomes of a candidate of the point identification: its points in all
// images, the conflicting identified points, the object point; and the
// assignment of left-over points to the object points projecting onto them.
#include "KybCALCalibration.h"
#include "KybCALIntersection.h"
#include "KybCALObjectPoint.h"
#include "KybPointIdentification.h"

#include "KybCALIterator.h"
#include "comp_ident_3pt.h"

#include "kyb_progress.h"
#include "kyb_translator.h"

#include <set>
#include <vector>

namespace Kyb::Cal
{
namespace
{
constexpr double MIN_RAY_ANGLE = Calibration::IDENT_MIN_ANGLE;

struct Observation
{
  Image* image;
  PointIdentificationNS::ClusterEntry* entry;
};

bool isMark(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED;
}

// An ellipse feature measured well enough to count as a mark.
bool isGoodEllipse(const ImagePoint& point, const EllipseParameter& parameter)
{
  return point.accuracy.x <= parameter.getMinQuality() && point.smallRadius >= parameter.getMinRadius();
}
} // namespace

bool PointIdentification::acceptPoint(bool asFeature)
{
  int id = takeNewPointId();
  bool existing = false;
  for (const auto& [pointId, objectPoint] : m_calibration->getObjectPointContainer())
    if (selectsObjectPoint(objectPoint) && (objectPoint.position - m_candidatePoint).length() < m_objectTolerance)
    {
      id = pointId;
      existing = true;
      break;
    }

  std::vector<Observation> taking;
  std::vector<Observation> conflicting;
  const double radius = 2.0 * m_settings.maxImageDistance;
  for (size_t i = 0; i < m_images.size(); ++i)
  {
    Image* image = m_images[i];
    BaVec2d<double> pixel;
    if (!project(image, m_candidatePoint, pixel))
      continue;
    ClusterEntry* entry = getClusterImage(image).findEntryNear(pixel.x, pixel.y, radius * radius);
    if (!entry)
      continue;
    const bool sameId = entry->pointId == id && id >= 0;
    if (existing && !sameId && image->pointExists(id))
    {
      // The image holds the existing id on another point: a new point after all.
      existing = false;
      id = takeNewPointId();
      taking.clear();
      conflicting.clear();
      i = static_cast<size_t>(-1);
      continue;
    }
    if (!entry->usable)
      continue;
    const ImagePoint& point = *pointOf(*entry);
    if (point.type == ImagePoint::UNCODED_UNIDENTIFIED || (!isMark(point.type) && entry->pointId < 0) ||
        (existing && sameId))
      taking.push_back({image, entry});
    else
      conflicting.push_back({image, entry});
  }
  if (taking.empty())
    return false;

  if (!asFeature)
  {
    std::vector<Intersection> rays;
    for (const Observation& observation : taking)
    {
      const ImagePoint& point = *pointOf(*observation.entry);
      if (point.type == ImagePoint::UNCODED || point.type == ImagePoint::UNCODED_UNIDENTIFIED ||
          (point.type == ImagePoint::ELLIPSE_FEATURE && isGoodEllipse(point, m_settings.ellipseParameter)))
        rays.push_back(intersectionOf(*observation.image, point));
    }
    if (rays.size() < 3 || !Intersection::checkAnglesPlane(rays, MIN_RAY_ANGLE))
    {
      if (!m_settings.acceptWeak)
        return false;
      asFeature = true;
    }
  }

  std::set<int> toCheck;
  for (const Observation& observation : conflicting)
  {
    toCheck.insert(observation.entry->pointId);
    observation.entry->usable = false;
    observation.entry->pointId = observation.image->setPointUnidentified(observation.entry->pointId, true)->first;
  }
  for (const Observation& observation : taking)
  {
    ImagePoint& point = *pointOf(*observation.entry);
    if (asFeature)
      point.type = ImagePoint::ELLIPSE_FEATURE;
    else if (point.type == ImagePoint::ELLIPSE_FEATURE && !observation.image->getCamera()->isFeature() &&
             isGoodEllipse(point, m_settings.ellipseParameter))
      point.type = ImagePoint::UNCODED;
    else if (point.type == ImagePoint::UNCODED_UNIDENTIFIED)
      point.type = identifiedType(*observation.image);
    if (m_calibration->objectPointExists(observation.entry->pointId))
      toCheck.insert(observation.entry->pointId);
    if (!(observation.entry->pointId == id && id >= 0))
    {
      observation.image->changePointId(observation.entry->pointId, id);
      observation.entry->pointId = id;
    }
  }

  // Object points that lost their observations to the candidate go.
  for (int checked : toCheck)
  {
    const ObjectPoint* objectPoint = m_calibration->getObjectPointP(checked);
    if (!objectPoint || objectPoint->numberOfObservations() >= 2)
      continue;
    for (auto it = m_calibration->getImageBegin(true); it != m_calibration->getImageEnd(); ++it)
      if (objectPoint->hasImage(*it) && it->pointExists(checked))
        it->setPointUnidentified(checked, true);
    m_calibration->deleteObjectPoint(checked);
  }

  if (!existing)
  {
    m_calibration->createObjectPoint(m_candidatePoint, false, id);
    m_calibration->checkPointType(id, false);
    ObjectPoint& created = m_calibration->getObjectPoint(id);
    switch (created.getType())
    {
    case ObjectPoint::CODED_POINT:
      created.setThickness(m_settings.thicknessCoded);
      break;
    case ObjectPoint::UNCODED_POINT:
    case ObjectPoint::ELLIPSE_FEATURE_POINT:
      created.setThickness(m_settings.thicknessUncoded);
      break;
    default:
      created.setThickness(m_settings.thicknessFeature);
      break;
    }
    m_usedIds.insert(id);
    ++m_newPointId;
    ++m_newPointCount;
  }
  return true;
}

void PointIdentification::assignProjection(Image* image, const BaVec2d<double>& pixel, int id)
{
  const double radius = m_settings.maxImageDistance;
  ClusterEntry* entry = getClusterImage(image).findEntryNear(pixel.x, pixel.y, radius * radius);
  if (!entry)
    return;
  const ImagePoint* point = pointOf(*entry);
  if (!point || point->featurePassPoint)
    return;
  if ((isMark(point->type) || entry->pointId >= 0) && entry->usable)
    return;
  entry->assignedId = entry->assignedId == ClusterEntry::NOT_ASSIGNED ? id : ClusterEntry::AMBIGUOUS;
}

void PointIdentification::assignUnusedImagePoints()
{
  Progress::setProgressString(translate("CalIdentPoints_progress", "assignment of unused image points"));
  Progress::setProgress(m_calibration->getProgressMin(), m_calibration->getProgressMax(), 85);
  const bool featureMode =
      m_mode == Calibration::IDENT_FEATURE_CAMERAS || m_mode == Calibration::IDENT_PER_FEATURE_CAMERA;
  for (Image* image : m_images)
  {
    for (const auto& [id, objectPoint] : m_calibration->getObjectPointContainer())
    {
      if (featureMode && (objectPoint.isFeatureFixed() || !selectsObjectPoint(objectPoint)))
        continue;
      BaVec2d<double> pixel;
      if (project(image, objectPoint.position, pixel))
        assignProjection(image, pixel, id);
    }
    for (Cluster& cell : getClusterImage(image).clusters)
      for (ClusterEntry& entry : cell.entries)
      {
        ImagePoint* point = pointOf(entry);
        if (!point)
          continue;
        const bool leftOver = point->type == ImagePoint::UNCODED_UNIDENTIFIED ||
                              (!isMark(point->type) && entry.pointId < 0) || !entry.usable;
        if (!leftOver || point->blocked || entry.assignedId < 0 || image->pointExists(entry.assignedId))
          continue;
        if (point->type == ImagePoint::UNCODED_UNIDENTIFIED)
          point->type = identifiedType(*image);
        image->changePointId(entry.pointId, entry.assignedId);
        entry.pointId = entry.assignedId;
      }
  }
}

} // namespace Kyb::Cal
