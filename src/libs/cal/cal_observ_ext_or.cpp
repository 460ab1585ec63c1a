#include "KybCALCalibration.h"
#include "KybCALObservOr.h"
#include "cal_member_link.h"

namespace Kyb::Cal
{
ObservExtOr::ObservExtOr() = default;

// A copy observes nothing and belongs to no calibration until it is added.
ObservExtOr::ObservExtOr(const ObservExtOr& other)
    : blocked(other.blocked),
      mask(other.mask),
      prjCenter(other.prjCenter),
      angles(other.angles),
      prjCenterWeight(other.prjCenterWeight),
      anglesWeight(other.anglesWeight),
      prjCenterError(other.prjCenterError),
      anglesError(other.anglesError)
{}

// Keeps the target's image and calibration, so that a backup can be restored in place.
ObservExtOr& ObservExtOr::operator=(const ObservExtOr& other)
{
  blocked = other.blocked;
  mask = other.mask;
  prjCenter = other.prjCenter;
  angles = other.angles;
  prjCenterWeight = other.prjCenterWeight;
  anglesWeight = other.anglesWeight;
  prjCenterError = other.prjCenterError;
  anglesError = other.anglesError;
  return *this;
}

ObservExtOr::~ObservExtOr()
{
  removeCalibration();
}

void ObservExtOr::setCalibration(Calibration* cal)
{
  CalNS::linkToCalibration(this, calibration, cal, cal && cal->observExtOrExists(this), &Calibration::addObservExtOr);
}

void ObservExtOr::removeCalibration()
{
  CalNS::unlinkFromCalibration(this, calibration, &Calibration::observExtOrExists, &Calibration::releaseObservExtOr);
}

void Calibration::addObservExtOr(ObservExtOr* record)
{
  CalNS::insertAndLink(this, m_observExtOrs, record);
}

ObservExtOr* Calibration::releaseObservExtOr(ObservExtOr* record)
{
  return CalNS::eraseAndUnlink(m_observExtOrs, record);
}

bool Calibration::observExtOrExists(const ObservExtOr* record) const
{
  return m_observExtOrs.find(record) != m_observExtOrs.end();
}
} // namespace Kyb::Cal
