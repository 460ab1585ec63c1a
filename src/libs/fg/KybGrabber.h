#pragma once

#include "fg_coord_transformation.h"
#include "fg_driver_type.h"
#include "fg_global.h"
#include "fg_online_records.h"

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "kyb_camera_type.h"
#include "kyb_time.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <span>
#include <vector>

namespace ExtModule
{
class SharedMemory;
}

namespace Kyb
{
class EllipseParameter;
class ErrorLog;
class Image;
class FGCalibrationObject;
class LightGrabberObject;
class VexoMeasurementObject;
class VexoSlideObject;
class VexoStorageParams;

namespace Cal
{
class Calibration;
}

namespace FGClient
{
class Client;
class CommandConnection;
} // namespace FGClient

namespace FG
{
class OnlineTrackerCommands;
class SoftwareTriggerCommands;
class SensorControllerCommands;
class Info;
class RefPointIdParameter;
struct InitResult;
struct SensorObjects;
enum TBoxStatus_t : std::int32_t;
enum CameraTypes_t : std::int32_t;
// How the server triggers the cameras; the values are the server's.
enum TriggerMode_t : std::int32_t;
} // namespace FG

// The one object through which the system uses image acquisition: it owns the
// client of the frame-grabber server and what the server reported at
// initialisation. Never copied: a copy would share the client.
class KYBFGRABBER_EXPORT Grabber
{
public:
  // A camera of the server: board 0 to 47, camera 0 to 3 on that board.
  struct Camera
  {
    std::uint32_t board = 0;
    std::uint32_t camera = 0;
  };

  // How the grabber reaches the server; the server is then always started by hand.
  enum LinkMode_t
  {
    LINK_BY_HAND = 0
  };

  static constexpr unsigned int VEXO_NEED_ITI_VERSION = 0x08040105;
  static constexpr unsigned int DUNVEK_NEED_ITI_VERSION = 0x08040105;

  // Without a program the server is always expected to be started by hand.
  explicit Grabber(const QString& serverProgram = QString());
  Grabber(const QString& serverProgram, LinkMode_t linkMode);
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;
  virtual ~Grabber();

  FG::OnlineTrackerCommands* getOnlineTrackerCommands() const { return m_onlineTrackerCommands.get(); }
  FG::SoftwareTriggerCommands* getSoftwareTriggerCommands() const { return m_softwareTriggerCommands.get(); }
  FG::SensorControllerCommands* getSensorControllerCommands() const { return m_sensorControllerCommands.get(); }
  FGClient::Client* getClientObject() const { return m_client.get(); }
  FGClient::CommandConnection* getCommandConnection() const;

  // Appends the message of a server result code to the log. With brief set,
  // only codes that explain themselves get their message; the others are
  // logged as a bare number, because another report already stands beside it.
  void translateResultCode(std::int32_t code, ErrorLog* log, bool brief) const;
  // Every result code with its text, for support and documentation.
  static QString giveListOfResultCodes();

  // One remote call on the command connection; a refusal or a broken
  // connection is translated into the log (not brief) and gives false.
  bool callServer(int function, std::span<const char> arguments, std::span<char> result, ErrorLog* log);

  unsigned int getMinSnapImageBuffer() const { return m_minSnapImageBuffer; }
  // Raises the first snap buffer; never lowers it.
  void setMinSnapImageBuffer(unsigned int buffer);
  bool isInitialized() const { return m_initialized; }
  const CameraType& getInitCamType() const { return m_initCamType; }
  const CameraType& getActualCamType() const { return m_actualCamType; }
  bool isLoadOrSaveServer() const;
  std::vector<Camera> getInitializedCameras() const;
  void getCameraIdentifier(std::vector<QString>* identifiers, bool* valid) const;

  std::uint32_t getImageWidth() const;
  std::uint32_t getImageHeight() const;
  std::uint32_t getBitPerPixel() const;
  FG::FrameMode_t getFrameMode() const;
  bool isFP() const;
  bool isExternalTriggerPossible() const;
  bool isAutomaticSnapByCounterPossible() const;
  bool isFastSnapPossible() const;
  bool isRingbufferPossible() const;
  bool isSequenceModePossible() const;
  std::uint32_t getSerialPort() const;
  FG::DriverType_t getDriverType() const;
  bool isFirewire() const;

  // The itifg driver's version: one byte a component, most significant first.
  static QString getItifgVersionString(unsigned int version);
  static bool checkItifgVersion(unsigned int have, unsigned int need);
  // Reads the driver's status file; driverLoaded false when there is none.
  static bool analyzeItifg(bool* driverLoaded, unsigned int* version, unsigned int* boards, bool* masterFlag);

  // Image buffers and snapping.
  bool allocateBuffer(unsigned int buffer, unsigned int width, unsigned int height, unsigned int bitsPerPixel,
                      std::uint32_t type, ErrorLog* log);
  bool freeBuffer(unsigned int buffer, ErrorLog* log);
  bool lockBuffer(unsigned int buffer, bool lock, ErrorLog* log);
  // Camera i of the list into buffer first + i; retries twice on code 6.
  bool multiSnapBuffers(unsigned int first, const std::vector<Camera>& cameras, bool firstFlag, ErrorLog* log,
                        bool secondFlag);
  bool snapBuffer(unsigned int buffer, const Camera& camera, bool firstFlag, ErrorLog* log, bool secondFlag);
  bool readPixel(unsigned int buffer, const BaVec2d<unsigned int>& corner1, const BaVec2d<unsigned int>& corner2,
                 unsigned int* value, ErrorLog* log);
  bool getCameraTemperature(bool* firstFlag, bool* secondFlag, int* firstValue, int* secondValue, ErrorLog* log);
  // The buffer's content as a new image owned by the caller; null on failure.
  Image* getImage(unsigned int buffer, const QString& name, ErrorLog* log);

  // Extended information: acquisition limits the server knows.
  bool getMaxShutterTimeByFPS(unsigned int a, unsigned int b, Time* time, ErrorLog* log);
  bool getMaxFPS(unsigned int a, unsigned int* fps, ErrorLog* log);
  bool getMaxResolution(unsigned int a, unsigned int* resolution, ErrorLog* log);
  bool getMaxImagesInMemory(unsigned int a, unsigned int b, unsigned int* images, ErrorLog* log);
  bool getFastSnapLimitFPS(unsigned int a, unsigned int* fps, ErrorLog* log);
  bool getFastSnapMaxImagesInMemory(unsigned int a, unsigned int b, unsigned int* images, ErrorLog* log);

  // Shutter times. The limit kinds: camera images, measurements (narrowed for
  // some sensors), the highest the hardware takes, reference exposures.
  enum LimitShutter_t
  {
    LIMIT_CAMERA = 0,
    LIMIT_MEASUREMENT = 1,
    LIMIT_EXTENDED = 2,
    LIMIT_REFERENCE = 3
  };
  bool areShutterAvailable() const;
  static Time getCorrectedMinShutterTime(FG::DriverType_t driver, LimitShutter_t kind, FG::CameraTypes_t cameraType,
                                         const Time& minimum);
  static Time getCorrectedMaxShutterTime(FG::DriverType_t driver, LimitShutter_t kind, const Time& maximum);
  Time getMinShutterTime(LimitShutter_t kind) const;
  Time getMaxShutterTime(LimitShutter_t kind) const;
  Time getDefaultShutterTime(LimitShutter_t kind) const;
  Time getTolvikCorrectedShutterTime(const Time& exposure, LimitShutter_t kind) const;
  bool getShutterTime(Time* exposure, ErrorLog* log);
  bool setShutterTime(const Time& exposure, ErrorLog* log);
  // Searches the exposure that puts the brightest pixel of the window between
  // lower and upper; the probes run at factor times the exposure. 0 when none does.
  bool computeShutterTime(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                          const BaVec2d<unsigned int>& corner2, const Time& start, double factor, unsigned int lower,
                          unsigned int upper, LimitShutter_t kind, Time* exposure, ErrorLog* log);
  bool readMaxGrayValue(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                        const BaVec2d<unsigned int>& corner2, const Time& exposure, unsigned int* gray, ErrorLog* log);

  // Live video and drawing: the server draws into shared memory the caller owns.
  bool setLutTables(unsigned int board, const unsigned int* table1, const unsigned int* table2,
                    const unsigned int* table3, const unsigned int* table4, ErrorLog* log, bool flag);
  bool setZoom(const BaVec2d<double>& source1, const BaVec2d<double>& source2, const BaVec2d<unsigned int>& offset,
               const BaVec2d<unsigned int>& size, unsigned int lineLength, unsigned int board, ErrorLog* log);
  bool setDrawSharedMemory(const ExtModule::SharedMemory& memory, unsigned int board, ErrorLog* log);
  bool deleteDrawSharedMemory(unsigned int board, ErrorLog* log);
  bool drawOnlineImage(unsigned int board, ErrorLog* log);
  bool getLiveVideo(const ExtModule::SharedMemory& memory, const BaVec2d<double>& source1,
                    const BaVec2d<double>& source2, const BaVec2d<unsigned int>& size, unsigned int board,
                    ErrorLog* log);
  bool startLiveVideo(const std::vector<Camera>& cameras, ErrorLog* log);
  bool clearLiveVideos(const std::vector<Camera>& cameras, ErrorLog* log);
  bool stopLiveVideo(ErrorLog* log);
  bool getNumImagesLiveVideo(std::vector<unsigned int>* counts, ErrorLog* log);
  bool resetNumImagesLiveVideo(ErrorLog* log);
  bool isLiveVideoRunning() const { return m_liveVideoRunning; }

  // Snap series, external trigger and sequence mode. Buffers are taken from
  // the first snap buffer upward and freed before returning.
  bool multiSnapImages(const std::vector<Camera>& cameras, bool firstFlag, const std::vector<QString>& names,
                       std::vector<Image*>* images, ErrorLog* log, bool secondFlag);
  bool setupSnapImagesExtTrigger(const std::vector<Camera>& cameras, unsigned int imagesPerCamera, bool flag,
                                 FG::TriggerMode_t mode, const std::vector<QString>& directories, ErrorLog* log);
  bool getNumActualImagesExtTrigger(std::vector<unsigned int>* counts, ErrorLog* log);
  bool fetchSnapBuffersExtTrigger(unsigned int cameras, unsigned int imagesPerCamera, unsigned int firstBuffer,
                                  unsigned int* fetched, ErrorLog* log, bool flag);
  bool fetchSnapImagesExtTrigger(unsigned int cameras, unsigned int imagesPerCamera,
                                 std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag);
  bool fetchSnapImagesExtTrigger(unsigned int* number, ErrorLog* log);
  bool setSaveOffset(unsigned int offset, ErrorLog* log);
  unsigned int getSaveOffset() const { return m_saveOffset; }
  unsigned int getNumberADChannels() const { return m_numberOfADChannels; }
  bool startSequenceMode(const std::vector<Camera>& cameras, const std::vector<Time>& shutters,
                         const std::vector<unsigned int>& repeats, ErrorLog* log);
  bool stopSequenceMode(ErrorLog* log);
  bool allocateSequenceBuffer(unsigned int images, ErrorLog* log);
  bool allocateSequenceBufferImageList(unsigned int buffer, ErrorLog* log);
  bool releaseSequenceModeImages(ErrorLog* log);
  bool getNumImagesSequenceMode(std::vector<unsigned int>* counts, bool* error, ErrorLog* log);
  bool fetchSequenceModeImages(const std::vector<QString>& directories, unsigned int* number, ErrorLog* log);
  bool fetchSequenceModeImages(unsigned int cameras, unsigned int imagesPerCamera,
                               std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag);

  // ---- Sensor objects: lighting, storage parameters, projector slide ----
  // Null until the initialisation created them for the connected sensor kind.
  LightGrabberObject* getLightObject() const;
  VexoStorageParams* getVexoStorageObject() const;
  VexoSlideObject* getVexoSlideObject() const;
  VexoMeasurementObject* getVexoMeasureObject() const;
  FGCalibrationObject* getCalibrationObject() const;
  // The grabber owns the objects from then on; earlier ones are deleted.
  void setSensorObjects(std::unique_ptr<LightGrabberObject> light, std::unique_ptr<VexoStorageParams> storage,
                        std::unique_ptr<VexoSlideObject> slide);

  // ---- Trigger box ----
  // Loads the trigger list of that file, or names the file for the analogue-input results.
  bool sendTriggerList(const QString& fileName, ErrorLog* log);
  bool getADResults(const QString& fileName, ErrorLog* log);
  bool startTriggerList(ErrorLog* log);
  bool stopTriggerList(ErrorLog* log);
  bool getTriggerListStatus(FG::TBoxStatus_t* status, int* value, ErrorLog* log);
  bool getNumberOfSamples(unsigned int* samples, ErrorLog* log);
  // The meaning of a to e is the server's; values receives the valid results.
  bool createTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e, std::vector<double>* values,
                           ErrorLog* log);
  bool setupTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e, ErrorLog* log);
  bool fetchTriggerResult(std::vector<double>* values, ErrorLog* log);
  // Sends only a change of the lock.
  bool setTriggerLock(bool lock, ErrorLog* log);
  bool getTriggerLock() const { return m_triggerLock; }
  bool skipTriggerListElement(ErrorLog* log);
  bool simulateInputTrigger(ErrorLog* log);

  // ---- Initialisation and hardware analysis ----
  // The boards, ports and devices the server sees, for the drivers of the library.
  bool analyzeHardware(bool flag, unsigned int value, const QString& text1, const QString& text2, const QString& text3,
                       const QString& text4, FG::Info* info, ErrorLog* log);
  // Initialises the cameras with one sensor driver and creates its sensor
  // objects; p1, p2, p4 and p8 to p12 go to the server unchanged.
  bool init(bool p1, unsigned int p2, bool checkSensorIdentifier, const QString& p4, const std::vector<Camera>& cameras,
            unsigned int serialPort, FG::DriverType_t driverType, const QString& p8, const QString& p9,
            const QString& p10, const QString& p11, bool p12, bool allowRetroLight, bool allowLaser,
            const CameraType& cameraType, bool setRowsAndCols, unsigned int rows, unsigned int cols,
            FG::FrameMode_t frameMode, ErrorLog* log);
  // Both close the server and delete the sensor objects; the first reports.
  bool closeServer(ErrorLog* log);
  void closeServerOnError();
  bool setSaveDirectory(const QString& directory, ErrorLog* log);
  const QString& getSaveDirectory() const { return m_saveDirectory; }
  bool getActualSaveNumber(unsigned int value, unsigned int* number, ErrorLog* log);
  // The cameras of every board: board index and each set bit of its camera coding.
  static void convertInfoToCamera(const FG::Info& info, std::vector<Camera>& cameras);

  // ---- Online sensor functions of the server ----
  // Each switch stores what the server accepted; the results also arrive as real-time events.
  bool setServerOnlineParameter(const EllipseParameter& parameter, ErrorLog* log);
  bool setServerOnlineMovementCheck(bool on, ErrorLog* log);
  bool setServerOnlineMovementParameter(double value, ErrorLog* log);
  bool setServerCalcSensorPosition(bool on, ErrorLog* log);
  // The first four cameras of the calibration, then the reference points.
  bool setServerSensorParameter(double a, double b, double c, double d, const Cal::Calibration* calibration,
                                const std::vector<BaPoint3d<double>>& refPoints, bool flag, ErrorLog* log);
  bool setServerAdjustRefShutter(bool on, ErrorLog* log);
  bool setServerShutterParameter(double a, double b, double c, double d, ErrorLog* log);
  bool getShutterTimeAdjustment(bool* first, bool* second, Time* time, FG::ShutterAdjustError_t* error, ErrorLog* log);
  bool getOnlineMovementInfo(FG::MovementInformation* info, ErrorLog* log);
  bool setServerRefPointIdentification(bool on, ErrorLog* log);
  bool setServerRefPointIdParameter(const std::vector<FG::RefPointIdParameter>& parameters, ErrorLog* log);
  bool setServerCalPositionCheck(bool on, ErrorLog* log);
  bool setServerCalReferencePoints(std::uint32_t value, const std::vector<BaPoint2d<double>>& points, ErrorLog* log);
  bool setServerCalPositionParameter(const FG::CalPositionParams& params, ErrorLog* log);
  bool getServerCalPositionInfo(FG::CalPositionInfo* info, ErrorLog* log);
  bool isOnlineMovementActive() const { return m_onlineMovement; }
  bool isCalcSensorPositionActive() const { return m_sensorPositionCalculation; }
  bool isAdjustRefShutterActive() const { return m_referenceShutterAdjustment; }
  bool isProbeIdentificationActive() const { return m_probeIdentification; }
  bool isCalPositionCheckActive() const { return m_calPositionCheck; }
  // The sensor online data the application keeps here.
  void setSensorOnlineData(const Time& time, const FG::SensorPosition& position,
                           const std::vector<BaPoint3d<double>>& points,
                           const std::vector<std::vector<BaVec2d<double>>>& imagePoints);
  // False, with the outputs untouched, before the first setSensorOnlineData.
  bool getSensorOnlineData(Time* time, FG::SensorPosition* position, std::vector<BaPoint3d<double>>* points,
                           std::vector<std::vector<BaVec2d<double>>>* imagePoints) const;

private:
  friend class GrabberTestAccess;

  // The type of a buffer for camera images of the initialised bit depth.
  std::uint32_t cameraBufferType() const;
  void checkBoard(unsigned int board) const;
  void checkBoardForDrawing(unsigned int board) const;
  bool sendLiveVideoCameras(int function, const std::vector<Camera>& cameras, const char* operation,
                            const char* sameBoardText, const char* tooManyText, ErrorLog* log);
  bool isShutterTimeSettable(const Time& exposure) const;
  bool snapMaxGrayValue(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                        const BaVec2d<unsigned int>& corner2, const Time& exposure, unsigned int* gray, ErrorLog* log);
  bool allocateCameraBuffers(unsigned int count, ErrorLog* log);
  void freeBuffers(unsigned int first, unsigned int count, ErrorLog* log);
  bool fetchIntoImages(int function, unsigned int cameras, unsigned int imagesPerCamera,
                       std::vector<std::vector<Image*>>* images, ErrorLog* log, bool flag);
  bool extendedInfo(int function, const std::uint32_t (&words)[4], std::uint32_t (*reply)[4], Time* time,
                    ErrorLog* log);
  void shutDownServer();

  std::unique_ptr<FG::OnlineTrackerCommands> m_onlineTrackerCommands;
  std::unique_ptr<FG::SoftwareTriggerCommands> m_softwareTriggerCommands;
  std::unique_ptr<FG::SensorControllerCommands> m_sensorControllerCommands;
  std::unique_ptr<FGClient::Client> m_client;
  std::shared_ptr<FG::SensorObjects> m_sensorObjects;

  bool m_initialized = false;
  bool m_liveVideoRunning = false;
  unsigned int m_minSnapImageBuffer = 0;
  std::vector<Camera> m_cameras;
  std::map<unsigned int, bool> m_drawSharedMemorySet;
  std::map<unsigned int, bool> m_zoomSet;
  bool m_lutTablesSet = false;

  std::uint32_t m_imageWidth = 0;
  std::uint32_t m_imageHeight = 0;
  std::uint32_t m_bitsPerPixel = 0;
  FG::FrameMode_t m_frameMode = FG::FULL_FRAME;
  bool m_shutterAvailable = false;
  Time m_minShutterTime;
  Time m_maxShutterTime;
  Time m_extendedMaxShutterTime;
  Time m_defaultShutterTime;

  bool m_fpHardware = false;
  bool m_externalTrigger = false;
  bool m_automaticSnapByCounter = false;
  bool m_ringBuffer = false;
  bool m_fastSnap = false;
  bool m_sequenceMode = false;

  CameraType m_initCamType;
  CameraType m_actualCamType;
  std::uint32_t m_serialPort = 4;
  FG::DriverType_t m_driverType = FG::DEV_NONE;

  bool m_onlineMovement = false;
  bool m_sensorPositionCalculation = false;
  bool m_referenceShutterAdjustment = false;
  bool m_probeIdentification = false;
  bool m_calPositionCheck = false;
  std::uint32_t m_numberOfADChannels = 0;
  QString m_saveDirectory;
  bool m_triggerLock = false;
  std::uint32_t m_saveOffset = 0;

  std::vector<QString> m_cameraIdentifiers;
  bool m_cameraIdentifiersValid = false;
  bool m_loadOrSaveServer = false;
  bool m_sensorOnlineDataValid = false;
  Time m_sensorOnlineTime;
  FG::SensorPosition m_sensorOnlinePosition;
  std::vector<BaPoint3d<double>> m_sensorOnlinePoints;
  std::vector<std::vector<BaVec2d<double>>> m_sensorOnlineImagePoints;

  // Steps of the initialisation.
  void storeInitResult(const FG::InitResult& init, bool setRowsAndCols);
  bool createSensorObjects(FG::DriverType_t driverType, ErrorLog* log);
  bool finishInit(const FG::InitResult& init, unsigned int serialPort, FG::DriverType_t driverType, ErrorLog* log);
  void deleteSensorObjects();
};

KYBFGRABBER_EXPORT bool operator==(const Grabber::Camera& a, const Grabber::Camera& b);
// "board camera", no line end.
KYBFGRABBER_EXPORT std::ostream& operator<<(std::ostream& stream, const Grabber::Camera& camera);
KYBFGRABBER_EXPORT std::istream& operator>>(std::istream& stream, Grabber::Camera& camera);

} // namespace Kyb
