// Orienting the images the orientation left blocked by resection against the
// object points, and deciding which image points are outliers.
#include "KybCALCalibration.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"

#include "kyb_error.h"
#include "kyb_progress.h"
#include "kyb_translator.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace Kyb::Cal
{
namespace
{
// Ids of auxiliary code points lie above every real id and at least here.
constexpr int MIN_ID_OFFSET = 499;
constexpr unsigned int FEW_POINTS = 6;
// Distance of the auxiliary point from the mark, in mark radii.
constexpr double CODE_DISTANCE = 10.3;

bool usableForPostOrientation(const Image& image)
{
  return image.getBlocked() && !image.isDisabled() && !image.isOriented() && !image.getCamera()->isBlocked();
}

bool isMarker(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED;
}

bool isMarker(ObjectPoint::Type_t type)
{
  return type == ObjectPoint::CODED_POINT || type == ObjectPoint::UNCODED_POINT;
}

// The points of the resection: every image point with an object point, and
// for few points a second point along each code direction.
struct ResectionPoints
{
  std::vector<BaPoint2d<double>> image;
  std::vector<BaPoint3d<double>> object;
  int offset = MIN_ID_OFFSET;
};

ResectionPoints resectionPoints(const Calibration& calibration, const Image& image)
{
  ResectionPoints points;
  std::vector<int> ids;
  for (auto it = image.getPointBegin(); it != image.getPointEnd(); ++it)
    if (calibration.objectPointExists(it->first))
    {
      points.image.emplace_back(it->second.position, it->first);
      ids.push_back(it->first);
      points.offset = std::max(points.offset, it->first);
    }
  for (int id : ids)
    points.object.emplace_back(calibration.getObjectPoint(id).position, id);
  ++points.offset;
  if (points.object.size() >= FEW_POINTS)
    return points;

  for (int id : ids)
  {
    const ImagePoint& point = image.getPoint(id);
    if (!(point.bcAngle >= 0.0f))
      continue;
    const double along = CODE_DISTANCE * point.bigRadius * std::cos(point.bcAngle);
    const double across = CODE_DISTANCE * point.smallRadius * std::sin(point.bcAngle);
    const double c = std::cos(point.angle), s = std::sin(point.angle);
    points.image.emplace_back(point.position.x + along * c - across * s, point.position.y + along * s + across * c,
                              id + points.offset);
  }
  for (int id : ids)
  {
    const ObjectPoint& point = calibration.getObjectPoint(id);
    BaVec3d<double> direction;
    if (point.getBCOrientation(&direction))
      points.object.emplace_back(point.position + direction * (CODE_DISTANCE * point.getRadius()), id + points.offset);
  }
  return points;
}
} // namespace

bool Calibration::orientateImage(Image* image, double maxError, double& residual, Error_t& error)
{
  if (!imageExists(image))
    throw ProgError("Kyb::Cal::Calibration::orientateImage", "comp_post_orient", 40,
                    "Image doesn't belong to this calibration");
  if (m_objectPoints.empty())
  {
    error = ERROR_NO_OBJECT_POINTS;
    return false;
  }
  const ResectionPoints points = resectionPoints(*this, *image);
  if (points.image.empty() || points.object.empty())
  {
    error = ERROR_NO_COMMON_POINTS;
    return false;
  }

  // Local results: a failed resection may have written an intermediate one.
  BaVec3d<double> prjCenter = image->getPrjCenter();
  BaVec3d<double> angles = image->getAngles();
  std::vector<int> rejected;
  residual =
      image->getCamera()->resection(points.image, points.object, maxError, true, prjCenter, angles, rejected, nullptr);
  if (residual < 0.0)
  {
    error = ERROR_RESECTION_FAILED;
    return false;
  }

  image->setPrjCenter(prjCenter);
  image->setAngles(angles);
  image->setOriented(true);
  image->setBlocked(false);
  setModified(true);
  for (auto it = image->getPointBegin(); it != image->getPointEnd(); ++it)
    it->second.blocked = false;
  for (int id : rejected)
    if (id < points.offset)
      if (ImagePoint* point = image->getPointP(id))
        point->blocked = true;
  error = ERROR_NONE;
  return true;
}

unsigned int Calibration::postOrientation(double maxError, double thicknessCoded, double thicknessUncoded,
                                          double thicknessFeature)
{
  unsigned int usable = 0;
  for (auto it = getImageBegin(false); it != getImageEnd(); ++it)
    usable += usableForPostOrientation(*it.getImage());
  unsigned int oriented = 0;

  // Every pass orients at least one image more, so the passes end.
  for (;;)
  {
    unsigned int orientedInPass = 0;
    for (auto it = getImageBegin(false); it != getImageEnd(); ++it)
    {
      Image* image = it.getImage();
      if (!usableForPostOrientation(*image))
        continue;
      Progress::setProgressString(
          translate("CalPostOrientation_progress", "orientating image %1/%2.").arg(oriented).arg(usable), false);
      double residual = 0.0;
      Error_t error = ERROR_NONE;
      if (!orientateImage(image, maxError, residual, error))
        continue;
      ++oriented;
      ++orientedInPass;
      Progress::setProgress(getProgressMin(), getProgressMax(), oriented >= usable ? 100 : 100 * oriented / usable);
    }
    if (orientedInPass == 0 ||
        computeObjectPoints(false, false, thicknessCoded, thicknessUncoded, thicknessFeature) == 0)
      return oriented;
  }
}

unsigned int Calibration::computeOutlier(double factor, std::set<ImagePointConstIterator>* newOutliers,
                                         std::set<ImagePointConstIterator>* liftedOutliers,
                                         std::set<int>* rarePoints) const
{
  newOutliers->clear();
  liftedOutliers->clear();
  const double limit = computeAverageError() * factor;
  unsigned int outliers = 0;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
  {
    const ImagePoint& point = it->second;
    if (point.blocked || !isMarker(point.type) || (point.type == ImagePoint::UNCODED && it->first < 0))
      continue;
    const bool outlier = point.deviation.length() > limit;
    if (outlier != point.outlier)
      (outlier ? newOutliers : liftedOutliers)->insert(it);
    outliers += outlier;
  }
  if (!rarePoints)
    return outliers;

  // Object points that keep at most one observation after the decision.
  rarePoints->clear();
  for (const auto& [id, objectPoint] : m_objectPoints)
  {
    if (objectPoint.extraObservation || objectPoint.getType() == ObjectPoint::PASS_POINT)
      continue;
    unsigned int observations = 0;
    for (auto it = getImagePointBegin(false, false, true, id); it != getImagePointEnd() && observations <= 1; ++it)
    {
      const ImagePoint& point = it->second;
      const bool outlierAfter = newOutliers->count(it) != 0 || (point.outlier && liftedOutliers->count(it) == 0);
      if (point.blocked || it.getImage()->isBlocked() || it.getCamera()->isFeature() || outlierAfter)
        continue;
      if (!isMarker(objectPoint.getType()) || isMarker(point.type))
        ++observations;
    }
    if (observations <= 1)
      rarePoints->insert(id);
  }
  return outliers;
}

void Calibration::markOutlier(const std::set<ImagePointConstIterator>& newOutliers,
                              const std::set<ImagePointConstIterator>& liftedOutliers)
{
  for (auto it = getImagePointBegin(true, true, true); it != getImagePointEnd(); ++it)
  {
    const ImagePointConstIterator position(it);
    if (newOutliers.count(position))
      it->second.outlier = true;
    else if (liftedOutliers.count(position))
      it->second.outlier = false;
  }
  markRareObjectPoints(true);
}

unsigned int Calibration::deleteOutlier(double factor, unsigned int)
{
  std::set<ImagePointConstIterator> newOutliers, liftedOutliers;
  const unsigned int outliers = computeOutlier(factor, &newOutliers, &liftedOutliers, nullptr);
  markOutlier(newOutliers, liftedOutliers);
  return outliers;
}

} // namespace Kyb::Cal
