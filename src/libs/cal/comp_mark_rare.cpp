// Rare points: object points that the observations cannot determine well are
// deleted, switched off for the bundle adjustment, demoted to feature points
// or only listed; and the adapters whose points are incomplete.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"

#include "kyb_error.h"

#include <numbers>

namespace Kyb::Cal
{
namespace
{
constexpr double MIN_RAY_ANGLE = std::numbers::pi / 180.0;

bool isCodedOrUncoded(ObjectPoint::Type_t type)
{
  return type == ObjectPoint::CODED_POINT || type == ObjectPoint::UNCODED_POINT;
}

bool isFeature(ObjectPoint::Type_t type)
{
  return type == ObjectPoint::ELLIPSE_FEATURE_POINT || type == ObjectPoint::GRAY_MATCHING_POINT ||
         type == ObjectPoint::LINE_FEATURE_POINT || type == ObjectPoint::PIXEL_FEATURE_POINT;
}

bool isFeatureImagePoint(ImagePoint::Type_t type)
{
  return type == ImagePoint::ELLIPSE_FEATURE || type == ImagePoint::PIXEL_FEATURE ||
         type == ImagePoint::MATCHING_FEATURE || type == ImagePoint::LINE_FEATURE;
}

// At least two usable observations, and some image sees the point under more
// than 1 degree from the first image of its set.
bool hasGoodRays(int id, const ObjectPoint& point)
{
  if (point.numberOfObservations(id, false, false, false) < 2)
    return false;
  const ObjectPoint::ImageSet& images = point.getImages();
  if (images.empty())
    return false;
  const BaVec3d<double> first = (*images.begin())->getPrjCenter() - point.position;
  for (const Image* image : images)
    if (first.angle(image->getPrjCenter() - point.position) > MIN_RAY_ANGLE)
      return true;
  return false;
}

bool isVisibleFeatureImage(const Image& image)
{
  const Camera* camera = image.getCamera();
  return !image.getBlocked() && !image.isDisabled() && camera && !camera->isBlocked() && camera->isFeature() &&
         image.isOriented();
}

void deletePoints(Calibration& calibration, const std::vector<int>& ids)
{
  for (int id : ids)
    calibration.deleteObjectPoint(id);
}

void report(const std::vector<int>& found, std::vector<int>* ids)
{
  if (ids)
    ids->insert(ids->end(), found.begin(), found.end());
}
} // namespace

// Every image of the point's set must hold the point's image point.
static ImagePoint& imagePointOf(Image& image, int id)
{
  ImagePoint* imagePoint = image.getPointP(id);
  if (!imagePoint)
    KYB_PROG_ERROR("Punkt existiert nicht");
  return *imagePoint;
}

// Coded and uncoded image points of the object point become ellipse features.
static void convertToFeature(Calibration& calibration, int id, const ObjectPoint& point)
{
  for (auto it = calibration.getImageBegin(true); it != calibration.getImageEnd(); ++it)
  {
    if (!point.hasImage(*it))
      continue;
    ImagePoint& imagePoint = imagePointOf(**it, id);
    if (imagePoint.type == ImagePoint::CODED || imagePoint.type == ImagePoint::UNCODED)
      imagePoint.type = ImagePoint::ELLIPSE_FEATURE;
  }
}

void Calibration::markRareObjectPoints(MarkRareRemovePointsType_t kind, std::vector<int>* ids)
{
  std::vector<int> found;
  for (auto& [id, point] : m_objectPoints)
  {
    if (point.extraObservation || point.getType() == ObjectPoint::PASS_POINT)
      continue;
    if (isCodedOrUncoded(point.getType()))
    {
      point.excluded = false;
      if ((kind == MARK_POINTS && !point.useForBBA()) || hasGoodRays(id, point))
        continue;
      if (kind != MARK_POINTS)
        found.push_back(id);
      else if (!point.isOnlyFromFeatureCamera())
        point.setUseForBBA(false);
      else
      {
        point.setType(ObjectPoint::ELLIPSE_FEATURE_POINT);
        convertToFeature(*this, id, point);
      }
    }
    else if (isFeature(point.getType()))
    {
      if (kind == MARK_POINTS)
        convertToFeature(*this, id, point);
      else if (point.getType() != ObjectPoint::ELLIPSE_FEATURE_POINT)
      {
        if (kind == REMOVE_POINTS)
          convertToFeature(*this, id, point);
      }
      else
      {
        point.excluded = false;
        if (point.numberOfObservations(id, true, false, false) < 2)
          found.push_back(id);
        else if (kind == REMOVE_POINTS)
          convertToFeature(*this, id, point);
      }
    }
  }
  if (kind == REMOVE_POINTS)
    deletePoints(*this, found);
  report(found, ids);

  // Adapter result points.
  found.clear();
  for (auto& [id, point] : m_objectPoints)
  {
    if (!point.extraObservation)
      continue;
    point.excluded = false;
    const Adapter* adapter = nullptr;
    for (const Adapter* candidate : m_adapters)
      if (!candidate->first && candidate->resultId == id)
      {
        adapter = candidate;
        break;
      }
    const bool valid = adapter && objectPointExists(adapter->pointIds[0]) && objectPointExists(adapter->pointIds[1]) &&
                       (adapter->getType() == Adapter::POINTS_2 || objectPointExists(adapter->pointIds[2]));
    if (valid)
      continue;
    if (kind == MARK_POINTS)
      point.setUseForBBA(false);
    else
      found.push_back(id);
  }
  if (kind == REMOVE_POINTS)
    deletePoints(*this, found);
  report(found, ids);
}

void Calibration::markRareObjectPoints(bool remove)
{
  markRareObjectPoints(remove ? REMOVE_POINTS : MARK_POINTS, nullptr);
}

void Calibration::markRareFeaturePoints(MarkRareRemovePointsType_t kind, std::vector<int>* ids)
{
  if (kind == MARK_POINTS)
    KYB_PROG_ERROR("Featurepunkte können nicht markiert werden");
  std::vector<int> found;
  for (const auto& [id, point] : m_objectPoints)
  {
    if (!isFeature(point.getType()) || !point.isOnlyFromFeatureCamera())
      continue;
    unsigned int observations = 0;
    for (auto it = getImageBegin(true); it != getImageEnd(); ++it)
    {
      if (!point.hasImage(*it) || !isVisibleFeatureImage(**it))
        continue;
      const ImagePoint& imagePoint = imagePointOf(**it, id);
      if (!imagePoint.blocked && !imagePoint.outlier && isFeatureImagePoint(imagePoint.type))
        ++observations;
    }
    if (observations < 2)
      found.push_back(id);
  }
  if (kind == REMOVE_POINTS)
    deletePoints(*this, found);
  report(found, ids);
}

void Calibration::markRareFeaturePoints()
{
  markRareFeaturePoints(REMOVE_POINTS, nullptr);
}

void Calibration::markUnusedAdapters()
{
  for (Adapter* adapter : m_adapters)
  {
    if (adapter->first)
      continue;
    const bool complete = objectPointExists(adapter->pointIds[0]) && objectPointExists(adapter->pointIds[1]) &&
                          (adapter->getType() == Adapter::POINTS_2 || objectPointExists(adapter->pointIds[2])) &&
                          objectPointExists(adapter->resultId);
    if (!complete)
      adapter->unused = true;
  }
}

void Calibration::removeOutlierFlag()
{
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
    it->second.outlier = false;
}

} // namespace Kyb::Cal
