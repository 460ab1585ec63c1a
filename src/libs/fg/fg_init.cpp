#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_bytes.h"
#include "fg_client.h"
#include "fg_client_connections.h"
#include "fg_info.h"
#include "fg_init_records.h"
#include "fg_library.h"
#include "fg_light.h"
#include "fg_light_calibration.h"
#include "fg_measurement_graycode.h"
#include "fg_measurement_heterodyne.h"
#include "fg_measurement_vexo2.h"
#include "fg_sensor_objects.h"
#include "fg_slide.h"
#include "fg_storage.h"
#include "fg_text_field.h"
#include "kyb_error.h"
#include "kyb_translator.h"

namespace Kyb
{
namespace
{
constexpr std::size_t maxCameras = 192;
constexpr std::uint32_t maxBoard = 47;
constexpr std::uint32_t maxCamera = 3;

void checkCameras(const std::vector<Grabber::Camera>& cameras)
{
  for (std::size_t i = 0; i < cameras.size(); ++i)
    for (std::size_t j = i + 1; j < cameras.size(); ++j)
      if (cameras[i] == cameras[j])
        throw ProgError("Kyb::Grabber::init", "fg_init", __LINE__, "Two identical cameras");
  if (cameras.size() > maxCameras)
    throw ProgError("Kyb::Grabber::init", "fg_init", __LINE__, "Too much cameras!");
  for (const Grabber::Camera& camera : cameras)
  {
    if (camera.board > maxBoard)
      throw ProgError("Kyb::Grabber::init", "fg_init", __LINE__, "Board number is too high");
    if (camera.camera > maxCamera)
      throw ProgError("Kyb::Grabber::init", "fg_init", __LINE__, "Camera number is too high");
  }
}

// The hint that goes with a controller whose software does not fit the server.
const char* updateHint(FG::DriverType_t driverType)
{
  switch (driverType)
  {
  case FG::DEV_T_BOX:
    return QT_TRANSLATE_NOOP("FG_err", "start Sensor -> Configure Hardware -> Update Trigger Box and follow the "
                                       "instructions.");
  case FG::DEV_SENSOR_CONTROLLER:
  case FG::DEV_SENSOR_CONTROLLER_LIGHT:
    return QT_TRANSLATE_NOOP("FG_err", "start Sensor -> Configure Hardware -> Update Sensor Controller and follow "
                                       "the instructions.");
  case FG::DEV_SERIAL_BOX:
  case FG::DEV_NONE:
    return nullptr;
  default:
    return QT_TRANSLATE_NOOP("FG_err", "start Sensor -> Configure Hardware -> Update VEXO Controller and follow the "
                                       "instructions.");
  }
}

bool isBrennOrTolvik(FG::DriverType_t driverType)
{
  return driverType >= FG::DEV_BRENN_GRAYCODE && driverType <= FG::DEV_BRENN_HETERODYNE_SO4M;
}

// The objects of a sensor kind; light and calibration objects default to the plain ones.
FG::SensorObjects newSensorObjects(Grabber* grabber, FG::DriverType_t driverType)
{
  FG::SensorObjects objects;
  switch (driverType)
  {
  case FG::DEV_VEXO2:
    objects.storage = std::make_unique<Vexo2StorageParams>(grabber);
    objects.slide = std::make_unique<Vexo2SlideObject>(grabber);
    objects.measure = std::make_unique<Vexo2MeasurementObject>(grabber);
    break;
  case FG::DEV_BRENN_GRAYCODE:
  case FG::DEV_BRENN_GRAYCODE_SE:
  case FG::DEV_BRENN_GRAYCODE_SE_HR:
    objects.storage = std::make_unique<BrennGrayStorageParams>(grabber);
    if (driverType == FG::DEV_BRENN_GRAYCODE)
      objects.slide = std::make_unique<BrennGraySlideObject>(grabber);
    else if (driverType == FG::DEV_BRENN_GRAYCODE_SE)
      objects.slide = std::make_unique<BrennGraySlideSeObject>(grabber);
    else
      objects.slide = std::make_unique<BrennGraySlideSeHrObject>(grabber);
    if (driverType == FG::DEV_BRENN_GRAYCODE_SE_HR)
      objects.measure = std::make_unique<BrennGrayHrMeasurementObject>(grabber);
    else
      objects.measure = std::make_unique<BrennGrayMeasurementObject>(grabber);
    objects.calibration = std::make_unique<BrennCalibrationObject>(grabber);
    break;
  case FG::DEV_BRENN_HETERODYNE:
  case FG::DEV_BRENN_HETERODYNE_SO4M:
    objects.storage = std::make_unique<TolvikHeterodyneStorageParams>(grabber);
    objects.slide = std::make_unique<TolvikHeterodyneSlideBase>(grabber);
    objects.measure = std::make_unique<BrennHeterodyneMeasurementObject>(grabber);
    objects.calibration = std::make_unique<BrennCalibrationObject>(grabber);
    break;
  case FG::DEV_TOLVIK_HETERODYNE:
  case FG::DEV_TOLVIK_HETERODYNE_HR:
    objects.storage = std::make_unique<TolvikHeterodyneStorageParams>(grabber);
    objects.slide = std::make_unique<TolvikHeterodyneSlideBase>(grabber);
    objects.measure = std::make_unique<TolvikHeterodyneMeasurementObject>(grabber);
    objects.light = std::make_unique<TolvikLightGrabberObject>(grabber);
    objects.calibration = std::make_unique<TolvikCalibrationObject>(grabber);
    break;
  case FG::DEV_SENSOR_CONTROLLER:
  case FG::DEV_SENSOR_CONTROLLER_LIGHT:
    objects.light = std::make_unique<SensorControllerLightGrabberObject>(grabber);
    break;
  default:
    break;
  }
  if (!objects.light)
    objects.light = std::make_unique<LightGrabberObject>(grabber);
  if (!objects.calibration)
    objects.calibration = std::make_unique<FGCalibrationObject>(grabber);
  return objects;
}
} // namespace

bool Grabber::analyzeHardware(bool flag, unsigned int value, const QString& text1, const QString& text2,
                              const QString& text3, const QString& text4, FG::Info* info, ErrorLog* log)
{
  const std::vector<char> request =
      FG::analyzeHardwareRequest(FG::getCheckedDriver(), flag, value, text1, text2, text3, text4);
  std::vector<char> result(FG::ANALYZE_HARDWARE_RESULT_SIZE);
  if (!callServer(FG::Function::ANALYZE_HARDWARE, request, result, log))
    return false;
  if (!FG::takeHardwareReport(result, info))
  {
    *log << translate("FG_err", "server reported an impossible board") << END_LOG;
    return false;
  }
  return true;
}

bool Grabber::init(bool p1, unsigned int p2, bool checkSensorIdentifier, const QString& p4,
                   const std::vector<Camera>& cameras, unsigned int serialPort, FG::DriverType_t driverType,
                   const QString& p8, const QString& p9, const QString& p10, const QString& p11, bool p12,
                   bool allowRetroLight, bool allowLaser, const CameraType& cameraType, bool setRowsAndCols,
                   unsigned int rows, unsigned int cols, FG::FrameMode_t frameMode, ErrorLog* log)
{
  if (setRowsAndCols && !cameraType.areRowsChangeable())
    throw ProgError("Kyb::Grabber::init", "fg_init", __LINE__, "Set row and cols not allowed for this camera type");
  checkCameras(cameras);

  m_drawSharedMemorySet.clear();
  m_zoomSet.clear();
  m_lutTablesSet = false;
  m_initCamType = cameraType;
  m_actualCamType = cameraType;
  m_cameras = cameras;

  FG::InitRequest request{p1,
                          p2,
                          p4,
                          {},
                          static_cast<std::int32_t>(cameraType.getFGrabberCameraType()),
                          serialPort,
                          driverType,
                          p8,
                          p9,
                          p10,
                          p11,
                          p12,
                          setRowsAndCols,
                          setRowsAndCols ? rows : cameraType.getHeight(),
                          setRowsAndCols ? cols : cameraType.getWidth(),
                          static_cast<std::int32_t>(frameMode)};
  for (const Camera& camera : cameras)
    request.cameras.emplace_back(camera.board, camera.camera);
  std::vector<char> result(FG::INIT_RESULT_SIZE);
  int code = 0;
  if (!getCommandConnection()->callServer(FG::Function::INIT, FG::initRequest(request), result, &code))
  {
    const FG::InitResult failed = FG::takeInitResult(result, 0);
    if (failed.versionMismatch)
    {
      if (const char* hint = updateHint(driverType))
        *log << translate("FG_err", hint) << END_LOG;
      *log << translate("FG_err", "requested version: %1 is not equal to device version: %2")
                  .arg(getItifgVersionString(failed.requestedVersion), getItifgVersionString(failed.deviceVersion))
           << END_LOG;
    }
    translateResultCode(code, log, false);
    return false;
  }
  const FG::InitResult init = FG::takeInitResult(result, cameras.size());
  storeInitResult(init, setRowsAndCols);

  const bool triggerList = FG::isTriggerlistCapable(driverType);
  const bool retro = init.retroLight && (!triggerList || allowRetroLight);
  const bool laser = init.laser && (!triggerList || allowLaser);
  if (checkSensorIdentifier && init.sensorIdentifier == QLatin1String("uninitialized"))
  {
    *log << translate("FG_err", "sensor identifier is 'uninitialized'") << END_LOG;
    return false;
  }
  if (isBrennOrTolvik(driverType) && !(init.brennDevice && init.brennCameras && init.sequenceMode))
  {
    *log << translate("FG_err", "device or cameras have not brenn capabilities") << END_LOG;
    return false;
  }
  if ((driverType == FG::DEV_TOLVIK_HETERODYNE || driverType == FG::DEV_TOLVIK_HETERODYNE_HR) && init.lightFactor < 0.0)
  {
    *log << translate("FG_err", "tolvik lamp shutter is not calibrated") << END_LOG;
    return false;
  }
  if (!createSensorObjects(driverType, log))
    return false;
  const bool amplifierOfOne = driverType == FG::DEV_BRENN_HETERODYNE || driverType == FG::DEV_BRENN_HETERODYNE_SO4M;
  const bool sensor = driverType == FG::DEV_VEXO2 ||
                      (driverType >= FG::DEV_BRENN_GRAYCODE && driverType <= FG::DEV_SENSOR_CONTROLLER_LIGHT);
  LightGrabberObject* light = getLightObject();
  light->setCapabilities(sensor, false, retro, false, laser, amplifierOfOne ? 1.0 : init.lightFactor,
                         amplifierOfOne ? 1.0 : init.lightFactor50);
  return finishInit(init, serialPort, driverType, log);
}

void Grabber::storeInitResult(const FG::InitResult& init, bool setRowsAndCols)
{
  m_imageWidth = init.width;
  m_imageHeight = init.height;
  m_bitsPerPixel = init.bitsPerPixel;
  m_frameMode = static_cast<FG::FrameMode_t>(init.frameMode);
  m_cameraIdentifiersValid = init.identifiersValid;
  if (init.identifiersValid)
    m_cameraIdentifiers.assign(init.cameraIdentifiers.begin(), init.cameraIdentifiers.end());
  m_actualCamType.setWidth(init.width);
  m_actualCamType.setHeight(init.height);
  if (setRowsAndCols)
  {
    m_actualCamType.setHPXOffset(m_actualCamType.getHPXOffset() +
                                 static_cast<std::int32_t>((m_initCamType.getWidth() - init.width) / 2) - 1);
    m_actualCamType.setHPYOffset(m_actualCamType.getHPYOffset() +
                                 static_cast<std::int32_t>((m_initCamType.getHeight() - init.height) / 2) - 1);
  }
  m_shutterAvailable = init.shutterAvailable;
  m_minShutterTime = init.minShutter;
  m_maxShutterTime = init.maxShutter;
  m_extendedMaxShutterTime = init.extendedMaxShutter;
  m_defaultShutterTime = init.defaultShutter;
  m_fastSnap = init.fastSnap;
  m_loadOrSaveServer = init.loadOrSaveServer;
  m_numberOfADChannels = init.adChannels;
}

bool Grabber::createSensorObjects(FG::DriverType_t driverType, ErrorLog* log)
{
  m_sensorObjects = std::make_shared<FG::SensorObjects>(newSensorObjects(this, driverType));
  if (m_sensorObjects->storage && !m_sensorObjects->storage->furtherInit(log))
  {
    m_sensorObjects->storage.reset();
    return false;
  }
  return true;
}

bool Grabber::finishInit(const FG::InitResult& init, unsigned int serialPort, FG::DriverType_t driverType,
                         ErrorLog* log)
{
  bool ready = false;
  bool tooHot = false;
  int nominal = 0;
  int actual = 0;
  unsigned int seconds = 0;
  const bool switched = getLightObject()->switchLampOn(true, &ready, &tooHot, &nominal, &actual, &seconds, log);
  if (switched && ready)
  {
    m_fpHardware = init.fp;
    m_externalTrigger = init.externalTrigger;
    m_automaticSnapByCounter = init.autoSnapByCounter;
    m_ringBuffer = init.ringBuffer;
    m_sequenceMode = init.sequenceMode;
    m_serialPort = serialPort;
    m_driverType = driverType;
    m_initialized = true;
    return true;
  }
  if (!ready)
  {
    if (tooHot)
      *log << translate("FG_err", "lamp temperature is too high! the nominal temperature should be %1 degree and the "
                                  "actual temperature is %2 degree")
                  .arg(nominal)
                  .arg(actual)
           << END_LOG;
    else
      *log << translate("FG_err", "timeout for lamp is not over! please wait %1 seconds.").arg(seconds) << END_LOG;
  }
  ErrorLog discarded;
  closeServer(&discarded);
  return false;
}

void Grabber::deleteSensorObjects()
{
  if (!m_sensorObjects)
    return;
  // The calibration object stays until the grabber goes.
  m_sensorObjects->slide.reset();
  m_sensorObjects->storage.reset();
  m_sensorObjects->light.reset();
  m_sensorObjects->measure.reset();
}

bool Grabber::closeServer(ErrorLog* log)
{
  m_initialized = false;
  m_liveVideoRunning = false;
  m_client->setClosingState();
  const bool closed = callServer(FG::Function::CLOSE, {}, {}, log);
  const bool clientClosed = m_client->closeServer(log);
  deleteSensorObjects();
  return closed && clientClosed;
}

void Grabber::closeServerOnError()
{
  shutDownServer();
  deleteSensorObjects();
}

bool Grabber::setSaveDirectory(const QString& directory, ErrorLog* log)
{
  std::vector<char> request(FG::TEXT_FIELD_SIZE);
  FG::putTextField(request.data(), directory);
  if (!callServer(FG::Function::SAVE_DIRECTORY, request, {}, log))
    return false;
  m_saveDirectory = directory;
  return true;
}

bool Grabber::getActualSaveNumber(unsigned int value, unsigned int* number, ErrorLog* log)
{
  char request[4];
  FG::putValue(request, std::uint32_t{value});
  char reply[4];
  FG::putValue(reply, std::int32_t{-1});
  if (!callServer(FG::Function::SAVE_NUMBER, request, reply, log))
    return false;
  std::uint32_t answer;
  FG::takeValue(reply, &answer);
  *number = answer;
  return true;
}

void Grabber::convertInfoToCamera(const FG::Info& info, std::vector<Camera>& cameras)
{
  cameras.clear();
  for (unsigned int board = 0; board < info.getNumberOfBoards(); ++board)
  {
    if (info.getNumberOfCamerasPerBoard(board) == 0)
      continue;
    const std::uint32_t coding = info.getCameraBitCoding(board);
    for (std::uint32_t bit = 0; bit < 32; ++bit)
      if (coding & (1u << bit))
        cameras.push_back({board, bit});
  }
}

} // namespace Kyb
