// Object points from the image points that carry their ids, and the types that
// their observations call for.
#include "KybCALAdapter.h"
#include "KybCALCalibration.h"
#include "KybCALGroup.h"
#include "KybCALIntersection.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALOrientation.h"
#include "KybCALScaleBar.h"

#include "comp_points_internal.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <QString>

#include <map>
#include <vector>

namespace Kyb::Cal
{
namespace
{
using CalNS::featureObjectType;
using CalNS::isMarkType;
using CalNS::rayOf;

struct Rays
{
  std::vector<Intersection> rays;
  std::vector<Image*> images;

  void add(Image* image, const ImagePoint& point)
  {
    rays.push_back(rayOf(*image, point));
    images.push_back(image);
  }
  void append(const Rays& other)
  {
    rays.insert(rays.end(), other.rays.begin(), other.rays.end());
    images.insert(images.end(), other.images.begin(), other.images.end());
  }
};

// The rays of one id, split into marks and features.
struct SortedRays
{
  Rays marks;
  Rays features;
  bool allUncoded = true;
  ObjectPoint::Type_t featureType = ObjectPoint::ELLIPSE_FEATURE_POINT;
};

SortedRays sortRays(int id, const std::vector<Image*>& images, bool withFeatures)
{
  SortedRays sorted;
  for (Image* image : images)
  {
    const ImagePoint& point = image->getPoint(id);
    if (point.type == ImagePoint::UNCODED_UNIDENTIFIED || point.blocked || point.outlier)
      continue;
    if (isMarkType(point.type))
    {
      if (image->getCamera()->isFeature())
        continue;
      sorted.marks.add(image, point);
      if (point.type == ImagePoint::CODED)
        sorted.allUncoded = false;
    }
    else if (withFeatures)
    {
      sorted.features.add(image, point);
      sorted.featureType = featureObjectType(point.type);
    }
  }
  return sorted;
}

bool marksSpreadEnough(const SortedRays& sorted)
{
  return sorted.allUncoded ? Intersection::checkAnglesPlane(sorted.marks.rays, Calibration::IDENT_MIN_ANGLE)
                           : Intersection::checkAngles(sorted.marks.rays, Calibration::IDENT_MIN_ANGLE);
}

double thicknessFor(ObjectPoint::Type_t type, double coded, double uncoded, double feature)
{
  if (type == ObjectPoint::CODED_POINT)
    return coded;
  if (type == ObjectPoint::UNCODED_POINT || type == ObjectPoint::ELLIPSE_FEATURE_POINT)
    return uncoded;
  return feature;
}

// A gray matching point keeps the size of its deviation along its new normal.
void alignDeviationWithNormal(ObjectPoint& point)
{
  const double length = point.deviation.length();
  const BaVec3d<double> normal(point.normal.x, point.normal.y, point.normal.z);
  const double normalLength = normal.length();
  point.deviation = normalLength <= 1e-50 ? normal : normal * (length / normalLength);
}

void turnIntoFeaturePoint(Calibration& calibration, int id, const ObjectPoint& point)
{
  for (auto image = calibration.getImageBegin(false); image != calibration.getImageEnd(); ++image)
  {
    if (!point.hasImage(*image))
      continue;
    ImagePoint* measured = image->getPointP(id);
    if (measured && isMarkType(measured->type))
      measured->type = ImagePoint::ELLIPSE_FEATURE;
  }
}

void recheckType(Calibration& calibration, int id, ObjectPoint& point, bool checkPlane)
{
  if (point.getType() == ObjectPoint::PASS_POINT)
    return;
  std::vector<Intersection> rays;
  bool allUncoded = true;
  ObjectPoint::Type_t featureType = ObjectPoint::ELLIPSE_FEATURE_POINT;
  for (const Image* image : point.getImages())
  {
    const ImagePoint& measured = image->getPoint(id);
    if (isMarkType(measured.type))
    {
      rays.push_back(rayOf(*image, measured));
      if (measured.type == ImagePoint::CODED)
        allUncoded = false;
    }
    else if (measured.type != ImagePoint::UNCODED_UNIDENTIFIED)
      featureType = featureObjectType(measured.type);
  }

  if (rays.size() >= 2)
  {
    if (!allUncoded || !checkPlane)
      point.setType(allUncoded ? ObjectPoint::UNCODED_POINT : ObjectPoint::CODED_POINT);
    else if (Intersection::checkAnglesPlane(rays, Calibration::IDENT_MIN_ANGLE))
      point.setType(ObjectPoint::UNCODED_POINT);
    else
    {
      point.setType(ObjectPoint::ELLIPSE_FEATURE_POINT);
      point.setFeatureFixed(false);
      turnIntoFeaturePoint(calibration, id, point);
    }
    return;
  }
  point.setType(featureType);
  point.setFeatureFixed(false);
  if (rays.size() == 1)
    turnIntoFeaturePoint(calibration, id, point);
}

// An object point that the bundle adjustment already uses with enough rays.
bool isWellObserved(const Calibration& calibration, int id)
{
  const ObjectPoint* point = calibration.getObjectPointP(id);
  return point && !point->excluded && point->useForBBA() &&
         (point->getType() == ObjectPoint::CODED_POINT || point->getType() == ObjectPoint::UNCODED_POINT) &&
         point->numberOfObservations(id, false, false, false) > 1;
}

constexpr double START_VALUE_MIN_ANGLE = 0.17453292519943295; // 10 degrees

// The rays of the coded, unblocked measurements of an id; the given one first.
struct CodedRays
{
  std::vector<Intersection> rays;
  std::vector<std::pair<ImagePoint*, const Image*>> sources;
};

CodedRays codedRays(Calibration& calibration, const Calibration::ImagePointIterator& first)
{
  CodedRays found;
  const auto add = [&](ImagePoint& point, const Image* image) {
    found.rays.push_back(rayOf(*image, point));
    found.sources.emplace_back(&point, image);
  };
  if (!first->second.blocked)
    add(first->second, first.getImage());
  for (auto it = calibration.getImagePointBegin(false, false, true, first->first); it != calibration.getImagePointEnd();
       ++it)
    if (&it->second != &first->second && it->second.type == ImagePoint::CODED && !it->second.blocked)
      add(it->second, it.getImage());
  return found;
}

void logToOrientation(const CalibrationGroup& group, const QString& text)
{
  if (Orientation* orientation = group.getGroupOrientation())
  {
    orientation->addToLog(text);
    orientation->addToLog(QStringLiteral("\n"));
  }
}

void rejectStartValue(CalibrationGroup& group, int id, const CodedRays& found)
{
  logToOrientation(group, translate("CalOrientation", "invalid object point: id %1").arg(id));
  for (const auto& source : found.sources)
    source.first->blocked = true;
}

void createCodedStartValue(Calibration& calibration, int id, const BaVec3d<double>& position, double thickness)
{
  ObjectPoint point(position, false);
  point.setThickness(thickness);
  point.setType(ObjectPoint::CODED_POINT);
  calibration.createObjectPoint(point, id);
}

unsigned int numberOfAllImages(const Calibration& calibration)
{
  unsigned int count = 0;
  for (auto camera = calibration.getCameraBegin(); camera != calibration.getCameraEnd(); ++camera)
    count += camera->numberOfImages();
  return count;
}
} // namespace

Error_t Calibration::computeObjectPoint(int id, double* error, ObjectPointCreationType_t creationType,
                                        ObjectPointCreationSetErrors_t setErrors, ObjectPointCreationChecks_t checks,
                                        double thicknessCoded, double thicknessUncoded, double thicknessFeature,
                                        bool* created, bool* isFeature, std::vector<Image*> images)
{
  if (images.empty())
    for (auto it = getImagePointBegin(false, false, false, id); it != getImagePointEnd(); ++it)
      images.push_back(it.getImage());

  SortedRays sorted = sortRays(id, images, creationType != CREATION_NO_FEATURES);
  Rays& used = sorted.marks;
  bool feature = true;
  ObjectPoint::Type_t type = sorted.featureType;
  if (used.rays.size() >= 2 && (checks != CHECKS_ANGLES || marksSpreadEnough(sorted)))
  {
    if (creationType == CREATION_FEATURES_ONLY)
      return ERROR_NOT_A_FEATURE_POINT;
    feature = creationType == CREATION_AS_FEATURE;
    type = feature ? ObjectPoint::ELLIPSE_FEATURE_POINT
                   : (sorted.allUncoded ? ObjectPoint::UNCODED_POINT : ObjectPoint::CODED_POINT);
  }
  else
  {
    if (creationType == CREATION_NO_FEATURES)
      return ERROR_TOO_FEW_MARK_RAYS;
    // Mark rays that failed the angle test go on as feature rays.
    if (used.rays.size() >= 2)
      type = ObjectPoint::ELLIPSE_FEATURE_POINT;
    used.append(sorted.features);
  }
  if (isFeature)
    *isFeature = feature;

  if (used.rays.size() < 2)
    return ERROR_TOO_FEW_RAYS;
  BaVec3d<double> position;
  BaVec3d<double> deviation;
  double meanError = 0.0;
  if (!Intersection::compute(used.rays, position, deviation, meanError))
    return ERROR_COMPUTATION_FAILED;
  if (error)
    *error = meanError;

  ObjectPoint* point = getObjectPointP(id);
  const bool existed = point != nullptr;
  if (created)
    *created = !existed;
  if (existed)
    point->setUseForBBA(true);
  else
  {
    point = &createObjectPoint(position, false, id);
    point->setThickness(thicknessFor(type, thicknessCoded, thicknessUncoded, thicknessFeature));
  }
  point->position = position;
  const bool keepsDeviation = existed && type == ObjectPoint::GRAY_MATCHING_POINT;
  if (!keepsDeviation)
    point->deviation = deviation;
  point->setType(type);
  for (const Image* image : used.images)
    point->setImage(image);
  computeNormal(id);
  if (keepsDeviation)
    alignDeviationWithNormal(*getObjectPointP(id));

  if (setErrors == SET_ERRORS_IMAGE_POINTS)
  {
    const BaVec3d<double> result = getObjectPoint(id).position;
    for (Image* image : images)
    {
      ImagePoint& measured = image->getPoint(id);
      if (measured.type != ImagePoint::UNCODED_UNIDENTIFIED)
        CalNS::setResidual(*image, measured, result);
    }
  }
  return ERROR_NONE;
}

unsigned int Calibration::computeObjectPoints(bool checks, bool featuresOnly, double thicknessCoded,
                                              double thicknessUncoded, double thicknessFeature)
{
  if (numberOfAllImages(*this) < 2)
    return 0;

  std::map<int, std::vector<Image*>> candidates;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
  {
    const int id = it->first;
    if (id < 0 || it->second.type == ImagePoint::UNCODED_UNIDENTIFIED || isWellObserved(*this, id))
      continue;
    candidates[id].push_back(it.getImage());
  }

  unsigned int count = 0;
  for (const auto& [id, images] : candidates)
  {
    double error = 0.0;
    bool created = false;
    bool isFeature = false;
    const Error_t result =
        computeObjectPoint(id, &error, featuresOnly ? CREATION_FEATURES_ONLY : CREATION_STANDARD,
                           SET_ERRORS_IMAGE_POINTS, checks ? CHECKS_ANGLES : CHECKS_NONE, thicknessCoded,
                           thicknessUncoded, thicknessFeature, &created, &isFeature, images);
    if (result == ERROR_NONE)
      ++count;
    else if (result != ERROR_NOT_A_FEATURE_POINT && objectPointExists(id))
      deleteObjectPoint(id);
  }
  return count;
}

unsigned int Calibration::computeFeatureObjectPoints(unsigned int minImages, bool angleCheck, double ellipseThickness,
                                                     double otherThickness)
{
  unsigned int count = 0;
  for (auto camera = getCameraBegin(); camera != getCameraEnd(); ++camera)
  {
    if (!camera->isFeature())
      continue;
    camera->markFeaturePassPoints();
    count += camera->computeFeatureObjectPoints(minImages, angleCheck, ellipseThickness, otherThickness);
  }
  return count;
}

void Calibration::computePointErrors(int id)
{
  const ObjectPoint* point = getObjectPointP(id);
  if (!point)
    KYB_PROG_ERROR(QStringLiteral("invalid object point %1").arg(id).toUtf8().constData());
  const BaVec3d<double> position = point->position;
  for (auto it = getImagePointBegin(false, false, false, id); it != getImagePointEnd(); ++it)
    CalNS::setResidual(*it.getImage(), it->second, position);
}

void Calibration::computeObjPointTypes(std::map<int, ObjPointType>& types) const
{
  types.clear();
  const auto markIfPoint = [&](int id, bool ObjPointType::*flag) {
    if (objectPointExists(id))
      types[id].*flag = true;
  };

  for (const ScaleBar* bar : m_scaleBars)
  {
    if (bar->isBlocked())
      continue;
    markIfPoint(bar->getCoded1(), &ObjPointType::scaleBar);
    markIfPoint(bar->getCoded2(), &ObjPointType::scaleBar);
    if (bar->getType() != ScaleBar::CODED)
      for (unsigned int i = 0; i < bar->getNumberOfPoints(); ++i)
        markIfPoint(bar->getId(i), &ObjPointType::scaleBar);
  }

  for (auto it = getImagePointBegin(false, false, false); it != getImagePointEnd(); ++it)
  {
    const ImagePoint& measured = it->second;
    if (measured.blocked || measured.outlier)
      continue;
    auto entry = types.find(it->first);
    if (entry == types.end())
    {
      if (!objectPointExists(it->first))
        continue;
      entry = types.emplace(it->first, ObjPointType()).first;
    }
    ObjPointType& summary = entry->second;
    if (measured.type == ImagePoint::CODED)
      summary.type = ImagePoint::CODED;
    else if (measured.type != ImagePoint::UNCODED && summary.type != ImagePoint::CODED)
      summary.type = measured.type;
    if (summary.scaleBar)
      continue;
    if (measured.type == ImagePoint::CODED)
      summary.coded = true;
    else if (measured.type != ImagePoint::UNCODED)
      summary.feature = true;
  }

  for (const Adapter* adapter : m_adapters)
  {
    if (adapter->first)
      continue;
    markIfPoint(adapter->pointIds[0], &ObjPointType::adapterMark);
    markIfPoint(adapter->pointIds[1], &ObjPointType::adapterMark);
    if (adapter->getType() != Adapter::POINTS_2)
      markIfPoint(adapter->pointIds[2], &ObjPointType::adapterMark);
    markIfPoint(adapter->resultId, &ObjPointType::adapterResult);
  }

  for (const auto& [id, point] : m_objectPoints)
  {
    ObjPointType& summary = types[id];
    summary.uncoded =
        !(summary.coded || summary.adapterMark || summary.adapterResult || summary.feature || summary.scaleBar);
  }
}

void Calibration::checkPointType(int id, bool checkPlane)
{
  if (ObjectPoint* point = getObjectPointP(id))
    recheckType(*this, id, *point, checkPlane);
}

void Calibration::checkPointTypes(bool checkPlane)
{
  for (auto& [id, point] : m_objectPoints)
    recheckType(*this, id, point, checkPlane);
}

int CalibrationGroup::computeCodedObjectPoints(double maxError, double thickness)
{
  if (numberOfAllImages(*this) < 2)
    return 0;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
    it->second.outlier = false;

  int count = 0;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
  {
    if (it->second.type != ImagePoint::CODED || objectPointExists(it->first))
      continue;
    const CodedRays found = codedRays(*this, it);
    if (found.rays.size() < 2 || !Intersection::checkAngles(found.rays, START_VALUE_MIN_ANGLE))
      continue;
    BaVec3d<double> position;
    double error = 0.0;
    if (Intersection::computeLinear(found.rays, position, error) && error <= maxError)
    {
      createCodedStartValue(*this, it->first, position, thickness);
      ++count;
    }
    else
      rejectStartValue(*this, it->first, found);
  }
  return count;
}

int CalibrationGroup::computeCodedObjectPointsRobust(double rejectDistance, double thickness)
{
  if (numberOfAllImages(*this) < 2)
    return 0;
  removeOutlierFlag();

  int count = 0;
  for (auto it = getImagePointBegin(false, false, true); it != getImagePointEnd(); ++it)
  {
    if (it->second.type != ImagePoint::CODED || it->second.blocked || objectPointExists(it->first))
      continue;
    const int id = it->first;
    const CodedRays found = codedRays(*this, it);
    if (found.rays.size() < 2 || !Intersection::checkAngles(found.rays, START_VALUE_MIN_ANGLE))
      continue;
    BaVec3d<double> position;
    std::vector<int> rejected;
    if (!Intersection::computeLinear(found.rays, position, rejectDistance, rejected))
    {
      rejectStartValue(*this, id, found);
      continue;
    }
    createCodedStartValue(*this, id, position, thickness);
    ++count;
    for (int index : rejected)
    {
      const auto& [point, image] = found.sources.at(std::size_t(index));
      point->blocked = true;
      logToOrientation(*this, translate("CalOrientation_log", "invalid point %1 in image %2 (%3)")
                                  .arg(id)
                                  .arg(image->getCamera()->getImageId(image))
                                  .arg(getCameraId(image->getCamera())));
    }
  }
  return count;
}

} // namespace Kyb::Cal
