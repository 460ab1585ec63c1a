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

namespace PointIdentificationNS
{
class CandidateAcceptance
{
public:
  explicit CandidateAcceptance(PointIdentification& identification)
      : m_identification(identification),
        m_calibration(*identification.m_calibration),
        m_settings(identification.m_settings)
  {}

  bool accept(bool asFeature)
  {
    chooseId();
    if (!gatherObservations())
    {
      // An image holds the existing id on another point: a new point after all.
      m_existing = false;
      m_id = m_identification.takeNewPointId();
      gatherObservations();
    }
    if (m_taking.empty())
      return false;
    if (!asFeature && !raysAreStrong())
    {
      if (!m_settings.acceptWeak)
        return false;
      asFeature = true;
    }
    releaseConflicting();
    takeObservations(asFeature);
    removeAbandonedPoints();
    if (!m_existing)
      createObjectPoint();
    return true;
  }

private:
  // The id of an object point at the candidate's position, or a new one.
  void chooseId()
  {
    m_id = m_identification.takeNewPointId();
    for (const auto& [pointId, objectPoint] : m_calibration.getObjectPointContainer())
      if (m_identification.selectsObjectPoint(objectPoint) &&
          (objectPoint.position - m_identification.m_candidatePoint).length() < m_identification.m_objectTolerance)
      {
        m_id = pointId;
        m_existing = true;
        break;
      }
  }

  // The image points near the candidate's projections, split into those the
  // candidate takes and those identified otherwise; false when the existing
  // id is held by another point of an image.
  bool gatherObservations()
  {
    m_taking.clear();
    m_conflicting.clear();
    const double radius = 2.0 * m_settings.maxImageDistance;
    for (Image* image : m_identification.m_images)
    {
      BaVec2d<double> pixel;
      if (!m_identification.project(image, m_identification.m_candidatePoint, pixel))
        continue;
      ClusterEntry* entry = m_identification.getClusterImage(image).findEntryNear(pixel.x, pixel.y, radius * radius);
      if (!entry)
        continue;
      const bool sameId = entry->pointId == m_id && m_id >= 0;
      if (m_existing && !sameId && image->pointExists(m_id))
        return false;
      if (!entry->usable)
        continue;
      const ImagePoint& point = *m_identification.pointOf(*entry);
      if (point.type == ImagePoint::UNCODED_UNIDENTIFIED || (!isMark(point.type) && entry->pointId < 0) ||
          (m_existing && sameId))
        m_taking.push_back({image, entry});
      else
        m_conflicting.push_back({image, entry});
    }
    return true;
  }

  // At least three uncoded or well measured rays that span more than a plane.
  bool raysAreStrong() const
  {
    std::vector<Intersection> rays;
    for (const Observation& observation : m_taking)
    {
      const ImagePoint& point = *m_identification.pointOf(*observation.entry);
      if (point.type == ImagePoint::UNCODED || point.type == ImagePoint::UNCODED_UNIDENTIFIED ||
          (point.type == ImagePoint::ELLIPSE_FEATURE && isGoodEllipse(point, m_settings.ellipseParameter)))
        rays.push_back(intersectionOf(*observation.image, point));
    }
    return rays.size() >= 3 && Intersection::checkAnglesPlane(rays, MIN_RAY_ANGLE);
  }

  // The conflicting points lose their identification.
  void releaseConflicting()
  {
    for (const Observation& observation : m_conflicting)
    {
      m_toCheck.insert(observation.entry->pointId);
      observation.entry->usable = false;
      observation.entry->pointId = observation.image->setPointUnidentified(observation.entry->pointId, true)->first;
    }
  }

  // The taken points get the candidate's id and their identified type.
  void takeObservations(bool asFeature)
  {
    for (const Observation& observation : m_taking)
    {
      ImagePoint& point = *m_identification.pointOf(*observation.entry);
      if (asFeature)
        point.type = ImagePoint::ELLIPSE_FEATURE;
      else if (point.type == ImagePoint::ELLIPSE_FEATURE && !observation.image->getCamera()->isFeature() &&
               isGoodEllipse(point, m_settings.ellipseParameter))
        point.type = ImagePoint::UNCODED;
      else if (point.type == ImagePoint::UNCODED_UNIDENTIFIED)
        point.type = identifiedType(*observation.image);
      if (m_calibration.objectPointExists(observation.entry->pointId))
        m_toCheck.insert(observation.entry->pointId);
      if (!(observation.entry->pointId == m_id && m_id >= 0))
      {
        observation.image->changePointId(observation.entry->pointId, m_id);
        observation.entry->pointId = m_id;
      }
    }
  }

  // Object points that lost their observations to the candidate go.
  void removeAbandonedPoints()
  {
    for (int checked : m_toCheck)
    {
      const ObjectPoint* objectPoint = m_calibration.getObjectPointP(checked);
      if (!objectPoint || objectPoint->numberOfObservations() >= 2)
        continue;
      for (auto it = m_calibration.getImageBegin(true); it != m_calibration.getImageEnd(); ++it)
        if (objectPoint->hasImage(*it) && it->pointExists(checked))
          it->setPointUnidentified(checked, true);
      m_calibration.deleteObjectPoint(checked);
    }
  }

  void createObjectPoint()
  {
    m_calibration.createObjectPoint(m_identification.m_candidatePoint, false, m_id);
    m_calibration.checkPointType(m_id, false);
    ObjectPoint& created = m_calibration.getObjectPoint(m_id);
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
    m_identification.m_usedIds.insert(m_id);
    ++m_identification.m_newPointId;
    ++m_identification.m_newPointCount;
  }

  PointIdentification& m_identification;
  Calibration& m_calibration;
  const PointIdentification::Settings& m_settings;
  int m_id = -1;
  bool m_existing = false;
  std::vector<Observation> m_taking;
  std::vector<Observation> m_conflicting;
  std::set<int> m_toCheck;
};
} // namespace PointIdentificationNS

bool PointIdentification::acceptPoint(bool asFeature)
{
  return PointIdentificationNS::CandidateAcceptance(*this).accept(asFeature);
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
