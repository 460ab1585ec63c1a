#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALInternalOrientation.h"
#include "KybCALObjectPoint.h"
#include "KybCALTokenInterfaces.h"

#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_error.h"

#include <QString>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Kyb::Cal
{
namespace
{
// Full-resolution sensor position of a pixel in the given read-out mode.
BaVec2d<double> sensorPosition(const BaVec2d<double>& pixel, Camera::CompressionMode_t mode)
{
  switch (mode)
  {
  case Camera::BINNING_2X2:
    return {2.0 * pixel.x + 0.5, 2.0 * pixel.y + 0.5};
  case Camera::BINNING_4X4:
    return {4.0 * pixel.x + 1.5, 4.0 * pixel.y + 1.5};
  default:
    return pixel;
  }
}

// The mapped pointers of an id-keyed map, in ascending id order.
template <class Pointer, class Map>
std::vector<Pointer> pointersOf(const Map& map)
{
  std::vector<Pointer> pointers;
  pointers.reserve(map.size());
  for (const auto& entry : map)
    pointers.push_back(entry.second);
  return pointers;
}

BaVec2d<double> pixelPosition(const BaVec2d<double>& sensor, Camera::CompressionMode_t mode)
{
  switch (mode)
  {
  case Camera::BINNING_2X2:
    return {(sensor.x - 0.5) * 0.5, (sensor.y - 0.5) * 0.5};
  case Camera::BINNING_4X4:
    return {(sensor.x - 1.5) * 0.25, (sensor.y - 1.5) * 0.25};
  default:
    return sensor;
  }
}
} // namespace

// ---------------------------------------------------------------------------
// Internal orientation

void InternalOrientation::save(IO::OutStream* stream) const
{
  for (double value : {c, x0, y0, a1, a2, a3, b1, b2, e1, e2})
    stream->writeDouble(value);
}

void InternalOrientation::load(IO::InStream* stream)
{
  for (double* value : {&c, &x0, &y0, &a1, &a2, &a3, &b1, &b2, &e1, &e2})
    stream->readDouble(value);
}

// ---------------------------------------------------------------------------
// Construction and destruction

Camera::Camera(Calibration* calibration)
{
  createScriptObject();
  if (calibration)
    calibration->addCamera(this);
}

Camera::Camera(const Camera& other, bool withImages) : TObject(other)
{
  other.copyParametersTo(this);
  m_selected = other.m_selected;
  createScriptObject();
  if (withImages)
    for (const auto& [id, image] : other.m_images)
      addImage(id, new Image(*image));
}

Camera::Camera(const Camera& other) : TObject(other)
{
  KYB_PROG_ERROR("Copy not allowed");
}

Camera& Camera::operator=(const Camera&)
{
  KYB_PROG_ERROR("Copy not allowed");
}

// The images go while the camera is still in its calibration, so that images
// of other cameras stop depending on them.
Camera::~Camera()
{
  while (!m_images.empty())
  {
    Image* image = m_images.begin()->second;
    releaseImage(image);
    delete image;
  }
  removeCalibration();
  delete std::exchange(m_imagesScriptObject, nullptr);
}

void Camera::createScriptObject()
{
  setTokenInterface(new CalNS::CameraTokenInterface(this));
  auto* own = new SingleElementScriptObject;
  own->setTObject(this);
  setScriptObject(own);
  m_imagesScriptObject = new NoTokenScriptObject;
  m_imagesScriptObject->setParent(own);
  m_imagesScriptObject->setCategory(ScriptObject::CAT_IMAGES);
}

// Everything a backup holds; the selection is the user's, not the camera's.
void Camera::copyParametersTo(Camera* target) const
{
  target->m_name = m_name;
  target->m_comment = m_comment;
  target->m_lense = m_lense;
  target->m_pixelSize = m_pixelSize;
  target->m_model = m_model;
  target->m_imageWidth = m_imageWidth;
  target->m_imageHeight = m_imageHeight;
  target->m_hpXOffset = m_hpXOffset;
  target->m_hpYOffset = m_hpYOffset;
  target->m_binarisationOffset = m_binarisationOffset;
  target->m_stdAccuracy = m_stdAccuracy;
  target->m_r0 = m_r0;
  target->m_orientation = m_orientation;
  target->m_orientationError = m_orientationError;
  target->m_orientationDefault = m_orientationDefault;
  target->m_compressionMode = m_compressionMode;
  target->m_blocked = m_blocked;
  target->m_feature = m_feature;
  target->m_featureBundled = m_featureBundled;
}

// ---------------------------------------------------------------------------
// Plain values

void Camera::setImageSize(unsigned int width, unsigned int height)
{
  m_imageWidth = width;
  m_imageHeight = height;
}

void Camera::setHPOffset(int x, int y)
{
  m_hpXOffset = x;
  m_hpYOffset = y;
}

void Camera::setFeatureBundled(bool bundled)
{
  if (m_feature)
    m_featureBundled = bundled;
}

// ---------------------------------------------------------------------------
// Images

void Camera::addImage(Image* image)
{
  const unsigned int id = m_images.empty() ? 1 : m_images.rbegin()->first + 1;
  addImage(id, image);
}

void Camera::addImage(unsigned int id, Image* image)
{
  if (m_images.find(id) != m_images.end())
    KYB_PROG_ERROR("Image Id exists");
  m_images.emplace(id, image);
  m_imageIndex.push_back(id);
  image->setCamera(this);
  image->setCameraIndex(static_cast<std::uint32_t>(m_imageIndex.size() - 1));
  if (m_calibration)
    m_calibration->linkImageToObjectPoints(this, image);
  image->getScriptObject()->setParent(m_imagesScriptObject);
}

void Camera::releaseImage(Image* image)
{
  const unsigned int id = getImageId(image);
  m_images.erase(id);
  // The last index fills the freed one, so indices stay dense.
  const std::uint32_t index = image->getCameraIndex();
  if (index + 1 < m_imageIndex.size())
  {
    const unsigned int lastId = m_imageIndex.back();
    m_images.at(lastId)->setCameraIndex(index);
    m_imageIndex[index] = lastId;
  }
  if (!m_imageIndex.empty())
    m_imageIndex.pop_back();
  checkIndex();
  image->removeCamera();
  if (m_calibration)
    m_calibration->unlinkImageFromObjectPoints(image);
  image->getScriptObject()->setParent(nullptr);
}

bool Camera::imageExists(const Image* image) const
{
  for (const auto& entry : m_images)
    if (entry.second == image)
      return true;
  return false;
}

unsigned int Camera::getImageId(const Image* image) const
{
  for (const auto& [id, candidate] : m_images)
    if (candidate == image)
      return id;
  KYB_PROG_ERROR("Image doesn't exist");
}

Image* Camera::getImageById(unsigned int id)
{
  return const_cast<Image*>(std::as_const(*this).getImageById(id));
}

const Image* Camera::getImageById(unsigned int id) const
{
  const auto it = m_images.find(id);
  if (it == m_images.end())
    KYB_PROG_ERROR("Image doesn't exist");
  return it->second;
}

unsigned int Camera::getImageIdFromIndex(unsigned int index) const
{
  if (index >= m_imageIndex.size())
    KYB_PROG_ERROR("Image doesn't exist");
  return m_imageIndex[index];
}

std::vector<Image*> Camera::getImages()
{
  return pointersOf<Image*>(m_images);
}

std::vector<const Image*> Camera::getImages() const
{
  return pointersOf<const Image*>(m_images);
}

void Camera::checkIndex() const
{
  const char* error = nullptr;
  QByteArray text;
  if (m_imageIndex.size() != m_images.size())
    error = "invalid sizes";
  for (auto it = m_images.begin(); !error && it != m_images.end(); ++it)
  {
    const std::uint32_t index = it->second->getCameraIndex();
    if (index >= m_images.size())
    {
      text = QStringLiteral("invalid index %1").arg(index).toUtf8();
      error = text.constData();
    }
    else if (m_imageIndex[index] != it->first)
      error = "invalid index/id";
  }
  if (!error)
    return;

  const char* function = __PRETTY_FUNCTION__;
  std::printf("%s(%d): Index-Fehler %s\n", function, __LINE__, error);
  std::printf("%s(%d): images %d\n", function, __LINE__, static_cast<int>(m_images.size()));
  for (const auto& [id, image] : m_images)
    std::printf("%s(%d): id %u index %u\n", function, __LINE__, id, image->getCameraIndex());
  std::printf("%s(%d): index %d\n", function, __LINE__, static_cast<int>(m_imageIndex.size()));
  for (std::size_t i = 0; i < m_imageIndex.size(); ++i)
    std::printf("%s(%d): index %d id %u\n", function, __LINE__, static_cast<int>(i), m_imageIndex[i]);
  std::fflush(stdout);
  progError(function, __FILE_NAME__, __LINE__, error);
}

void Camera::markFeaturePassPoints()
{
  if (!m_feature)
    KYB_PROG_ERROR("feature camera expected");
  for (const auto& entry : m_images)
    for (auto it = entry.second->getPointBegin(); it != entry.second->getPointEnd(); ++it)
      it->second.featurePassPoint = false;
  if (!m_calibration)
    return;
  for (auto point = m_calibration->getObjectPointBegin(); point != m_calibration->getObjectPointEnd(); ++point)
  {
    if (!point->second.isFeatureFixed())
      continue;
    for (const auto& entry : m_images)
      if (ImagePoint* imagePoint = entry.second->getPointP(point->first))
        imagePoint->featurePassPoint = true;
  }
}

// ---------------------------------------------------------------------------
// Calibration link

void Camera::setCalibration(Calibration* calibration)
{
  if (!calibration)
    KYB_PROG_ERROR("need a valid calibration not a nullpointer");
  if (!calibration->cameraExists(this))
  {
    if (m_calibration)
      KYB_PROG_ERROR("calibration is already set");
    calibration->addCamera(this);
    return;
  }
  if (!m_calibration)
    m_calibration = calibration;
  else if (m_calibration != calibration)
    KYB_PROG_ERROR("calibration is already set");
}

void Camera::removeCalibration()
{
  Calibration* calibration = std::exchange(m_calibration, nullptr);
  if (calibration && calibration->cameraExists(this))
    calibration->releaseCamera(this);
}

// ---------------------------------------------------------------------------
// Backup

void Camera::createBackup(Camera* target) const
{
  copyParametersTo(target);
  for (const auto& [id, image] : m_images)
  {
    auto* copy = new Image(nullptr);
    target->addImage(id, copy);
    image->createBackup(copy);
  }
}

void Camera::restoreBackup(const Camera* backup)
{
  backup->copyParametersTo(this);
  for (auto& [id, image] : m_images)
  {
    const auto saved = backup->m_images.find(id);
    if (saved != backup->m_images.end())
      image->restoreBackup(saved->second);
  }
}

// ---------------------------------------------------------------------------
// Coordinates and distortion

BaVec2d<double> Camera::toImage(const BaVec2d<double>& pixel, CompressionMode_t mode, int hpx, int hpy,
                                unsigned int width, unsigned int height)
{
  const BaVec2d<double> sensor = sensorPosition(pixel, mode);
  return {sensor.x - hpx - static_cast<double>(width / 2), hpy - sensor.y + static_cast<double>(height / 2)};
}

BaVec2d<double> Camera::toImage(const BaVec2d<double>& pixel) const
{
  return toImage(pixel, m_compressionMode, m_hpXOffset, m_hpYOffset, m_imageWidth, m_imageHeight);
}

BaVec2d<double> Camera::toPixel(const BaVec2d<double>& image, CompressionMode_t mode, int hpx, int hpy,
                                unsigned int width, unsigned int height)
{
  const BaVec2d<double> sensor{hpx + image.x + static_cast<double>(width / 2),
                               hpy - image.y + static_cast<double>(height / 2)};
  return pixelPosition(sensor, mode);
}

BaVec2d<double> Camera::toPixel(const BaVec2d<double>& image) const
{
  return toPixel(image, m_compressionMode, m_hpXOffset, m_hpYOffset, m_imageWidth, m_imageHeight);
}

BaVec2d<double> Camera::correctedPixel(const BaVec2d<double>& image, double a, double b, double c,
                                       const InternalOrientation& io)
{
  const double x = image.x;
  const double y = image.y;
  const double r2 = x * x + y * y;
  const double r4 = r2 * r2;
  const double r6 = r4 * r2;
  const double d = io.a1 * (r2 - a) + io.a2 * (r4 - b) + io.a3 * (r6 - c);
  const double u = x + io.x0 + x * d + io.b1 * (r2 + 2.0 * x * x) + 2.0 * io.b2 * x * y;
  const double v = y + io.y0 + y * d + io.b2 * (r2 + 2.0 * y * y) + 2.0 * io.b1 * x * y;
  return {u + io.e1 * u + io.e2 * v, v};
}

BaVec2d<double> Camera::correctedPixel(const BaVec2d<double>& image, double r0, const InternalOrientation& io)
{
  const double a = r0 * r0;
  return correctedPixel(image, a, a * a, a * a * a, io);
}

BaVec2d<double> Camera::correctedPixel(const BaVec2d<double>& image, double a, double b, double c) const
{
  return correctedPixel(image, a, b, c, m_orientation);
}

BaVec2d<double> Camera::correctedPixel(const BaVec2d<double>& image) const
{
  return correctedPixel(image, m_r0, m_orientation);
}

// Inverts the distortion by fixed-point iteration: the estimate (principal
// point included, like the distorted target) is the target minus the
// correction at the estimate. Without convergence the output is left as the
// caller gave it; a convergence first seen in the last iteration counts as
// failure. A converged pixel outside the image is written and refused.
bool Camera::uncorrectedPixel(const BaVec2d<double>& corrected, BaVec2d<double>& pixel, CompressionMode_t mode, int hpx,
                              int hpy, unsigned int width, unsigned int height, double r0,
                              const InternalOrientation& io)
{
  constexpr int MAX_ITERATIONS = 20;
  constexpr double TOLERANCE = 0.005;
  const BaVec2d<double> target = toImage(corrected, mode, hpx, hpy, width, height);
  BaVec2d<double> estimate = target;
  BaVec2d<double> lastCorrection{0.0, 0.0};
  for (int iteration = 1; iteration < MAX_ITERATIONS; ++iteration)
  {
    const BaVec2d<double> correction = correctedPixel(estimate - io.getHP(), r0, io) - estimate;
    estimate = target - correction;
    const double change = std::abs(correction.x - lastCorrection.x) + std::abs(correction.y - lastCorrection.y);
    lastCorrection = correction;
    if (change <= TOLERANCE)
    {
      pixel = toPixel(estimate, mode, hpx, hpy, width, height);
      return pixel.x >= 0.0 && pixel.x < width && pixel.y >= 0.0 && pixel.y < height;
    }
  }
  return false;
}

bool Camera::uncorrectedPixel(const BaVec2d<double>& corrected, BaVec2d<double>& pixel) const
{
  return uncorrectedPixel(corrected, pixel, m_compressionMode, m_hpXOffset, m_hpYOffset, m_imageWidth, m_imageHeight,
                          m_r0, m_orientation);
}

// ---------------------------------------------------------------------------
// Camera operations of the calibration

void Calibration::addCamera(Camera* camera)
{
  const unsigned int id = m_cameras.empty() ? 1 : m_cameras.rbegin()->first + 1;
  addCamera(id, camera);
}

void Calibration::addCamera(unsigned int id, Camera* camera)
{
  if (m_cameras.find(id) != m_cameras.end())
    KYB_PROG_ERROR("Camera Id exists");
  m_cameras.emplace(id, camera);
  camera->setCalibration(this);
  for (const auto& entry : camera->m_images)
    linkImageToObjectPoints(camera, entry.second);
  camera->getScriptObject()->setName(QString::number(id));
  camera->getScriptObject()->setParent(m_camerasSO);
}

void Calibration::releaseCamera(Camera* camera)
{
  m_cameras.erase(getCameraId(camera));
  camera->removeCalibration();
  for (const auto& entry : camera->m_images)
    unlinkImageFromObjectPoints(entry.second);
  camera->getScriptObject()->setParent(nullptr);
  camera->getScriptObject()->setName(QString());
}

// Feature cameras observe only feature object points through this path.
void Calibration::linkImageToObjectPoints(Camera* camera, Image* image)
{
  for (const auto& entry : image->getPointContainer())
  {
    ObjectPoint* point = getObjectPointP(entry.first);
    if (point && (!camera->isFeature() ||
                  (point->getType() != ObjectPoint::CODED_POINT && point->getType() != ObjectPoint::UNCODED_POINT)))
      point->setImage(image);
  }
}

void Calibration::unlinkImageFromObjectPoints(Image* image)
{
  for (const auto& entry : image->getPointContainer())
    if (ObjectPoint* point = getObjectPointP(entry.first))
      point->releaseImage(image);
}

bool Calibration::cameraExists(const Camera* camera) const
{
  for (const auto& entry : m_cameras)
    if (entry.second == camera)
      return true;
  return false;
}

bool Calibration::hasFeatureCameras() const
{
  for (const auto& entry : m_cameras)
    if (entry.second->isFeature() && !entry.second->isBlocked())
      return true;
  return false;
}

unsigned int Calibration::getCameraId(const Camera* camera) const
{
  for (const auto& [id, candidate] : m_cameras)
    if (candidate == camera)
      return id;
  KYB_PROG_ERROR("Camera doesn't exist");
}

Camera* Calibration::getCameraById(unsigned int id)
{
  return const_cast<Camera*>(std::as_const(*this).getCameraById(id));
}

const Camera* Calibration::getCameraById(unsigned int id) const
{
  const auto it = m_cameras.find(id);
  if (it == m_cameras.end())
    KYB_PROG_ERROR("Camera doesn't exist");
  return it->second;
}

std::vector<Camera*> Calibration::getCameras()
{
  return pointersOf<Camera*>(m_cameras);
}

std::vector<const Camera*> Calibration::getCameras() const
{
  return pointersOf<const Camera*>(m_cameras);
}

} // namespace Kyb::Cal
