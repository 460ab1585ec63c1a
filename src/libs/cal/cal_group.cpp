// Calibration groups: construction, copies and the link to their orientation.
#include "KybCALCalibration.h"
#include "KybCALGroup.h"
#include "KybCALImage.h"
#include "KybCALIterator.h"
#include "KybCALOrientation.h"

#include "kyb_error.h"

#include <utility>

namespace Kyb::Cal
{
CalibrationGroup::CalibrationGroup(Orientation* orientation, const QString& name) : Calibration(name), m_name(name)
{
  if (orientation)
    orientation->addGroup(this);
}

CalibrationGroup::CalibrationGroup(const CalibrationGroup& other)
    : Calibration(other, false),
      m_backImages(other.m_backImages),
      m_name(other.m_name),
      m_closed(other.m_closed)
{
  setOrientation(other.m_orientation);
  for (auto it = other.getImageBegin(true); !it.isEnd(); ++it)
    addImage(other, it.getImage(), it->getPrjCenter(), it->getAngles());
  for (const auto& [id, point] : other.getObjectPointContainer())
    createObjectPoint(point, id);
}

CalibrationGroup::~CalibrationGroup()
{
  if (Orientation* orientation = std::exchange(m_orientation, nullptr); orientation && orientation->groupExists(this))
    orientation->releaseGroup(this);
}

void CalibrationGroup::swap(Calibration& other)
{
  Calibration::swap(other);
  auto* group = dynamic_cast<CalibrationGroup*>(&other);
  if (!group)
    return;
  std::swap(m_cameraMap, group->m_cameraMap);
  std::swap(m_imageMap, group->m_imageMap);
  std::swap(m_backImages, group->m_backImages);
  std::swap(m_name, group->m_name);
  std::swap(m_orientation, group->m_orientation);
  std::swap(m_closed, group->m_closed);
}

void CalibrationGroup::setOrientation(Orientation* orientation)
{
  constexpr char function[] = "Kyb::Cal::CalibrationGroup::setOrientation";
  if (!orientation)
    progError(function, "cal_group", 118, "Zeropointer for orientation. Use removeOrientation instead");
  if (!orientation->groupExists(this))
  {
    if (m_orientation)
      progError(function, "cal_group", 135, "orientation is already set");
    orientation->addGroup(this);
    return;
  }
  if (!m_orientation)
    m_orientation = orientation;
  else if (m_orientation != orientation)
    progError(function, "cal_group", 127, "orientation is already set");
}

void CalibrationGroup::removeOrientation()
{
  Orientation* orientation = std::exchange(m_orientation, nullptr);
  if (orientation && orientation->groupExists(this))
    orientation->releaseGroup(this);
}

} // namespace Kyb::Cal
