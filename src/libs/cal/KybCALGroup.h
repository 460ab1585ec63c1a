#pragma once

#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALOrientation.h"

#include <QString>
#include <cstdint>
#include <map>
#include <set>

namespace Kyb::Cal
{
// A partial calibration built by the orientation: copies of some calibration
// images with their orientation in the group's own frame, copies of their
// cameras, and the object points computed so far. Each copy remembers the
// calibration image or camera it stands for, so that results can be copied
// back and no image enters twice.
class KYBCALIBRATION_EXPORT CalibrationGroup : public Calibration
{
public:
  // Group image -> calibration image, in the order the copies were made.
  using ImageMap = std::map<Image*, Image*, CalNS::CreationOrder<Image>>;
  // Calibration camera -> its copy in the group; used for lookups only.
  using CameraMap = std::map<const Camera*, Camera*>;
  using BackImageSet = std::set<const Image*, CalNS::CreationOrder<Image>>;

  CalibrationGroup(Orientation* orientation, const QString& name);
  CalibrationGroup(const CalibrationGroup& other);
  CalibrationGroup& operator=(const CalibrationGroup&) = delete;
  ~CalibrationGroup() override;

  void swap(Calibration& other) override;

  void setOrientation(Orientation* orientation);
  void removeOrientation();
  Orientation* getGroupOrientation() const { return m_orientation; }

  Image* addImage(Image* calibrationImage, const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles);
  Image* addImage(const CalibrationGroup& other, const Image* otherImage, const BaVec3d<double>& prjCenter,
                  const BaVec3d<double>& angles);
  bool hasImage(const Image* calibrationImage) const;
  Image* getCalibrationImage(const Image* groupImage) const;
  const ImageMap& getImageMap() const { return m_imageMap; }
  unsigned int numberOfImages() const { return static_cast<unsigned int>(m_imageMap.size()); }

  void copyToCalibration();

  void close() { m_closed = true; }
  bool isClosed() const { return m_closed; }
  const QString& getName() const { return m_name; }

  void addBackImage(const Image* calibrationImage) { m_backImages.insert(calibrationImage); }
  bool isBackImage(const Image* calibrationImage) const { return m_backImages.count(calibrationImage) != 0; }
  bool hasBackImages() const { return !m_backImages.empty(); }
  void clearBackImages() { m_backImages.clear(); }

  // Start values of coded object points by linear intersection; the number of
  // points created.
  int computeCodedObjectPoints(double maxError, double thickness);
  int computeCodedObjectPointsRobust(double rejectDistance, double thickness);

  // Groups of one orientation are visited in the order they were made.
  std::uint64_t getCreationSequence() const { return m_creationSequence; }

private:
  Camera* groupCameraFor(const Camera* calibrationCamera, const Camera& model);
  Image* insertImageCopy(const Image& source, Image* calibrationImage, const Camera& cameraModel,
                         const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles);

  Orientation* m_orientation = nullptr;
  CameraMap m_cameraMap;
  ImageMap m_imageMap;
  BackImageSet m_backImages;
  QString m_name;
  bool m_closed = false;
  std::uint64_t m_creationSequence = CalNS::nextCreationSequence();
};

} // namespace Kyb::Cal
