// Members of the image, point, record and file code that the container and the
// camera call, with bodies that fail openly until their own sources provide
// them. Each definition goes when its real one lands; none of them pretends
// to have done its work.
#include "KybCALImage.h"
#include "KybCalibration.h"

#include "kyb_error.h"
#include "kyb_translator.h"

namespace Kyb::Cal
{
namespace
{
constexpr char NOT_AVAILABLE[] = "not available yet";
} // namespace

// ---------------------------------------------------------------------------
// Token interfaces: they answer no token yet.

namespace CalNS
{
ImageTokenInterface::ImageTokenInterface(const Image* image) : m_image(image) {}
ImageTokenInterface::~ImageTokenInterface() = default;
void ImageTokenInterface::getTokens(std::vector<TokenInfo>*) const {}
Value ImageTokenInterface::getValue(QString, const IndexIdentifier&, const StageIdentifier&) const
{
  return Value::UNKNOWN;
}
void ImageTokenInterface::fillNameTable() {}

ImagePointTokenInterface::ImagePointTokenInterface(const Image* image) : m_image(image) {}
ImagePointTokenInterface::~ImagePointTokenInterface() = default;
void ImagePointTokenInterface::getTokens(std::vector<TokenInfo>*) const {}
Value ImagePointTokenInterface::getValue(QString, const IndexIdentifier&, const StageIdentifier&) const
{
  return Value::UNKNOWN;
}
void ImagePointTokenInterface::fillNameTable() {}

ObjectPointsTokenInterface::ObjectPointsTokenInterface(const Calibration* calibration) : m_calibration(calibration) {}
ObjectPointsTokenInterface::~ObjectPointsTokenInterface() = default;
void ObjectPointsTokenInterface::getTokens(std::vector<TokenInfo>*) const {}
Value ObjectPointsTokenInterface::getValue(QString, const IndexIdentifier&, const StageIdentifier&) const
{
  return Value::UNKNOWN;
}
void ObjectPointsTokenInterface::fillNameTable() {}

ObservPointsTokenInterface::ObservPointsTokenInterface(const Calibration* calibration) : m_calibration(calibration) {}
ObservPointsTokenInterface::~ObservPointsTokenInterface() = default;
void ObservPointsTokenInterface::getTokens(std::vector<TokenInfo>*) const {}
Value ObservPointsTokenInterface::getValue(QString, const IndexIdentifier&, const StageIdentifier&) const
{
  return Value::UNKNOWN;
}
void ObservPointsTokenInterface::fillNameTable() {}

ScaleBarTokenInterface::ScaleBarTokenInterface(const ScaleBar* bar) : m_bar(bar) {}
ScaleBarTokenInterface::~ScaleBarTokenInterface() = default;
void ScaleBarTokenInterface::getTokens(std::vector<TokenInfo>*) const {}
Value ScaleBarTokenInterface::getValue(QString, const IndexIdentifier&, const StageIdentifier&) const
{
  return Value::UNKNOWN;
}
void ScaleBarTokenInterface::fillNameTable() {}
} // namespace CalNS

// ---------------------------------------------------------------------------
// Calibration

ObjectPoint& Calibration::createObjectPoint(const ObjectPoint&, int) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Calibration::addObjectPoints(ObjectPointContainer::const_iterator, ObjectPointContainer::const_iterator)
{
  KYB_PROG_ERROR(NOT_AVAILABLE);
}
void Calibration::copyObjectPointsFromCal(const Calibration*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Calibration::clearObjectPoints() { KYB_PROG_ERROR(NOT_AVAILABLE); }
unsigned int Calibration::getObjectPointIndex(int) const { KYB_PROG_ERROR(NOT_AVAILABLE); }
int Calibration::getObjectPointIdFromIndex(unsigned int) const { KYB_PROG_ERROR(NOT_AVAILABLE); }
unsigned int Calibration::getObservPointIndex(int) const { KYB_PROG_ERROR(NOT_AVAILABLE); }
int Calibration::getObservPointIdFromIndex(unsigned int) const { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Calibration::addObservExtOr(ObservExtOr*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Calibration::addObservIntOr(ObservIntOr*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Calibration::addScaleBar(ScaleBar*) { KYB_PROG_ERROR(NOT_AVAILABLE); }

void Calibration::updateObjPointsScriptObjects()
{
  for (IndexContainerScriptObject* so : {m_objectPointsSO, m_dummyPointsSO})
    so->setIndexCount(numberOfObjectPoints());
  for (IndexContainerScriptObject* so : m_furtherObjectPointsSOs)
    so->setIndexCount(numberOfObjectPoints());
}

bool Calibration::loadStream(std::istream*, ErrorLog* log, int, int)
{
  if (log)
    *log << translate("Cal_err", "reading calibration files is not available yet") << END_LOG;
  return false;
}

bool Calibration::saveStream(std::ostream*, ErrorLog* log, int, int)
{
  if (log)
    *log << translate("Cal_err", "writing calibration files is not available yet") << END_LOG;
  return false;
}

// ---------------------------------------------------------------------------
// Image

Image::Image(Camera*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
Image::Image(const Image& other) : TObject(other) { KYB_PROG_ERROR(NOT_AVAILABLE); }
Image::~Image() = default;
void Image::setCamera(Camera*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Image::removeCamera() { KYB_PROG_ERROR(NOT_AVAILABLE); }
bool Image::isBlocked() const { KYB_PROG_ERROR(NOT_AVAILABLE); }
ImagePoint* Image::getPointP(int) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Image::setDependencyImage(Image*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Image::createBackup(Image*) const { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Image::restoreBackup(const Image*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void Image::getAllElementTokens(std::vector<TokenInfo>*) {}

// ---------------------------------------------------------------------------
// Object point

ObjectPoint::ObjectPoint(const BaVec3d<double>&, bool) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ObjectPoint::~ObjectPoint() = default;
void ObjectPoint::setImage(const Image*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void ObjectPoint::releaseImage(const Image*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
unsigned int ObjectPoint::numberOfObservations(int, bool, bool, bool) const { KYB_PROG_ERROR(NOT_AVAILABLE); }

// ---------------------------------------------------------------------------
// Observed orientations and scale bars

ObservExtOr::ObservExtOr(const ObservExtOr&) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ObservExtOr& ObservExtOr::operator=(const ObservExtOr&) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ObservExtOr::~ObservExtOr() = default;
void ObservExtOr::setCalibration(Calibration*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void ObservExtOr::removeCalibration() { KYB_PROG_ERROR(NOT_AVAILABLE); }

ObservIntOr::ObservIntOr(const ObservIntOr&) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ObservIntOr& ObservIntOr::operator=(const ObservIntOr&) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ObservIntOr::~ObservIntOr() = default;
void ObservIntOr::setCalibration(Calibration*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void ObservIntOr::removeCalibration() { KYB_PROG_ERROR(NOT_AVAILABLE); }

ScaleBar::ScaleBar(const ScaleBar& other) : TObject(other) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ScaleBar& ScaleBar::operator=(const ScaleBar&) { KYB_PROG_ERROR(NOT_AVAILABLE); }
ScaleBar::~ScaleBar() = default;
void ScaleBar::setCalibration(Calibration*) { KYB_PROG_ERROR(NOT_AVAILABLE); }
void ScaleBar::removeCalibration() { KYB_PROG_ERROR(NOT_AVAILABLE); }

} // namespace Kyb::Cal
