#include "KybCALCalibration.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"

#include "Plane3d.h"
#include "math_transformation.h"

#include <algorithm>
#include <cmath>

namespace Kyb::Cal
{
namespace
{
bool isCodedOrUncoded(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED;
}

template <class T>
void store(T* target, T value)
{
  if (target)
    *target = value;
}
} // namespace

void Image::computePointStatistics(double* averageDeviation, double* averageAccuracy, std::uint32_t* coded,
                                   std::uint32_t* uncoded, std::uint32_t* feature, std::uint32_t* identified,
                                   std::uint32_t* unidentified, std::uint32_t* blocked, std::uint32_t* outliers) const
{
  const bool featureCamera = m_camera && m_camera->isFeature();
  const Calibration* calibration = getCalibration();
  const auto hasObjectPoint = [calibration](int id) { return calibration && calibration->objectPointExists(id); };

  std::uint32_t counts[7] = {};
  enum
  {
    CODED_COUNT,
    UNCODED_COUNT,
    FEATURE_COUNT,
    IDENTIFIED,
    UNIDENTIFIED,
    BLOCKED,
    OUTLIERS
  };
  double deviationSum = 0.0;
  std::uint32_t deviationCount = 0;
  double accuracySum = 0.0;
  std::uint32_t accuracyCount = 0;
  for (const auto& [id, point] : m_points)
  {
    bool isIdentified = false;
    bool candidate = false;
    if (point.type == ImagePoint::UNCODED_UNIDENTIFIED || isCodedOrUncoded(point.type))
    {
      ++counts[point.type == ImagePoint::CODED ? CODED_COUNT : UNCODED_COUNT];
      accuracySum += (point.accuracy.x + point.accuracy.y) / 2.0;
      ++accuracyCount;
      isIdentified = point.type != ImagePoint::UNCODED_UNIDENTIFIED && hasObjectPoint(id);
      candidate = isCodedOrUncoded(point.type) && (!featureCamera || point.featurePassPoint);
    }
    else
    {
      ++counts[FEATURE_COUNT];
      isIdentified = id >= 0 && hasObjectPoint(id);
      candidate = featureCamera && isIdentified;
    }
    ++counts[isIdentified ? IDENTIFIED : UNIDENTIFIED];
    if (point.blocked)
      ++counts[BLOCKED];
    if (point.outlier)
      ++counts[OUTLIERS];
    if (candidate && !point.blocked && !point.outlier)
    {
      deviationSum += point.deviation.length();
      ++deviationCount;
    }
  }
  store(averageDeviation, deviationCount ? deviationSum / deviationCount : -1.0);
  store(averageAccuracy, accuracyCount ? accuracySum / accuracyCount : 0.0);
  store(coded, counts[CODED_COUNT]);
  store(uncoded, counts[UNCODED_COUNT]);
  store(feature, counts[FEATURE_COUNT]);
  store(identified, counts[IDENTIFIED]);
  store(unidentified, counts[UNIDENTIFIED]);
  store(blocked, counts[BLOCKED]);
  store(outliers, counts[OUTLIERS]);
}

double Image::estimatedObjectSize() const
{
  const Calibration* calibration = getCalibration();
  if (!calibration || isBlocked() || !m_oriented)
    return -1.0;
  const double w = m_camera->getImageWidth();
  const double h = m_camera->getImageHeight();
  const BaVec2d<double> corners[4] = {{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}};
  double best[4];
  std::fill(std::begin(best), std::end(best), w * w + h * h + 1.0);
  // Candidates: the four corners, then minimum x, maximum x, minimum y, maximum y.
  int candidates[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  bool found[8] = {};
  double extremes[4] = {w, 0.0, h, 0.0};
  for (const auto& [id, point] : m_points)
  {
    if (point.blocked || point.type == ImagePoint::UNCODED_UNIDENTIFIED)
      continue;
    if (!isCodedOrUncoded(point.type) && id < 0)
      continue;
    if (!calibration->objectPointExists(id))
      continue;
    for (int corner = 0; corner < 4; ++corner)
    {
      const double distance = (point.position - corners[corner]).lengthSquared();
      if (distance < best[corner])
      {
        best[corner] = distance;
        candidates[corner] = id;
        found[corner] = true;
      }
    }
    const double x = point.position.x;
    const double y = point.position.y;
    const bool beyond[4] = {x<extremes[0], x> extremes[1], y<extremes[2], y> extremes[3]};
    const double values[4] = {x, x, y, y};
    for (int k = 0; k < 4; ++k)
      if (beyond[k])
      {
        extremes[k] = values[k];
        candidates[4 + k] = id;
        found[4 + k] = true;
      }
  }
  double largest = 0.0;
  for (int a = 0; a < 8; ++a)
    for (int b = a + 1; b < 8; ++b)
      if (found[a] && found[b])
      {
        const BaVec3d<double> pa = calibration->findObjectPoint(candidates[a])->second.position;
        const BaVec3d<double> pb = calibration->findObjectPoint(candidates[b])->second.position;
        largest = std::max(largest, (pa - pb).lengthSquared());
      }
  return largest == 0.0 ? -1.0 : std::sqrt(largest);
}

bool Image::mustBlockImage(bool withUncoded, const std::set<int>* ignoredIds, std::uint32_t* count) const
{
  if (isBlocked())
    return false;
  const bool featureCamera = m_camera && m_camera->isFeature();
  const Calibration* calibration = getCalibration();
  std::uint32_t usable = 0;
  for (const auto& [id, point] : m_points)
  {
    if (!(point.type == ImagePoint::CODED || (withUncoded && point.type == ImagePoint::UNCODED)))
      continue;
    if (point.blocked || point.outlier)
      continue;
    if (featureCamera && !point.featurePassPoint)
      continue;
    if (!featureCamera)
    {
      const ObjectPoint* objectPoint = calibration ? calibration->getObjectPointP(id) : nullptr;
      if (!objectPoint || objectPoint->excluded || !objectPoint->useForBBA() ||
          (objectPoint->getType() != ObjectPoint::CODED_POINT &&
           objectPoint->getType() != ObjectPoint::UNCODED_POINT) ||
          objectPoint->numberOfObservations(id, false, false, false) < 2)
        continue;
    }
    if (ignoredIds && ignoredIds->count(id))
      continue;
    if (++usable >= 5)
      return false;
  }
  store(count, usable);
  return true;
}

bool Image::isObjectPointInImage(int id, BaVec2d<double>* imagePoint, double* bigRadius, double* smallRadius,
                                 double* angle) const
{
  const Calibration* calibration = getCalibration();
  const ObjectPoint* objectPoint = calibration ? calibration->getObjectPointP(id) : nullptr;
  if (!objectPoint || !computeImagePointChecked(objectPoint->position, *imagePoint))
    return false;
  *bigRadius = 3.0;
  *smallRadius = 3.0;
  *angle = 0.0;
  const BaVec3d<double> normal(objectPoint->normal.x, objectPoint->normal.y, objectPoint->normal.z);
  if (objectPoint->normal.lengthSquared() < 0.5f)
    return true;

  const Transformation rotation(BaVec3d<double>(0.0, 0.0, 0.0), m_angles, 1.0);
  const BaVec3d<double> viewing = rotation.inverse().rotateVector(BaVec3d<double>(0.0, 0.0, -1.0));
  if (Plane3d(viewing, m_prjCenter).distance(objectPoint->position) < 0.0)
    return false;
  const BaVec3d<double> toCentre = m_prjCenter - objectPoint->position;
  const double viewAngle = normal.angle(toCentre);
  if (viewAngle > 1.3962634015954636)
    return false;

  double weightedSum = 0.0;
  unsigned int observed = 0;
  for (const Image* image : objectPoint->getImages())
  {
    const ImagePoint* point = image->getPointP(id);
    if (!point || point->blocked || point->outlier || point->type == ImagePoint::PIXEL_FEATURE ||
        point->type == ImagePoint::LINE_FEATURE || point->bigRadius <= 0.01f)
      continue;
    weightedSum += (image->getPrjCenter() - objectPoint->position).length() * point->bigRadius;
    ++observed;
  }
  if (observed > 0)
    *bigRadius = weightedSum / (toCentre.length() * observed);
  *smallRadius = std::cos(viewAngle) * *bigRadius;
  if (*smallRadius < 0.5)
    return false;
  const BaVec3d<double> r = rotation.rotateVector(normal).cross(rotation.rotateVector(toCentre));
  *angle = -std::atan2(r.y, r.x);
  return true;
}
} // namespace Kyb::Cal
