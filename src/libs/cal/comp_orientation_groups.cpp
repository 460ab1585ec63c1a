// Growing groups: one more image by resection against a group's object points,
// and two groups joined by a similarity transformation. Both work on a copy
// and change the group only when the step succeeded.
#include "KybCALCalibration.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALOrientation.h"
#include "cal_orientation_log.h"

#include "kyb_error.h"
#include "math_transformation.h"

#include <cmath>
#include <memory>

namespace Kyb::Cal
{
using namespace OrientationNS;

namespace
{
// Up to this many images a group takes resection errors up to the bundle
// deviation without a bundle adjustment; larger groups take proportionally more.
constexpr unsigned int SMALL_GROUP_IMAGES = 40;
constexpr unsigned int BUNDLED_ORIENTATIONS_BEFORE_SAVING = 40;
constexpr double EPSILON_PLANE = 1e-9;

unsigned int numberOfImages(const Calibration& calibration)
{
  unsigned int count = 0;
  for (auto it = calibration.getCameraBegin(); it != calibration.getCameraEnd(); ++it)
    count += it->numberOfImages();
  return count;
}

bool holdsAllImagesOf(const CalibrationGroup& holder, const CalibrationGroup& group)
{
  for (const auto& [groupImage, image] : group.getImageMap())
    if (!holder.hasImage(image))
      return false;
  return true;
}

// Ids of the image points of one image that lie too far from the projection
// of their object point.
std::vector<int> farPoints(const CalibrationGroup& group, const Image& image, double limit)
{
  std::vector<int> ids;
  for (const auto& [id, point] : image.getPointContainer())
  {
    const ObjectPoint* objectPoint =
        point.blocked || point.type == ImagePoint::UNCODED_UNIDENTIFIED ? nullptr : group.getObjectPointP(id);
    if (!objectPoint)
      continue;
    BaVec2d<double> pixel = point.position;
    image.getCamera()->computeImagePoint(image.getPrjCenter(), image.getAngles(), objectPoint->position, pixel);
    if (std::hypot(pixel.x - point.position.x, pixel.y - point.position.y) > limit)
      ids.push_back(id);
  }
  return ids;
}

// Fits the transformation from the source to the target points, dropping
// pairs far off the mean until none is left to drop; negative on failure.
double fitWithoutOutliers(std::vector<BaPoint3d<double>>& source, std::vector<BaPoint3d<double>>& target,
                          Transformation& transformation)
{
  for (;;)
  {
    const double deviation = transformation.computeTransformation(source, target, true);
    if (!(deviation > 0.0))
      return deviation < 0.0 ? -1.0 : deviation;
    std::vector<double> distances;
    double spread = 0.0;
    for (std::size_t i = 0; i < source.size(); ++i)
    {
      distances.push_back(
          (transformation.transformPoint(static_cast<const BaVec3d<double>&>(source[i])) - target[i]).length());
      spread += std::abs(distances.back() - deviation);
    }
    const double limit = deviation + 3.0 * spread / double(source.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < source.size(); ++i)
      if (distances[i] <= limit)
      {
        source[kept] = source[i];
        target[kept] = target[i];
        ++kept;
      }
    const bool removed = kept < source.size();
    source.resize(kept);
    target.resize(kept);
    if (kept < 3)
      return -1.0;
    if (!removed)
      return deviation;
  }
}
} // namespace

unsigned int Orientation::commonObjectPointsGI(const Image* image, const CalibrationGroup* group) const
{
  unsigned int count = 0;
  for (const auto& [id, point] : image->getPointContainer())
    count += usableCoded(point) && group->objectPointExists(id) ? 1 : 0;
  return count;
}

unsigned int Orientation::commonObjectPointsGG(const CalibrationGroup* first, const CalibrationGroup* second) const
{
  unsigned int count = 0;
  for (const auto& [id, point] : first->getObjectPointContainer())
    count += second->objectPointExists(id) ? 1 : 0;
  return count;
}

bool Orientation::checkThirdCamera(const Calibration& group, const BaVec3d<double>& prjCenter)
{
  if (numberOfImages(group) != 2)
    return true;
  std::vector<BaVec3d<double>> centres;
  for (auto it = group.getImageBegin(true); !it.isEnd(); ++it)
    centres.push_back(it->getPrjCenter());
  const BaVec3d<double> normal = (centres[0] - prjCenter).cross(centres[1] - prjCenter);
  if (normal.length() < EPSILON_PLANE)
    return false;
  unsigned int below = 0;
  unsigned int above = 0;
  for (const auto& [id, point] : group.getObjectPointContainer())
  {
    const double side = (point.position - prjCenter).dot(normal);
    if (std::abs(side) < EPSILON_PLANE)
    {
      ++below;
      ++above;
      break;
    }
    ++(side < 0.0 ? below : above);
  }
  return below == 0 || above == 0;
}

bool Orientation::cameraOrientation(CalibrationGroup* group, Image* image, unsigned int commonPoints)
{
  constexpr char function[] = "Kyb::Cal::Orientation::cameraOrientation";
  if (!image->getCamera())
    progError(function, "comp_orientation", 2312, "image must belong to a Camera");
  if (image->getCamera()->getCalibration() != m_calibration)
    progError(function, "comp_orientation", 2316, "image belongs to the wrong Calibration");

  addToLog(withImage(logText("camera orientation group %4 - image %1 (%2) (%3 common points):"), image)
               .arg(commonPoints)
               .arg(group->getName()) +
           QStringLiteral(" "));
  const std::vector<BaPoint2d<double>> pixels = codedPixels(image);
  std::vector<BaPoint3d<double>> points;
  for (const auto& [id, point] : group->getObjectPointContainer())
    points.emplace_back(point.position, id);

  const auto fail = [&](const char* text) {
    addToLog(logText(text) + QStringLiteral("\n"));
    group->addBackImage(image);
    return false;
  };

  BaVec3d<double> centre;
  BaVec3d<double> angles;
  std::vector<int> erroneous;
  const double result = image->getCamera()->resection(pixels, points, m_parameters.maxPointDeviation, true, centre,
                                                      angles, erroneous, &m_trials);
  if (result < 0.0)
    return fail("error. #orientating an image#");
  addToLog(deviationText("%1 pixel #deviation in orientating an image#", result) + QStringLiteral("\n"));
  if (result > m_parameters.maxPointDeviation)
    return fail("deviation too big. #in image orientation#");
  if (!checkThirdCamera(*group, centre))
    return fail("camera on a plane with object points. #in image orientation#");

  const unsigned int images = numberOfImages(*group);
  const double limit =
      images <= SMALL_GROUP_IMAGES ? m_parameters.bundleDeviation : m_parameters.bundleDeviation * images * 0.1;
  bool bundle = !erroneous.empty() || result > limit;

  auto copy = std::make_unique<CalibrationGroup>(*group);
  copy->removeOutlierFlag();
  Image* groupImage = copy->addImage(image, centre, angles);
  markErroneousPoints(copy.get(), groupImage, erroneous, true, true);
  const auto created =
      static_cast<unsigned int>(copy->computeCodedObjectPoints(m_parameters.maxPointDeviation, m_parameters.thickness));
  if (!bundle)
  {
    if (m_numBundledOrientations > BUNDLED_ORIENTATIONS_BEFORE_SAVING)
    {
      const unsigned int total = m_newPointsSinceBundle + created;
      if (total <= copy->numberOfObjectPoints() / 10)
        m_newPointsSinceBundle = total;
      else
        bundle = true;
    }
    else
      bundle = created != 0;
  }
  if (bundle)
  {
    // A failing step has been logged by bundleGroup.
    if (!bundleGroup(*copy))
    {
      group->addBackImage(image);
      return false;
    }
    ++m_numBundledOrientations;
    m_newPointsSinceBundle = 0;
  }

  group->swap(*copy);
  copy.reset();
  image->setOriented(true);
  markErroneousPoints(m_calibration, image, erroneous, false, false);
  group->computeNormals();
  return true;
}

bool Orientation::joinGroups(CalibrationGroup* first, CalibrationGroup* second, unsigned int commonPoints)
{
  addToLog(logText("joining groups %2 and %3 (%1 points common):")
               .arg(commonPoints)
               .arg(first->getName(), second->getName()) +
           QStringLiteral(" "));
  if (holdsAllImagesOf(*second, *first))
  {
    addToLog(logText("using group %1").arg(second->getName()) + QStringLiteral("\n"));
    deleteGroup(first);
    return true;
  }
  if (holdsAllImagesOf(*first, *second))
  {
    addToLog(logText("using group %1").arg(first->getName()) + QStringLiteral("\n"));
    deleteGroup(second);
    return true;
  }

  auto copy = std::make_unique<CalibrationGroup>(*first);
  const CalibrationGroup* source = second;
  const double deviation = joinGroups(copy.get(), source, m_parameters.maxPointDeviation);
  bool joined = false;
  if (deviation < 0.0)
    addToLog(logText("error. #in joining groups#") + QStringLiteral("\n"));
  else
  {
    addToLog(deviationText("%1 pixel #deviation in joining groups#", deviation) + QStringLiteral("\n"));
    copy->computeCodedObjectPoints(m_parameters.maxPointDeviation, m_parameters.thickness);
    joined = bundleGroup(*copy);
  }
  if (!joined)
  {
    m_failedJoins.insert({first, second});
    return false;
  }
  copy->computeNormals();
  forgetFailedJoins(first);
  forgetFailedJoins(second);
  first->swap(*copy);
  copy.reset();
  deleteGroup(second);
  return true;
}

double Orientation::joinGroups(CalibrationGroup* target, const CalibrationGroup* source, double maxDeviation)
{
  std::vector<BaPoint3d<double>> sourcePoints;
  std::vector<BaPoint3d<double>> targetPoints;
  for (const auto& [id, point] : source->getObjectPointContainer())
    if (const ObjectPoint* common = target->getObjectPointP(id))
    {
      sourcePoints.emplace_back(point.position, id);
      targetPoints.emplace_back(common->position, id);
    }
  Transformation transformation;
  const double deviation = fitWithoutOutliers(sourcePoints, targetPoints, transformation);
  if (deviation < 0.0)
    return -1.0;

  for (const auto& [id, point] : source->getObjectPointContainer())
    if (!target->objectPointExists(id))
      target->createObjectPoint(point, id).position = transformation.transformPoint(point.position);
  for (const auto& [sourceImage, image] : source->getImageMap())
    if (!target->hasImage(image))
      target->addImage(*source, sourceImage, transformation.transformPoint(sourceImage->getPrjCenter()),
                       transformation.transformAngles(sourceImage->getAngles()));
  target->clearBackImages();

  for (auto it = target->getImageBegin(true); !it.isEnd(); ++it)
  {
    Image* image = it.getImage();
    const std::vector<int> ids = farPoints(*target, *image, 2.0 * maxDeviation);
    if (ids.empty())
      continue;
    addToLog(withImage(logText("\nimage %1 (%2):\n"), image));
    markErroneousPoints(target, image, ids, true, true);
    addToLog(logText("join deviation:"));
  }

  std::vector<int> rare;
  for (const auto& [id, point] : target->getObjectPointContainer())
    if (point.numberOfObservations(id, true, false, false) < 2)
      rare.push_back(id);
  for (int id : rare)
    target->deleteObjectPoint(id);
  return deviation;
}

} // namespace Kyb::Cal
