#include "KybCALAdapter.h"
#include "KybCALBundleAdjustment.h"
#include "KybCALCalibration.h"
#include "KybCALCamera.h"
#include "KybCALCoordSystem.h"
#include "KybCALIterator.h"
#include "KybCALObjectPoint.h"
#include "KybCALObservOr.h"
#include "KybCALOrientation.h"
#include "KybCALScaleBar.h"
#include "KybCALTokenInterfaces.h"
#include "KybPointIdentification.h"

#include "kyb_error.h"
#include "kyb_translator.h"
#include "token_container.h"
#include "token_identifier.h"

#include <atomic>
#include <functional>
#include <utility>

namespace Kyb::Cal
{
const double Calibration::IDENT_MIN_ANGLE2 = 180.0 - Calibration::IDENT_MIN_ANGLE;

namespace CalNS
{
std::uint64_t nextCreationSequence()
{
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
} // namespace CalNS

namespace
{
// Deletes the members of an owning set. Each is taken out before its
// destructor runs, so a member with a stale back link cannot stay behind.
template <class Set>
void deleteAll(Set& set)
{
  while (!set.empty())
  {
    auto* member = *set.begin();
    set.erase(set.begin());
    delete member;
  }
}

// Moves every linked member of each calibration into the other one.
template <class Set>
void exchangeLinked(Set& mine, Set& theirs, Calibration* self, Calibration* other)
{
  const std::vector<typename Set::value_type> own(mine.begin(), mine.end());
  const std::vector<typename Set::value_type> foreign(theirs.begin(), theirs.end());
  for (auto* member : own)
    member->removeCalibration();
  for (auto* member : foreign)
  {
    member->removeCalibration();
    member->setCalibration(self);
  }
  for (auto* member : own)
    member->setCalibration(other);
}

// Assigns the records of a backup to the live records in the same position.
template <class Set>
void assignPairwise(Set& live, const Set& saved)
{
  auto target = live.begin();
  for (auto source = saved.begin(); source != saved.end() && target != live.end(); ++source, ++target)
    **target = **source;
}

[[noreturn]] void progErrorWithId(const char* function, unsigned int line, const char* text, int id)
{
  progError(function, __FILE_NAME__, line, QString::fromUtf8(text).arg(id).toUtf8().constData());
}
} // namespace

// ---------------------------------------------------------------------------
// Construction and destruction

Calibration::Calibration(const QString& fileName) : Object(fileName), m_creationDate(Time::currentTime())
{
  createScriptObjects();
}

Calibration::Calibration(const Calibration& other, bool deep)
    : Object(other),
      m_estimatedObjectPoints(other.m_estimatedObjectPoints),
      m_orientationTime(other.m_orientationTime),
      m_bundleAdjustmentTime(other.m_bundleAdjustmentTime),
      m_averageError(other.m_averageError),
      m_creationDate(other.m_creationDate),
      m_measurementTemperature(other.m_measurementTemperature),
      m_log(other.m_log),
      m_progressMin(other.m_progressMin),
      m_progressMax(other.m_progressMax)
{
  createScriptObjects();
  if (!deep)
    return;

  m_coordSystem = other.m_coordSystem;
  m_observPoints = other.m_observPoints;
  m_observPointsSO->setIndexCount(numberOfObservPoints());
  for (const Adapter* adapter : other.m_adapters)
    addAdapter(new Adapter(*adapter));
  for (const ScaleBar* bar : other.m_scaleBars)
    addScaleBar(new ScaleBar(*bar));

  for (const auto& [cameraId, camera] : other.m_cameras)
  {
    auto* copy = new Camera(*camera, false);
    addCamera(cameraId, copy);
    for (const auto& [imageId, image] : camera->m_images)
      copy->addImage(imageId, new Image(*image));
  }

  // Counterparts are found by camera and image id, never by address.
  const auto counterpart = [this, &other](const Image* image) -> Image* {
    if (!image || !other.imageExists(image))
      return nullptr;
    const Camera* camera = image->getCamera();
    return getCameraById(other.getCameraId(camera))->getImageById(camera->getImageId(image));
  };
  for (auto it = other.getImageBegin(true); !it.isEnd(); ++it)
  {
    const Image* image = it.getImage();
    if (image->getDependencyMode() == Image::DEPENDENCY_NONE)
      continue;
    Image* copy = counterpart(image);
    copy->setDependencyMode(image->getDependencyMode());
    if (image->getDependencyImage())
      copy->setDependencyImage(counterpart(image->getDependencyImage()));
  }

  for (const auto& [id, point] : other.m_objectPoints)
    createObjectPoint(point, id);

  for (const ObservExtOr* record : other.m_observExtOrs)
  {
    auto* copy = new ObservExtOr(*record);
    copy->image = counterpart(record->image);
    addObservExtOr(copy);
  }
  for (const ObservIntOr* record : other.m_observIntOrs)
  {
    auto* copy = new ObservIntOr(*record);
    if (record->camera && other.cameraExists(record->camera))
      copy->camera = getCameraById(other.getCameraId(record->camera));
    addObservIntOr(copy);
  }
}

Calibration::Calibration(const Calibration& other) : Object(other)
{
  KYB_PROG_ERROR("Copyconstructor not allowed");
}

Calibration& Calibration::operator=(const Calibration&)
{
  KYB_PROG_ERROR("Assignment not allowed");
}

Calibration::~Calibration()
{
  clearCalibration();
  deleteScriptObjects();
}

void Calibration::createScriptObjects()
{
  m_tokenContainer = new TokenContainer;
  setTokenInterface(m_tokenContainer);

  auto* own = new SingleElementScriptObject;
  own->setName(getFileName());
  own->setTObject(this);
  setScriptObject(own);

  m_camerasSO = new NoTokenScriptObject;
  m_camerasSO->setCategory(ScriptObject::CAT_CAMERAS);
  m_camerasSO->setParent(own);

  m_observPointsSO = new CalibrationObservPointsSO(new CalNS::ObservPointsTokenInterface(this), this);
  m_observPointsSO->setName(QStringLiteral("observationpoints"));
  m_observPointsSO->setParent(own);

  m_objectPointsSO = new CalibrationObjectPointsSO(new CalNS::ObjectPointsTokenInterface(this), this);
  m_objectPointsSO->setName(QStringLiteral("objectpoints"));
  m_objectPointsSO->setParent(own);

  m_dummyPointsNodeSO = new NoTokenScriptObject;
  m_dummyPointsNodeSO->setCategory(ScriptObject::CAT_DUMMY_POINTS);
  m_dummyPointsNodeSO->setObsolete(true);
  m_dummyPointsNodeSO->setParent(own);

  m_dummyPointsSO = new CalibrationObjectPointsSO(new CalNS::ObjectPointsTokenInterface(this), this);
  m_dummyPointsSO->setName(QStringLiteral("dummy_points"));
  m_dummyPointsSO->setObsolete(true);
  m_dummyPointsSO->setParent(m_dummyPointsNodeSO);

  m_scaleBarsSO = new NoTokenScriptObject;
  m_scaleBarsSO->setCategory(ScriptObject::CAT_SCALEBARS);
  m_scaleBarsSO->setParent(own);
}

void Calibration::deleteScriptObjects()
{
  delete std::exchange(m_dummyPointsSO, nullptr);
  delete std::exchange(m_dummyPointsNodeSO, nullptr);
  delete std::exchange(m_objectPointsSO, nullptr);
  delete std::exchange(m_observPointsSO, nullptr);
  delete std::exchange(m_camerasSO, nullptr);
  delete std::exchange(m_scaleBarsSO, nullptr);
}

// ---------------------------------------------------------------------------
// Object virtuals

void Calibration::setFileName(const QString& fileName)
{
  Object::setFileName(fileName);
  getScriptObject()->setName(fileName);
}

QString Calibration::getFileNameExtension() const
{
  return QStringLiteral(".cal");
}

const char* Calibration::getMagicKey() const
{
  return "KybCal";
}

void Calibration::setProgressBounds(int min, int max)
{
  m_progressMin = min;
  m_progressMax = max;
}

// ---------------------------------------------------------------------------
// Object points

ObjectPoint* Calibration::getObjectPointP(int id)
{
  const auto it = m_objectPoints.find(id);
  return it == m_objectPoints.end() ? nullptr : &it->second;
}

const ObjectPoint* Calibration::getObjectPointP(int id) const
{
  const auto it = m_objectPoints.find(id);
  return it == m_objectPoints.end() ? nullptr : &it->second;
}

ObjectPoint& Calibration::getObjectPoint(int id)
{
  return const_cast<ObjectPoint&>(std::as_const(*this).getObjectPoint(id));
}

const ObjectPoint& Calibration::getObjectPoint(int id) const
{
  const auto it = m_objectPoints.find(id);
  if (it == m_objectPoints.end())
    progErrorWithId(__PRETTY_FUNCTION__, __LINE__, "point %1 does not exist", id);
  return it->second;
}

ObjectPoint& Calibration::createObjectPoint(const BaPoint3d<double>& point, bool extraObservation)
{
  return createObjectPoint(ObjectPoint(point, extraObservation), point.index);
}

ObjectPoint& Calibration::createObjectPoint(const BaVec3d<double>& coordinates, bool extraObservation, int id)
{
  return createObjectPoint(ObjectPoint(coordinates, extraObservation), id);
}

bool Calibration::objectPointUsedInBBA(int id, BBAMode_t mode) const
{
  const auto it = m_objectPoints.find(id);
  return it != m_objectPoints.end() && objectPointUsedInBBA(it, mode);
}

bool Calibration::objectPointUsedInBBA(ObjectPointContainer::const_iterator it, BBAMode_t mode) const
{
  const ObjectPoint& point = it->second;
  if (point.excluded || !point.useForBBA())
    return false;
  if (mode == 4)
    return true;
  if (point.getType() != ObjectPoint::CODED_POINT && point.getType() != ObjectPoint::UNCODED_POINT)
    return false;
  const unsigned int observations = point.numberOfObservations(it->first, false, false, false);
  return (mode == 0 || mode == 2) ? observations >= 1 : observations >= 2;
}

// ---------------------------------------------------------------------------
// Membership tests

bool Calibration::imageExists(const Image* image) const
{
  for (const auto& entry : m_cameras)
    if (entry.second->imageExists(image))
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Whole-calibration operations

void Calibration::deleteComputations()
{
  delete std::exchange(m_orientation, nullptr);
  delete std::exchange(m_bundleAdjustment, nullptr);
  delete std::exchange(m_pointIdentification, nullptr);
}

void Calibration::resetValues()
{
  m_bundleAdjustmentTime = Time();
  m_orientationTime = Time();
  m_averageError = 0.0;
  m_measurementTemperature = 20.0;
  m_log.clear();
}

void Calibration::clearCalibration()
{
  deleteComputations();
  resetValues();
  while (!m_cameras.empty())
  {
    Camera* camera = m_cameras.begin()->second;
    if (camera->getCalibration() != this)
      KYB_PROG_ERROR("The camera has the wrong calibration!");
    delete camera;
  }
  deleteAll(m_adapters);
  deleteAll(m_scaleBars);
  deleteAll(m_observExtOrs);
  deleteAll(m_observIntOrs);

  m_objectPoints.clear();
  m_objectPointIndexById.clear();
  m_objectPointIdByIndex.clear();
  updateObjPointsScriptObjects();
  m_estimatedObjectPoints.clear();
  m_coordSystem = CoordSystem();
  m_observPoints.clear();
  m_observPointsSO->setIndexCount(0);
  setProgressBounds(-1, -1);
}

void Calibration::swap(Calibration& other)
{
  std::swap(m_objectPoints, other.m_objectPoints);
  std::swap(m_objectPointIndexById, other.m_objectPointIndexById);
  std::swap(m_objectPointIdByIndex, other.m_objectPointIdByIndex);
  std::swap(m_estimatedObjectPoints, other.m_estimatedObjectPoints);
  std::swap(m_observPoints, other.m_observPoints);
  m_coordSystem.swap(other.m_coordSystem);

  // Cameras keep their ids: files and dependencies refer to them.
  const std::vector<std::pair<unsigned int, Camera*>> own(m_cameras.begin(), m_cameras.end());
  const std::vector<std::pair<unsigned int, Camera*>> foreign(other.m_cameras.begin(), other.m_cameras.end());
  for (const auto& entry : own)
    entry.second->removeCalibration();
  for (const auto& [id, camera] : foreign)
  {
    camera->removeCalibration();
    addCamera(id, camera);
  }
  for (const auto& [id, camera] : own)
    other.addCamera(id, camera);
  exchangeLinked(m_adapters, other.m_adapters, this, &other);
  exchangeLinked(m_scaleBars, other.m_scaleBars, this, &other);
  exchangeLinked(m_observExtOrs, other.m_observExtOrs, this, &other);
  exchangeLinked(m_observIntOrs, other.m_observIntOrs, this, &other);

  std::swap(m_orientationTime, other.m_orientationTime);
  std::swap(m_bundleAdjustmentTime, other.m_bundleAdjustmentTime);
  std::swap(m_averageError, other.m_averageError);
  std::swap(m_measurementTemperature, other.m_measurementTemperature);
  std::swap(m_log, other.m_log);
  std::swap(m_progressMin, other.m_progressMin);
  std::swap(m_progressMax, other.m_progressMax);

  deleteComputations();
  other.deleteComputations();

  for (Calibration* calibration : {this, &other})
  {
    calibration->getScriptObject()->setName(calibration->getFileName());
    calibration->updateObjPointsScriptObjects();
    calibration->m_observPointsSO->setIndexCount(calibration->numberOfObservPoints());
  }
}

void Calibration::createBackup(Calibration* target) const
{
  target->clearCalibration();
  target->m_coordSystem = m_coordSystem;
  target->m_estimatedObjectPoints = m_estimatedObjectPoints;
  target->m_orientationTime = m_orientationTime;
  target->m_bundleAdjustmentTime = m_bundleAdjustmentTime;
  target->m_averageError = m_averageError;
  target->m_creationDate = m_creationDate;
  target->m_measurementTemperature = m_measurementTemperature;
  target->m_log = m_log;
  target->m_observPoints = m_observPoints;
  target->m_observPointsSO->setIndexCount(target->numberOfObservPoints());

  for (const auto& [id, camera] : m_cameras)
  {
    auto* copy = new Camera(nullptr);
    target->addCamera(id, copy);
    camera->createBackup(copy);
  }
  for (const Adapter* adapter : m_adapters)
    target->addAdapter(new Adapter(*adapter));
  target->copyObjectPointsFromCal(this);
  for (const ScaleBar* bar : m_scaleBars)
    target->addScaleBar(new ScaleBar(*bar));
  // The copies keep referring to this calibration's images and cameras.
  for (const ObservExtOr* record : m_observExtOrs)
  {
    auto* copy = new ObservExtOr(*record);
    copy->image = record->image;
    target->addObservExtOr(copy);
  }
  for (const ObservIntOr* record : m_observIntOrs)
  {
    auto* copy = new ObservIntOr(*record);
    copy->camera = record->camera;
    target->addObservIntOr(copy);
  }
}

void Calibration::restoreBackup(const Calibration* backup)
{
  m_coordSystem = backup->m_coordSystem;
  m_estimatedObjectPoints = backup->m_estimatedObjectPoints;
  m_orientationTime = backup->m_orientationTime;
  m_bundleAdjustmentTime = backup->m_bundleAdjustmentTime;
  m_averageError = backup->m_averageError;
  m_creationDate = backup->m_creationDate;
  m_measurementTemperature = backup->m_measurementTemperature;
  m_log = backup->m_log;
  m_observPoints = backup->m_observPoints;
  m_observPointsSO->setIndexCount(numberOfObservPoints());

  for (auto& [id, camera] : m_cameras)
  {
    const auto saved = backup->m_cameras.find(id);
    if (saved != backup->m_cameras.end())
      camera->restoreBackup(saved->second);
  }
  assignPairwise(m_adapters, backup->m_adapters);

  clearObjectPoints();
  addObjectPoints(backup->m_objectPoints.begin(), backup->m_objectPoints.end());

  // A saved bar names its source by creation number, which no later bar reuses.
  for (const ScaleBar* saved : backup->m_scaleBars)
    for (ScaleBar* bar : m_scaleBars)
      if (bar->getCreationSequence() == saved->getCopyFromSequence())
      {
        *bar = *saved;
        break;
      }
  assignPairwise(m_observExtOrs, backup->m_observExtOrs);
  assignPairwise(m_observIntOrs, backup->m_observIntOrs);
}

// ---------------------------------------------------------------------------
// Script objects

void Calibration::setBaseScriptObject(ScriptObject* base, bool alsoObjectPoints)
{
  m_baseScriptObject = base;
  ScriptObject* parent = base ? base : getScriptObject();
  m_camerasSO->setParent(parent);
  m_observPointsSO->setParent(parent);
  m_scaleBarsSO->setParent(parent);
  if (alsoObjectPoints)
    setBaseScriptObjectForObjectPoints(parent);
}

void Calibration::setBaseScriptObjectForObjectPoints(ScriptObject* parent)
{
  m_objectPointsSO->setParent(parent);
  m_dummyPointsNodeSO->setParent(parent);
}

CalNS::ObjectPointsTokenInterface* Calibration::getObjectPointTokenInterface() const
{
  return static_cast<CalNS::ObjectPointsTokenInterface*>(m_objectPointsSO->getTokenInterface());
}

CalNS::ObservPointsTokenInterface* Calibration::getObservPointTokenInterface() const
{
  return static_cast<CalNS::ObservPointsTokenInterface*>(m_observPointsSO->getTokenInterface());
}

namespace
{
// Script names of points are their ids in decimal; anything else names none.
IndexIdentifier indexOfId(const QString& name, const std::function<bool(int)>& exists,
                          const std::function<unsigned int(int)>& indexOf)
{
  bool ok = false;
  const int id = name.toInt(&ok);
  if (!ok || !exists(id))
    return IndexIdentifier::NO_INDEX;
  return IndexIdentifier(indexOf(id));
}

QString nameOfIndex(const IndexIdentifier& index, unsigned int count, const std::function<int(unsigned int)>& idOf)
{
  if (index.getDimensions() != 1 || index.getIndex(0) >= count)
    return {};
  return QStringLiteral("'%1'").arg(idOf(index.getIndex(0)));
}
} // namespace

CalibrationObjectPointsSO::CalibrationObjectPointsSO(TokenInterface* tokenInterface, Calibration* calibration)
    : IndexContainerScriptObject(tokenInterface),
      m_calibration(calibration)
{}

CalibrationObjectPointsSO::~CalibrationObjectPointsSO() = default;

IndexIdentifier CalibrationObjectPointsSO::getIndexByName(const QString& name) const
{
  return indexOfId(
      name, [this](int id) { return m_calibration->objectPointExists(id); },
      [this](int id) { return m_calibration->getObjectPointIndex(id); });
}

QString CalibrationObjectPointsSO::getNameFromIndex(const IndexIdentifier& index) const
{
  return nameOfIndex(index, m_calibration->numberOfObjectPoints(),
                     [this](unsigned int i) { return m_calibration->getObjectPointIdFromIndex(i); });
}

CalibrationObservPointsSO::CalibrationObservPointsSO(TokenInterface* tokenInterface, Calibration* calibration)
    : IndexContainerScriptObject(tokenInterface),
      m_calibration(calibration)
{}

CalibrationObservPointsSO::~CalibrationObservPointsSO() = default;

IndexIdentifier CalibrationObservPointsSO::getIndexByName(const QString& name) const
{
  return indexOfId(
      name, [this](int id) { return m_calibration->observPointExists(id); },
      [this](int id) { return m_calibration->getObservPointIndex(id); });
}

QString CalibrationObservPointsSO::getNameFromIndex(const IndexIdentifier& index) const
{
  return nameOfIndex(index, m_calibration->numberOfObservPoints(),
                     [this](unsigned int i) { return m_calibration->getObservPointIdFromIndex(i); });
}

// ---------------------------------------------------------------------------
// Library entry

void InitLibrary()
{
  installTranslator("KybCalibration");
  CalNS::CameraTokenInterface::fillNameTable();
  CalNS::ImageTokenInterface::fillNameTable();
  CalNS::ImagePointTokenInterface::fillNameTable();
  CalNS::ScaleBarTokenInterface::fillNameTable();
  CalNS::ObjectPointsTokenInterface::fillNameTable();
  CalNS::ObservPointsTokenInterface::fillNameTable();
}

ChangeLog::Log getCalibrationTokenChangeLog()
{
  ChangeLog::Log log;
  log.addLog(CalNS::CameraTokenInterface(nullptr).getTokenChangeLog());
  log.addLog(CalNS::ImageTokenInterface(nullptr).getTokenChangeLog());
  log.addLog(CalNS::ImagePointTokenInterface(nullptr).getTokenChangeLog());
  log.addLog(CalNS::ScaleBarTokenInterface(nullptr).getTokenChangeLog());
  log.addLog(CalNS::ObjectPointsTokenInterface(nullptr).getTokenChangeLog());
  log.addLog(CalNS::ObservPointsTokenInterface(nullptr).getTokenChangeLog());
  return log;
}

} // namespace Kyb::Cal
