#include "KybCALCalibration.h"
#include "KybCALObservOr.h"
#include "cal_member_link.h"

namespace Kyb::Cal
{
ObservIntOr::ObservIntOr() = default;

// A copy observes nothing and belongs to no calibration until it is added.
ObservIntOr::ObservIntOr(const ObservIntOr& other)
    : blocked(other.blocked),
      mask(other.mask),
      orientation(other.orientation),
      weight(other.weight),
      error(other.error)
{}

// Keeps the target's camera and calibration, so that a backup can be restored in place.
ObservIntOr& ObservIntOr::operator=(const ObservIntOr& other)
{
  blocked = other.blocked;
  mask = other.mask;
  orientation = other.orientation;
  weight = other.weight;
  error = other.error;
  return *this;
}

ObservIntOr::~ObservIntOr()
{
  removeCalibration();
}

void ObservIntOr::setCalibration(Calibration* cal)
{
  CalNS::linkToCalibration(this, calibration, cal, cal && cal->observIntOrExists(this), &Calibration::addObservIntOr);
}

void ObservIntOr::removeCalibration()
{
  CalNS::unlinkFromCalibration(this, calibration, &Calibration::observIntOrExists, &Calibration::releaseObservIntOr);
}

void Calibration::addObservIntOr(ObservIntOr* record)
{
  CalNS::insertAndLink(this, m_observIntOrs, record);
}

ObservIntOr* Calibration::releaseObservIntOr(ObservIntOr* record)
{
  return CalNS::eraseAndUnlink(m_observIntOrs, record);
}

bool Calibration::observIntOrExists(const ObservIntOr* record) const
{
  return m_observIntOrs.find(record) != m_observIntOrs.end();
}
} // namespace Kyb::Cal
