#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALImage.h"
#include "KybCALObjectPoint.h"
#include "KybCALTokenInterfaces.h"
#include "cal_member_tokens.h"

#include "kyb_error.h"

#include <algorithm>
#include <cmath>

namespace Kyb::Cal
{
namespace
{
constexpr char CONTEXT[] = "CalObjectPoint_Export";

enum Key : int
{
  KEY_SELECTED,
  KEY_ID,
  KEY_X,
  KEY_Y,
  KEY_Z,
  KEY_XC,
  KEY_YC,
  KEY_ZC,
  KEY_NX,
  KEY_NY,
  KEY_NZ,
  KEY_DEV,
  KEY_DEVX,
  KEY_DEVY,
  KEY_DEVZ,
  KEY_IE,
  KEY_PT,
  KEY_PTH,
  KEY_PSZ,
  KEY_OBS
};

// Token rows after "selected", in list order and in key-code order; `format`
// is the display prefix put in front of the (prefixed) name.
struct Row
{
  const char* format;
  const char* name;
  TokenInfo::Category_t category;
  TokenInfo::Type_t type;
  const char* display;
};

constexpr Row ROWS[] = {
    {"1.0", "id", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "point id"},
    {"", "x", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "point x coordinate"},
    {"", "y", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "point y coordinate"},
    {"", "z", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "point z coordinate"},
    {"", "xc", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "corrected x coordinate"},
    {"", "yc", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "corrected y coordinate"},
    {"", "zc", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_LENGTH, "corrected z coordinate"},
    {"1.2", "nx", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "point x normale"},
    {"1.2", "ny", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "point y normale"},
    {"1.2", "nz", TokenInfo::CAT_ACTUAL, TokenInfo::TYPE_DOUBLE, "point z normale"},
    {"", "dev", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "point deviation"},
    {"", "devx", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "point x deviation"},
    {"", "devy", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "point y deviation"},
    {"", "devz", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_LENGTH, "point z deviation"},
    {"1.2", "ie", TokenInfo::CAT_RESULTS, TokenInfo::TYPE_DOUBLE, "point intersection error"},
    {"", "pt", TokenInfo::CAT_INFO, TokenInfo::TYPE_STRING, "point type"},
    {"", "pth", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "point thickness"},
    {"", "psz", TokenInfo::CAT_INFO, TokenInfo::TYPE_LENGTH, "point radius"},
    {"1.0", "obs", TokenInfo::CAT_INFO, TokenInfo::TYPE_DOUBLE, "number of observations"},
};

constexpr const char* TYPE_TEXTS[] = {
    "coded point",         "uncoded point", "ellipse feature point", "gray matching point", "line feature point",
    "pixel feature point", "passpoint"};

CalNS::KeyTable& keyTable()
{
  static CalNS::KeyTable table;
  return table;
}

bool isCodedOrUncoded(std::uint32_t type)
{
  return type == 0 || type == 1;
}

bool hasNormal(const ObjectPoint& point)
{
  return double(point.normal.lengthSquared()) > 1e-12;
}

// Mean deviation length of the point's image points; false without any.
bool intersectionError(int id, const ObjectPoint& point, double* error)
{
  double sum = 0.0;
  unsigned int count = 0;
  for (const Image* image : point.getImages())
    if (const ImagePoint* imagePoint = image->getPointP(id))
    {
      sum += BaVec2d<double>(imagePoint->deviation).length();
      ++count;
    }
  if (count == 0)
    return false;
  *error = sum / count;
  return true;
}

Value correctedComponent(const ObjectPoint& point, int axis)
{
  if (!hasNormal(point) && std::fabs(point.getThickness()) > 1e-50)
    return Value::INVALID;
  const BaVec3d<double> corrected = point.getCorrectedPointPosition();
  const double components[] = {corrected.x, corrected.y, corrected.z};
  return CalNS::lengthValue(components[axis]);
}

Value pointValue(int key, int id, const ObjectPoint& point)
{
  switch (key)
  {
  case KEY_SELECTED:
    return TokenInfo::getSelectedValue(point.isSelected());
  case KEY_ID:
    return Value(id);
  case KEY_X:
    return CalNS::lengthValue(point.position.x);
  case KEY_Y:
    return CalNS::lengthValue(point.position.y);
  case KEY_Z:
    return CalNS::lengthValue(point.position.z);
  case KEY_XC:
    return correctedComponent(point, 0);
  case KEY_YC:
    return correctedComponent(point, 1);
  case KEY_ZC:
    return correctedComponent(point, 2);
  case KEY_NX:
    return CalNS::plainValue(point.normal.x);
  case KEY_NY:
    return CalNS::plainValue(point.normal.y);
  case KEY_NZ:
    return CalNS::plainValue(point.normal.z);
  case KEY_DEV:
    return CalNS::lengthValue(point.deviation.length());
  case KEY_DEVX:
    return CalNS::lengthValue(point.deviation.x);
  case KEY_DEVY:
    return CalNS::lengthValue(point.deviation.y);
  case KEY_DEVZ:
    return CalNS::lengthValue(point.deviation.z);
  case KEY_IE:
  {
    double error = 0.0;
    return intersectionError(id, point, &error) ? CalNS::plainValue(error) : Value::INVALID;
  }
  case KEY_PT:
    return point.getType() < std::size(TYPE_TEXTS) ? CalNS::translatedValue(CONTEXT, TYPE_TEXTS[point.getType()])
                                                   : Value::INVALID;
  case KEY_PTH:
    return CalNS::lengthValue(point.getThickness());
  case KEY_PSZ:
    return CalNS::lengthValue(point.getRadius());
  case KEY_OBS:
    return Value(point.numberOfObservations());
  default:
    return Value::INVALID;
  }
}
} // namespace

// ---------------------------------------------------------------------------
ObjectPoint::ObjectPoint(const BaVec3d<double>& position, bool extraObservation)
    : position(position),
      extraObservation(extraObservation)
{}

// Observing images and the adjustment's working data belong to the stored point, not to its values.
ObjectPoint::ObjectPoint(const ObjectPoint& other)
    : position(other.position),
      deviation(other.deviation),
      excluded(other.excluded),
      extraObservation(other.extraObservation),
      normal(other.normal),
      type(other.type),
      thickness(other.thickness),
      radius(other.radius),
      featureFixed(other.featureFixed),
      selected(other.selected),
      bcOrientation(other.bcOrientation)
{}

ObjectPoint& ObjectPoint::operator=(const ObjectPoint& other)
{
  position = other.position;
  deviation = other.deviation;
  excluded = other.excluded;
  extraObservation = other.extraObservation;
  normal = other.normal;
  type = other.type;
  thickness = other.thickness;
  radius = other.radius;
  featureFixed = other.featureFixed;
  selected = other.selected;
  bcOrientation = other.bcOrientation;
  return *this;
}

ObjectPoint::~ObjectPoint() = default;

void ObjectPoint::setBCOrientation(const BaVec3d<float>& orientation)
{
  bcOrientation = orientation;
}

void ObjectPoint::setBCOrientation(const BaVec3d<double>& orientation)
{
  bcOrientation = BaVec3d<float>(float(orientation.x), float(orientation.y), float(orientation.z));
}

bool ObjectPoint::getBCOrientation(BaVec3d<float>* orientation) const
{
  if (!(double(bcOrientation.lengthSquared()) > 1e-50))
    return false;
  *orientation = bcOrientation;
  return true;
}

bool ObjectPoint::getBCOrientation(BaVec3d<double>* orientation) const
{
  BaVec3d<float> value;
  if (!getBCOrientation(&value))
    return false;
  *orientation = BaVec3d<double>(value.x, value.y, value.z);
  return true;
}

BaVec3d<double> ObjectPoint::getPointPosition(bool corrected) const
{
  return corrected ? getCorrectedPointPosition() : position;
}

BaVec3d<double> ObjectPoint::getCorrectedPointPosition() const
{
  if (!hasNormal(*this))
    return position;
  BaVec3d<double> unit(normal.x, normal.y, normal.z);
  unit.setLength(1.0);
  return position - unit * thickness;
}

double ObjectPoint::get1(const CoordSystem321& cs) const
{
  return cs.isModeZZZ() ? position.z : cs.isModeYYY() ? position.y : position.x;
}

double ObjectPoint::get2(const CoordSystem321& cs) const
{
  return cs.isModeZZ() ? position.z : cs.isModeYY() ? position.y : position.x;
}

double ObjectPoint::get3(const CoordSystem321& cs) const
{
  return cs.isModeZ() ? position.z : cs.isModeY() ? position.y : position.x;
}

int ObjectPoint::getColumn1(const CoordSystem321& cs) const
{
  return cs.isModeZZZ() ? columns.z : cs.isModeYYY() ? columns.y : columns.x;
}

int ObjectPoint::getColumn2(const CoordSystem321& cs) const
{
  return cs.isModeZZ() ? columns.z : cs.isModeYY() ? columns.y : columns.x;
}

int ObjectPoint::getColumn3(const CoordSystem321& cs) const
{
  return cs.isModeZ() ? columns.z : cs.isModeY() ? columns.y : columns.x;
}

void ObjectPoint::setImage(const Image* image)
{
  images.insert(image);
}

void ObjectPoint::releaseImage(const Image* image)
{
  images.erase(image);
}

void ObjectPoint::releaseAllImages()
{
  images.clear();
}

bool ObjectPoint::hasImage(const Image* image) const
{
  return images.find(image) != images.end();
}

namespace
{
bool isFromFeatureCamera(const Image* image)
{
  return image->getCamera() && image->getCamera()->isFeature();
}
} // namespace

bool ObjectPoint::isOnlyFromNormalCamera() const
{
  return std::none_of(images.begin(), images.end(), isFromFeatureCamera);
}

bool ObjectPoint::isOnlyFromFeatureCamera() const
{
  return std::all_of(images.begin(), images.end(), isFromFeatureCamera);
}

bool ObjectPoint::isOnlyFromCamera(const Camera* camera) const
{
  return std::all_of(images.begin(), images.end(),
                     [camera](const Image* image) { return image->getCamera() == camera; });
}

unsigned int ObjectPoint::numberOfObservations() const
{
  return (extraObservation ? 1u : 0u) + static_cast<unsigned int>(images.size());
}

unsigned int ObjectPoint::numberOfObservations(int id, bool allTypes, bool withBlocked, bool withFeatureCameras) const
{
  unsigned int count = extraObservation ? 1u : 0u;
  for (const Image* image : images)
  {
    if (!withFeatureCameras && isFromFeatureCamera(image))
      continue;
    if (!withBlocked && (image->isBlocked() || !image->isOriented()))
      continue;
    const ImagePoint* point = image->getPointP(id);
    if (!point || (!withBlocked && (point->blocked || point->outlier)))
      continue;
    if (allTypes || isCodedOrUncoded(point->type))
      ++count;
  }
  return count;
}

void ObjectPoint::getAllElementTokens(const QString& prefix, std::vector<TokenInfo>* tokens)
{
  const QString p = prefix.isEmpty() ? QString() : prefix + QLatin1Char('_');
  TokenInfo selected = TokenInfo::getSelectedInfo();
  selected.token = p + selected.token;
  selected.has_index = true;
  tokens->push_back(selected);
  for (const Row& row : ROWS)
    tokens->push_back(TokenInfo(row.category, row.type,
                                QString::fromLatin1(row.format) + p + QString::fromLatin1(row.name),
                                translate(CONTEXT, row.display), true));
}

// ---------------------------------------------------------------------------
// Object points of the calibration.
void Calibration::rebuildImageSet(int id, ObjectPoint& point, bool byImagePointType)
{
  point.releaseAllImages();
  for (const auto& [cameraId, camera] : m_cameras)
    for (const auto& [imageId, image] : camera->getImageContainer())
    {
      const ImagePoint* imagePoint = image->getPointP(id);
      if (!imagePoint)
        continue;
      const std::uint32_t type = byImagePointType ? std::uint32_t(imagePoint->type) : std::uint32_t(point.getType());
      if (camera->isFeature() && isCodedOrUncoded(type))
        continue;
      point.setImage(image);
    }
}

ObjectPoint& Calibration::createObjectPoint(const ObjectPoint& point, int id)
{
  if (objectPointExists(id))
    KYB_PROG_ERROR(QStringLiteral("point %1 exists").arg(id).toUtf8().constData());
  ObjectPoint& stored = m_objectPoints[id];
  stored = point;
  rebuildImageSet(id, stored, true);
  m_objectPointIndexById[id] = static_cast<unsigned int>(m_objectPointIdByIndex.size());
  m_objectPointIdByIndex.push_back(id);
  updateObjPointsScriptObjects();
  return stored;
}

void Calibration::addObjectPoints(ObjectPointContainer::const_iterator first, ObjectPointContainer::const_iterator last)
{
  for (; first != last; ++first)
  {
    const int id = first->first;
    auto it = m_objectPoints.find(id);
    if (it != m_objectPoints.end())
      it->second = first->second;
    else
    {
      it = m_objectPoints.emplace(id, first->second).first;
      m_objectPointIndexById[id] = static_cast<unsigned int>(m_objectPointIdByIndex.size());
      m_objectPointIdByIndex.push_back(id);
    }
    rebuildImageSet(id, it->second, false);
  }
  updateObjPointsScriptObjects();
}

void Calibration::copyObjectPointsFromCal(const Calibration* other)
{
  for (const auto& [id, source] : other->m_objectPoints)
  {
    auto it = m_objectPoints.find(id);
    if (it != m_objectPoints.end())
      it->second = source;
    else
    {
      it = m_objectPoints.emplace(id, source).first;
      m_objectPointIndexById[id] = static_cast<unsigned int>(m_objectPointIdByIndex.size());
      m_objectPointIdByIndex.push_back(id);
    }
    ObjectPoint& target = it->second;
    target.releaseAllImages();
    for (const Image* sourceImage : source.getImages())
    {
      const Camera* sourceCamera = sourceImage->getCamera();
      if (!sourceCamera || !other->cameraExists(sourceCamera))
        continue;
      Camera* camera =
          cameraExists(other->getCameraId(sourceCamera)) ? getCameraById(other->getCameraId(sourceCamera)) : nullptr;
      const unsigned int imageId = sourceCamera->getImageId(sourceImage);
      if (camera && camera->imageExists(imageId))
        target.setImage(camera->getImageById(imageId));
    }
  }
  updateObjPointsScriptObjects();
}

void Calibration::deleteObjectPoint(int id)
{
  if (m_objectPoints.erase(id) == 0)
    KYB_PROG_ERROR("point does not exist");
  const unsigned int index = m_objectPointIndexById[id];
  const int lastId = m_objectPointIdByIndex.back();
  if (lastId != id)
  {
    m_objectPointIdByIndex[index] = lastId;
    m_objectPointIndexById[lastId] = index;
  }
  m_objectPointIndexById.erase(id);
  m_objectPointIdByIndex.pop_back();
  updateObjPointsScriptObjects();
}

void Calibration::changeObjectPointId(int oldId, int newId)
{
  const auto old = m_objectPoints.find(oldId);
  if (old == m_objectPoints.end())
    KYB_PROG_ERROR("point does not exist");
  if (objectPointExists(newId))
    KYB_PROG_ERROR(QStringLiteral("point %1 exists").arg(newId).toUtf8().constData());
  const ObjectPoint moved(old->second);
  m_objectPoints.erase(old);
  ObjectPoint& stored = m_objectPoints.emplace(newId, moved).first->second;

  const unsigned int index = m_objectPointIndexById[oldId];
  m_objectPointIndexById.erase(oldId);
  m_objectPointIndexById[newId] = index;
  m_objectPointIdByIndex[index] = newId;

  rebuildImageSet(newId, stored, false);

  const auto observation = m_observPoints.find(oldId);
  if (observation != m_observPoints.end() && !observation->second.blocked && !observPointExists(newId))
    changeObservPointId(oldId, newId);
}

void Calibration::clearObjectPoints()
{
  m_objectPoints.clear();
  m_objectPointIndexById.clear();
  m_objectPointIdByIndex.clear();
  updateObjPointsScriptObjects();
}

unsigned int Calibration::getObjectPointIndex(int id) const
{
  const auto it = m_objectPointIndexById.find(id);
  if (it == m_objectPointIndexById.end())
    KYB_PROG_ERROR("invalid object point id");
  return it->second;
}

int Calibration::getObjectPointIdFromIndex(unsigned int index) const
{
  if (index >= m_objectPointIdByIndex.size())
    KYB_PROG_ERROR("invalid object point");
  return m_objectPointIdByIndex[index];
}

unsigned int Calibration::numberOfFeaturePassPoints() const
{
  return static_cast<unsigned int>(std::count_if(m_objectPoints.begin(), m_objectPoints.end(),
                                                 [](const auto& entry) { return entry.second.isFeatureFixed(); }));
}

unsigned int Calibration::numberOfCodedFeaturePassPoints() const
{
  return static_cast<unsigned int>(std::count_if(m_objectPoints.begin(), m_objectPoints.end(), [](const auto& entry) {
    const ObjectPoint& point = entry.second;
    return point.isFeatureFixed() &&
           (point.getType() == ObjectPoint::CODED_POINT || point.getType() == ObjectPoint::PASS_POINT);
  }));
}

void Calibration::addObjectPointsScriptObject(IndexContainerScriptObject* scriptObject)
{
  m_furtherObjectPointsSOs.push_back(scriptObject);
}

void Calibration::removeObjectPointsScriptObject(IndexContainerScriptObject* scriptObject)
{
  auto it = std::find(m_furtherObjectPointsSOs.begin(), m_furtherObjectPointsSOs.end(), scriptObject);
  if (it == m_furtherObjectPointsSOs.end())
    return;
  *it = m_furtherObjectPointsSOs.back();
  m_furtherObjectPointsSOs.pop_back();
}

void Calibration::updateObjPointsScriptObjects()
{
  const unsigned int count = numberOfObjectPoints();
  for (IndexContainerScriptObject* scriptObject : {m_objectPointsSO, m_dummyPointsSO})
    if (scriptObject)
      scriptObject->setIndexCount(count);
  for (IndexContainerScriptObject* scriptObject : m_furtherObjectPointsSOs)
    scriptObject->setIndexCount(count);
}

// Estimated object points.
void Calibration::createEstimatedObjectPoint(int id, const BaVec3d<double>& coordinates)
{
  m_estimatedObjectPoints[id] = coordinates;
}

bool Calibration::estimatedObjectPointExists(int id) const
{
  return m_estimatedObjectPoints.find(id) != m_estimatedObjectPoints.end();
}

void Calibration::deleteEstimatedObjectPoint(int id)
{
  m_estimatedObjectPoints.erase(id);
}

BaVec3d<double>& Calibration::getEstimatedObjectPoint(int id)
{
  return const_cast<BaVec3d<double>&>(std::as_const(*this).getEstimatedObjectPoint(id));
}

const BaVec3d<double>& Calibration::getEstimatedObjectPoint(int id) const
{
  const auto it = m_estimatedObjectPoints.find(id);
  if (it == m_estimatedObjectPoints.end())
    KYB_PROG_ERROR("Point does not exist");
  return it->second;
}

// ---------------------------------------------------------------------------
namespace CalNS
{
ObjectPointsTokenInterface::ObjectPointsTokenInterface(const Calibration* calibration) : m_calibration(calibration) {}

ObjectPointsTokenInterface::~ObjectPointsTokenInterface() = default;

void ObjectPointsTokenInterface::fillNameTable()
{
  KeyTable& table = keyTable();
  table.clear();
  table[QString::fromLatin1(TokenInfo::TOKEN_SELECTED)] = KEY_SELECTED;
  int code = KEY_ID;
  for (const Row& row : ROWS)
    table[QString::fromLatin1(row.name)] = code++;
}

void ObjectPointsTokenInterface::getTokens(std::vector<TokenInfo>* tokens) const
{
  ObjectPoint::getAllElementTokens(QString(), tokens);
}

Value ObjectPointsTokenInterface::getValue(QString name, const IndexIdentifier& index,
                                           const StageIdentifier& stage) const
{
  const int key = findKey(keyTable(), name);
  if (key < 0)
    return Value::UNKNOWN;
  unsigned int position = 0;
  if (!isNoStage(stage) || !m_calibration || !indexBelow(index, m_calibration->numberOfObjectPoints(), &position))
    return Value::INVALID;
  const int id = m_calibration->getObjectPointIdFromIndex(position);
  return pointValue(key, id, m_calibration->findObjectPoint(id)->second);
}
} // namespace CalNS
} // namespace Kyb::Cal
