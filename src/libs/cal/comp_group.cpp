// Calibration groups: images entering a group and the result going back to
// the calibration.
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"

#include "kyb_error.h"

namespace Kyb::Cal
{
bool CalibrationGroup::hasImage(const Image* calibrationImage) const
{
  for (const auto& [groupImage, image] : m_imageMap)
    if (image == calibrationImage)
      return true;
  return false;
}

Image* CalibrationGroup::getCalibrationImage(const Image* groupImage) const
{
  const auto it = m_imageMap.find(groupImage);
  return it == m_imageMap.end() ? nullptr : it->second;
}

Camera* CalibrationGroup::groupCameraFor(const Camera* calibrationCamera, const Camera& model)
{
  Camera*& camera = m_cameraMap[calibrationCamera];
  if (!camera)
  {
    camera = new Camera(model, false);
    camera->setBlocked(false);
    addCamera(camera);
  }
  return camera;
}

Image* CalibrationGroup::insertImageCopy(const Image& source, Image* calibrationImage, const Camera& cameraModel,
                                         const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles)
{
  Camera* camera = groupCameraFor(calibrationImage->getCamera(), cameraModel);
  auto* copy = new Image(source);
  copy->setBlocked(false);
  copy->setOriented(true);
  copy->setPrjCenter(prjCenter);
  copy->setPrjCenterDefault(prjCenter);
  copy->setAngles(angles);
  copy->setAnglesDefault(angles);
  m_imageMap.emplace(copy, calibrationImage);
  // The camera links the copy to the group's object points it observes.
  camera->addImage(copy);
  return copy;
}

Image* CalibrationGroup::addImage(Image* calibrationImage, const BaVec3d<double>& prjCenter,
                                  const BaVec3d<double>& angles)
{
  if (hasImage(calibrationImage))
    progError("Kyb::Cal::CalibrationGroup::addImage", "comp_group", 63, "Image already exists in this group");
  return insertImageCopy(*calibrationImage, calibrationImage, *calibrationImage->getCamera(), prjCenter, angles);
}

Image* CalibrationGroup::addImage(const CalibrationGroup& other, const Image* otherImage,
                                  const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles)
{
  Image* calibrationImage = other.getCalibrationImage(otherImage);
  if (!calibrationImage)
    progError("Kyb::Cal::CalibrationGroup::addImage", "comp_group", 149, "Image doesn't belong to group");
  if (hasImage(calibrationImage))
    progError("Kyb::Cal::CalibrationGroup::addImage", "comp_group", 161, "Image already exists in this group");
  return insertImageCopy(*otherImage, calibrationImage, *otherImage->getCamera(), prjCenter, angles);
}

void CalibrationGroup::copyToCalibration()
{
  if (!m_orientation)
    progError("Kyb::Cal::CalibrationGroup::copyToCalibration", "comp_group", 206,
              "This group doesn't belong to a orientation");
  Calibration* calibration = m_orientation->getCalibration();
  for (auto it = calibration->getImageBegin(false); !it.isEnd(); ++it)
    if (!it->isBlocked())
      it->setOriented(false);

  for (const auto& [groupImage, image] : m_imageMap)
  {
    if (!calibration->imageExists(image) || !imageExists(groupImage))
      continue;
    image->setPrjCenter(groupImage->getPrjCenter());
    image->setPrjCenterError(groupImage->getPrjCenterError());
    image->setAngles(groupImage->getAngles());
    image->setAnglesError(groupImage->getAnglesError());
    image->setOriented(true);
    for (const auto& [id, point] : groupImage->getPointContainer())
    {
      ImagePoint* target = point.type == ImagePoint::CODED ? image->getPointP(id) : nullptr;
      if (!target)
        continue;
      target->blocked = point.blocked;
      target->outlier = point.outlier;
      target->deviation = point.deviation;
    }
  }

  calibration->clearObjectPoints();
  const ObjectPointContainer& points = getObjectPointContainer();
  if (!points.empty())
    calibration->addObjectPoints(points.begin(), points.end());
}

} // namespace Kyb::Cal
