#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"

#include "Ellipse.h"
#include "Line3d.h"
#include "kyb_error.h"
#include "kyb_script_object_kinds.h"

#include <cstdio>
#include <utility>

namespace Kyb::Cal
{
namespace
{
QByteArray withId(const char* text, int id)
{
  return QString::fromUtf8(text).arg(id).toUtf8();
}

[[noreturn]] void missingPoint(const char* function, unsigned int line, int id)
{
  progError(function, __FILE_NAME__, line, withId("Bildpunkt %1 existiert nicht", id).constData());
}

[[noreturn]] void existingPoint(const char* function, unsigned int line, int id)
{
  progError(function, __FILE_NAME__, line, withId("Bildpunkt %1 existiert schon", id).constData());
}

bool isCodedOrUncoded(ImagePoint::Type_t type)
{
  return type == ImagePoint::CODED || type == ImagePoint::UNCODED;
}
} // namespace

// ---------------------------------------------------------------------------
ImagePoint::ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked,
                       bool outlier, float bigRadius, float smallRadius, float angle)
    : ImagePoint(type, position, accuracy, blocked, outlier, false, false, bigRadius, smallRadius, angle)
{}

ImagePoint::ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked,
                       bool outlier, bool robust, float bigRadius, float smallRadius, float angle)
    : ImagePoint(type, position, accuracy, blocked, outlier, robust, false, bigRadius, smallRadius, angle)
{}

ImagePoint::ImagePoint(Type_t type, const BaVec2d<double>& position, const BaVec2d<double>& accuracy, bool blocked,
                       bool outlier, bool robust, bool featurePassPoint, float bigRadius, float smallRadius,
                       float angle)
    : type(type),
      position(position),
      accuracy(accuracy),
      blocked(blocked),
      outlier(outlier),
      robust(robust),
      featurePassPoint(featurePassPoint),
      bigRadius(bigRadius),
      smallRadius(smallRadius),
      angle(angle)
{}

// The code id is not kept here: the caller creates the point under it.
ImagePoint::ImagePoint(const Ellipse& ellipse, bool blocked, bool outlier)
    : type(ellipse.getEllipseId() < 0 ? UNCODED_UNIDENTIFIED : CODED),
      position(ellipse.getCenter().x, ellipse.getCenter().y),
      accuracy(ellipse.getQuality(), ellipse.getQuality()),
      blocked(blocked),
      outlier(outlier),
      robust(ellipse.getRobust()),
      bigRadius(float(ellipse.getBigRadius())),
      smallRadius(float(ellipse.getSmallRadius())),
      angle(float(ellipse.getAngle(false))),
      bcAngle(float(ellipse.getBCAngle()))
{}

bool ImagePoint::isIdentified(int id) const
{
  if (isCodedOrUncoded(type))
    return true;
  if (type == UNCODED_UNIDENTIFIED)
    return false;
  return id >= 0;
}

// ---------------------------------------------------------------------------
Image::Image(Camera* camera)
{
  createInterfaces();
  if (camera)
    camera->addImage(this);
}

Image::Image(Camera* camera, const BaVec3d<double>& prjCenter, const BaVec3d<double>& angles, bool blocked)
    : m_prjCenter(prjCenter),
      m_angles(angles),
      m_blocked(blocked)
{
  createInterfaces();
  if (camera)
    camera->addImage(this);
}

Image::Image(const Image& other)
    : TObject(other),
      m_points(other.m_points),
      m_pointsId(other.m_pointsId),
      m_pointsIndex(other.m_pointsIndex),
      m_prjCenter(other.m_prjCenter),
      m_prjCenterError(other.m_prjCenterError),
      m_prjCenterDefault(other.m_prjCenterDefault),
      m_angles(other.m_angles),
      m_anglesError(other.m_anglesError),
      m_anglesDefault(other.m_anglesDefault),
      m_blocked(other.m_blocked),
      m_disabled(other.m_disabled),
      m_oriented(other.m_oriented),
      m_usedUnoriented(other.m_usedUnoriented),
      m_fileName(other.m_fileName),
      m_contrast(other.m_contrast)
{
  createInterfaces();
}

Image& Image::operator=(const Image& other)
{
  if (this == &other)
    return *this;
  m_points = other.m_points;
  m_pointsId = other.m_pointsId;
  m_pointsIndex = other.m_pointsIndex;
  m_prjCenter = other.m_prjCenter;
  m_prjCenterError = other.m_prjCenterError;
  m_prjCenterDefault = other.m_prjCenterDefault;
  m_angles = other.m_angles;
  m_anglesError = other.m_anglesError;
  m_anglesDefault = other.m_anglesDefault;
  m_blocked = other.m_blocked;
  m_disabled = other.m_disabled;
  m_oriented = other.m_oriented;
  m_usedUnoriented = other.m_usedUnoriented;
  m_selected = other.m_selected;
  m_fileName = other.m_fileName;
  m_contrast = other.m_contrast;
  m_dependencyMode = DEPENDENCY_NONE;
  m_dependencyImage = nullptr;
  m_back = false;
  updatePointCount();
  return *this;
}

// Other images must not keep this one in their common-point tables or as
// their dependency once it is gone.
Image::~Image()
{
  deinitializeTObject();
  removeAllCommonPoints();
  removeCamera();
  delete std::exchange(m_pointsScriptObject, nullptr);
}

void Image::createInterfaces()
{
  setTokenInterface(new CalNS::ImageTokenInterface(this));
  m_pointsTokenInterface = new CalNS::ImagePointTokenInterface(this);
  auto* own = new SingleElementScriptObject();
  own->setTObject(this);
  setScriptObject(own);
  m_pointsScriptObject = new CalibrationImagePointsSO(m_pointsTokenInterface, this);
  m_pointsScriptObject->setName(ScriptObject::getCategoryName(ScriptObject::CAT_POINTS));
  m_pointsScriptObject->setParent(own);
  updatePointCount();
}

void Image::updatePointCount()
{
  m_pointsScriptObject->setIndexCount(numberOfPoints());
}

Calibration* Image::getCalibration()
{
  return m_camera ? m_camera->getCalibration() : nullptr;
}

const Calibration* Image::getCalibration() const
{
  return m_camera ? m_camera->getCalibration() : nullptr;
}

bool Image::isBlocked() const
{
  return m_blocked || m_disabled || (m_camera && m_camera->isBlocked());
}

// ---------------------------------------------------------------------------
// Camera link.
void Image::setCamera(Camera* camera)
{
  if (!camera)
    KYB_PROG_ERROR("need a valid camera not a nullpointer");
  if (camera->imageExists(this))
  {
    if (!m_camera)
      m_camera = camera;
    else if (m_camera != camera)
      KYB_PROG_ERROR("camera is already set");
  }
  else if (m_camera)
    KYB_PROG_ERROR("camera is already set");
  else
    camera->addImage(this);
  getScriptObject()->setName(QString::number(camera->getImageId(this)));
}

void Image::removeCamera()
{
  Camera* camera = std::exchange(m_camera, nullptr);
  if (!camera)
    return;
  if (Calibration* calibration = camera->getCalibration())
    forgetDependencies(calibration);
  if (camera->imageExists(this))
    camera->releaseImage(this);
  m_cameraIndex = 0;
  getScriptObject()->setName(QString());
}

// Dependencies must stay inside one calibration: leaving it ends them both ways.
void Image::forgetDependencies(Calibration* calibration)
{
  m_dependencyImage = nullptr;
  for (const auto& cameraEntry : calibration->m_cameras)
    for (const auto& imageEntry : cameraEntry.second->getImageContainer())
      if (imageEntry.second->m_dependencyImage == this)
        imageEntry.second->m_dependencyImage = nullptr;
}

// ---------------------------------------------------------------------------
// Links between image points and object points of the same id.
void Image::linkObjectPoint(int id)
{
  Calibration* calibration = getCalibration();
  if (!calibration)
    return;
  const auto it = calibration->findObjectPoint(id);
  if (it == calibration->getObjectPointEnd())
    return;
  const ObjectPoint::Type_t type = it->second.getType();
  if (m_camera->isFeature() &&
      (type == ObjectPoint::CODED_POINT || type == ObjectPoint::UNCODED_POINT || type == ObjectPoint::PASS_POINT))
    return;
  it->second.setImage(this);
}

void Image::releaseObjectPoint(int id)
{
  Calibration* calibration = getCalibration();
  if (!calibration)
    return;
  const auto it = calibration->findObjectPoint(id);
  if (it != calibration->getObjectPointEnd())
    it->second.releaseImage(this);
}

// ---------------------------------------------------------------------------
// Points by id.
ImagePoint* Image::getPointP(int id)
{
  const auto it = m_points.find(id);
  return it == m_points.end() ? nullptr : &it->second;
}

const ImagePoint* Image::getPointP(int id) const
{
  const auto it = m_points.find(id);
  return it == m_points.end() ? nullptr : &it->second;
}

ImagePoint& Image::getPoint(int id)
{
  return const_cast<ImagePoint&>(std::as_const(*this).getPoint(id));
}

const ImagePoint& Image::getPoint(int id) const
{
  const auto it = m_points.find(id);
  if (it == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, id);
  return it->second;
}

int Image::newUnidentifiedId() const
{
  return !m_points.empty() && m_points.begin()->first < 0 ? m_points.begin()->first - 1 : -1;
}

Image::iterator Image::insertPoint(int id, const ImagePoint& point)
{
  const auto it = m_points.emplace(id, point).first;
  m_pointsId[id] = static_cast<std::uint32_t>(m_pointsIndex.size());
  m_pointsIndex.push_back(id);
  updatePointCount();
  return it;
}

Image::iterator Image::createPoint(const ImagePoint& point)
{
  const auto it = insertPoint(newUnidentifiedId(), point);
  if (it->second.type == ImagePoint::UNCODED)
    it->second.type = ImagePoint::UNCODED_UNIDENTIFIED;
  checkIndexInDebug();
  return it;
}

Image::iterator Image::createPoint(int id, const ImagePoint& point)
{
  if (pointExists(id))
    existingPoint(__PRETTY_FUNCTION__, __LINE__, id);
  linkObjectPoint(id);
  const auto it = insertPoint(id, point);
  if (it->second.type == ImagePoint::UNCODED_UNIDENTIFIED && id >= 0)
    it->second.type = ImagePoint::UNCODED;
  checkIndexInDebug();
  return it;
}

void Image::deletePoint(int id)
{
  auto it = m_points.find(id);
  if (it == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, id);
  deletePoint(it);
}

void Image::deletePoint(iterator& it)
{
  const int id = it->first;
  releaseObjectPoint(id);
  const std::uint32_t index = m_pointsId.at(id);
  const int lastId = m_pointsIndex.back();
  if (lastId != id)
  {
    m_pointsId[lastId] = index;
    m_pointsIndex[index] = lastId;
  }
  m_pointsId.erase(id);
  m_pointsIndex.pop_back();
  m_points.erase(it);
  it = m_points.end();
  updatePointCount();
  checkIndexInDebug();
}

// Moves the record to newId; the point keeps its index.
Image::iterator Image::renamePoint(iterator it, int newId)
{
  const int oldId = it->first;
  const std::uint32_t index = m_pointsId.at(oldId);
  m_pointsId.erase(oldId);
  m_pointsId[newId] = index;
  m_pointsIndex[index] = newId;
  auto node = m_points.extract(it);
  node.key() = newId;
  return m_points.insert(std::move(node)).position;
}

Image::iterator Image::changePointId(int oldId, int newId)
{
  auto it = m_points.find(oldId);
  if (it == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, oldId);
  return changePointId(it, newId);
}

Image::iterator Image::changePointId(iterator& it, int newId)
{
  if (pointExists(newId))
    existingPoint(__PRETTY_FUNCTION__, __LINE__, newId);
  releaseObjectPoint(it->first);
  linkObjectPoint(newId);
  it = renamePoint(it, newId);
  checkIndexInDebug();
  return it;
}

void Image::swapPointIds(int id1, int id2)
{
  const auto first = m_points.find(id1);
  if (first == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, id1);
  const auto second = m_points.find(id2);
  if (second == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, id2);
  std::swap(m_pointsId.at(id1), m_pointsId.at(id2));
  m_pointsIndex[m_pointsId[id1]] = id1;
  m_pointsIndex[m_pointsId[id2]] = id2;
  std::swap(first->second, second->second);
  checkIndexInDebug();
}

Image::iterator Image::setPointUnidentified(int id, bool renumber)
{
  auto it = m_points.find(id);
  if (it == m_points.end())
    missingPoint(__PRETTY_FUNCTION__, __LINE__, id);
  return setPointUnidentified(it, renumber);
}

Image::iterator Image::setPointUnidentified(iterator& it, bool renumber)
{
  ImagePoint& point = it->second;
  if (isCodedOrUncoded(point.type))
    point.type = ImagePoint::UNCODED_UNIDENTIFIED;
  if (!renumber)
    return it;
  point.outlier = false;
  if (it->first < 0)
    return it;
  const int newId = newUnidentifiedId();
  releaseObjectPoint(it->first);
  it = renamePoint(it, newId);
  checkIndexInDebug();
  return it;
}

// ---------------------------------------------------------------------------
// Point index.
int Image::getPointIdFromIndex(std::uint32_t index) const
{
  if (index >= m_pointsIndex.size())
    KYB_PROG_ERROR("invalid point index");
  return m_pointsIndex[index];
}

std::uint32_t Image::getImagePointIndex(int id) const
{
  const auto it = m_pointsId.find(id);
  if (it == m_pointsId.end())
    KYB_PROG_ERROR("invalid point id");
  return it->second;
}

// A full check after every change is too slow for large images outside debug builds.
void Image::checkIndexInDebug() const
{
#ifndef NDEBUG
  checkIndex();
#endif
}

void Image::checkIndex() const
{
  const char* error = nullptr;
  if (m_points.size() != m_pointsId.size())
    error = "points != points_id size";
  else if (m_points.size() != m_pointsIndex.size())
    error = "points != points_index size";
  for (auto it = m_points.begin(); !error && it != m_points.end(); ++it)
  {
    const auto entry = m_pointsId.find(it->first);
    if (entry == m_pointsId.end())
      error = "punkt nicht in _points_id";
    else if (entry->second >= m_pointsIndex.size())
      error = "index zu gross";
    else if (m_pointsIndex[entry->second] != it->first)
      error = "falscher index";
  }
  if (!error)
    return;

  const char* function = __PRETTY_FUNCTION__;
  const auto line = [function](int lineNumber) { std::printf("%s(%d): ", function, lineNumber); };
  line(__LINE__);
  std::printf("Index-Fehler %s\n", error);
  line(__LINE__);
  std::printf("bildpunkte: %d\n", static_cast<int>(m_points.size()));
  for (const auto& entry : m_points)
  {
    line(__LINE__);
    std::printf("p %d\n", entry.first);
  }
  line(__LINE__);
  std::printf("id->index: %d\n", static_cast<int>(m_pointsId.size()));
  for (const auto& [id, index] : m_pointsId)
  {
    line(__LINE__);
    std::printf("id %d index %d\n", id, static_cast<int>(index));
  }
  line(__LINE__);
  std::printf("index->Id: %d\n", static_cast<int>(m_pointsIndex.size()));
  for (std::size_t i = 0; i < m_pointsIndex.size(); ++i)
  {
    line(__LINE__);
    std::printf("index %d id %d\n", static_cast<int>(i), m_pointsIndex[i]);
  }
  std::fflush(stdout);
  progError(function, __FILE_NAME__, __LINE__, error);
}

// ---------------------------------------------------------------------------
// Common points and dependency.
void Image::setCommonPoints(Image* other, std::uint32_t count)
{
  m_commonPoints[other] = count;
  if (other->getCommonPoints(this) != count)
    other->setCommonPoints(this, count);
}

std::uint32_t Image::getCommonPoints(Image* other) const
{
  const auto it = m_commonPoints.find(other);
  return it == m_commonPoints.end() ? 0 : it->second;
}

void Image::removeCommonPoints(Image* other)
{
  m_commonPoints.erase(other);
}

void Image::removeAllCommonPoints()
{
  for (const auto& entry : m_commonPoints)
    entry.first->removeCommonPoints(this);
  m_commonPoints.clear();
}

void Image::setDependencyImage(Image* image)
{
  if (image)
  {
    const Calibration* calibration = getCalibration();
    if (!calibration)
      KYB_PROG_ERROR("Dieses Bild gehört zu keiner Kalibrierung");
    if (!calibration->imageExists(image))
      KYB_PROG_ERROR("Das übergebene Bild existiert nicht in der Kalibrierung");
  }
  m_dependencyImage = image;
}

// ---------------------------------------------------------------------------
// Backup.
void Image::createBackup(Image* backup) const
{
  backup->m_prjCenter = m_prjCenter;
  backup->m_prjCenterError = m_prjCenterError;
  backup->m_prjCenterDefault = m_prjCenterDefault;
  backup->m_angles = m_angles;
  backup->m_anglesError = m_anglesError;
  backup->m_anglesDefault = m_anglesDefault;
  backup->m_blocked = m_blocked;
  backup->m_disabled = m_disabled;
  backup->m_oriented = m_oriented;
  backup->m_fileName = m_fileName;
  backup->m_contrast = m_contrast;
  for (const auto& [id, point] : m_points)
    backup->createPoint(id, point);
}

void Image::restoreBackup(const Image* backup)
{
  m_prjCenter = backup->m_prjCenter;
  m_prjCenterError = backup->m_prjCenterError;
  m_prjCenterDefault = backup->m_prjCenterDefault;
  m_angles = backup->m_angles;
  m_anglesError = backup->m_anglesError;
  m_anglesDefault = backup->m_anglesDefault;
  m_blocked = backup->m_blocked;
  m_disabled = backup->m_disabled;
  m_oriented = backup->m_oriented;
  m_fileName = backup->m_fileName;
  m_contrast = backup->m_contrast;
  for (auto& [id, point] : m_points)
    if (const ImagePoint* saved = backup->getPointP(id))
      point = *saved;
}

// ---------------------------------------------------------------------------
// Geometry: the camera model itself lives with the projection code.
Line3d Image::computePixelRay(const BaVec2d<double>& pixel) const
{
  if (!m_camera)
    KYB_PROG_ERROR("image without camera");
  return computePixelRay(pixel, m_prjCenter, m_angles, m_camera->getCompressionMode(), m_camera->getHPXOffset(),
                         m_camera->getHPYOffset(), m_camera->getImageWidth(), m_camera->getImageHeight(),
                         m_camera->getR0(), m_camera->getOrientation());
}

bool Image::computeImagePoint(const BaVec3d<double>& objectPoint, BaVec2d<double>& imagePoint) const
{
  return m_camera && m_camera->computeImagePoint(m_prjCenter, m_angles, objectPoint, imagePoint);
}

bool Image::computeImagePointChecked(const BaVec3d<double>& objectPoint, BaVec2d<double>& imagePoint) const
{
  return m_camera && m_camera->computeImagePointChecked(m_prjCenter, m_angles, objectPoint, imagePoint);
}

// ---------------------------------------------------------------------------
CalibrationImagePointsSO::CalibrationImagePointsSO(TokenInterface* tokenInterface, Image* image)
    : IndexContainerScriptObject(tokenInterface),
      m_image(image)
{}

CalibrationImagePointsSO::~CalibrationImagePointsSO() = default;

IndexIdentifier CalibrationImagePointsSO::getIndexByName(const QString& name) const
{
  const int id = name.toInt();
  if (!m_image->pointExists(id))
    return IndexIdentifier::NO_INDEX;
  return IndexIdentifier(m_image->getImagePointIndex(id));
}

QString CalibrationImagePointsSO::getNameFromIndex(const IndexIdentifier& index) const
{
  if (index.getDimensions() != 1 || index.getIndex(0) >= m_image->numberOfPoints())
    return QString();
  return QStringLiteral("'%1'").arg(m_image->getPointIdFromIndex(index.getIndex(0)));
}
} // namespace Kyb::Cal
