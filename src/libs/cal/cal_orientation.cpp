// The orientation work object: its attachment to the calibration and the
// groups it owns.
#include "KybCALGroup.h"
#include "KybCalibration.h"

#include "kyb_error.h"

namespace Kyb::Cal
{
const double Orientation::HINSKEN_CAMERAS_HORIZTONTAL[8] = {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
const double Orientation::HINSKEN_CAMERAS_VERTICAL[8] = {-0.5, 0.5, 0.5, -0.5, -0.5, 0.5, 0.5, -0.5};

Orientation::Orientation(Calibration* calibration) : m_calibration(calibration)
{
  if (calibration->getOrientation())
    progError("Kyb::Cal::Orientation::Orientation", "cal_orientation", 36,
              "this calibration has already an orientation attached");
  calibration->setOrientation(this);
}

Orientation::~Orientation()
{
  // Each group's destructor takes it out of the set.
  while (!m_groups.empty())
    delete *m_groups.begin();
  if (m_calibration->getOrientation() == this)
    m_calibration->setOrientation(nullptr);
}

void Orientation::addToLog(const QString& text) { m_calibration->addToLog(text); }

void Orientation::addGroup(CalibrationGroup* group)
{
  m_groups.insert(group);
  group->setOrientation(this);
}

CalibrationGroup* Orientation::releaseGroup(CalibrationGroup* group)
{
  m_groups.erase(group);
  group->removeOrientation();
  return group;
}

bool Orientation::groupExists(const CalibrationGroup* group) const
{
  return m_groups.count(group) != 0;
}

} // namespace Kyb::Cal
