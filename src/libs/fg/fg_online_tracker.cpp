#include "fg_online_tracker.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "abm_facet.h"
#include "abm_parameter.h"
#include "ellipse_parameter.h"
#include "fg_bytes.h"
#include "fg_module_command.h"
#include "fg_online_sensor.h"
#include "image.h"
#include "kyb_error.h"
#include "kyb_translator.h"
#include "math_transformation.h"

#include <QHostAddress>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>

namespace Kyb::FG
{
namespace
{
struct TrackerCode
{
  std::int32_t code;
  const char* message;
};

// In the order of the code list, which names 0x10009 before 0x10008.
constexpr TrackerCode trackerCodes[] = {
    {0x10000, QT_TRANSLATE_NOOP("FG_Tracker_err", "snap failed.")},
    {0x10001, QT_TRANSLATE_NOOP("FG_Tracker_err", "tracking mode is active already.")},
    {0x10002, QT_TRANSLATE_NOOP("FG_Tracker_err", "tracking mode is not active.")},
    {0x10003, QT_TRANSLATE_NOOP("FG_Tracker_err", "found duplicate marker id.")},
    {0x10004, QT_TRANSLATE_NOOP("FG_Tracker_err", "marker cannot be tracked.")},
    {0x10005, QT_TRANSLATE_NOOP("FG_Tracker_err", "cannot find marker with the given id.")},
    {0x10006, QT_TRANSLATE_NOOP("FG_Tracker_err", "enable trigger listening mode.")},
    {0x10007, QT_TRANSLATE_NOOP("FG_Tracker_err", "disable trigger listening mode.")},
    {0x10009, QT_TRANSLATE_NOOP("FG_Tracker_err", "client result notification failed.")},
    {0x10008, QT_TRANSLATE_NOOP("FG_Tracker_err", "hardware trigger is not available.")},
    {0x1000A, QT_TRANSLATE_NOOP("FG_Tracker_err", "error saving stage files.")},
    {0x1000B, QT_TRANSLATE_NOOP("FG_Tracker_err", "error sending data to protocol application.")},
    {0x1000C, QT_TRANSLATE_NOOP("FG_Tracker_err", "illegal value in command parameters.")},
    {0x1000D, QT_TRANSLATE_NOOP("FG_Tracker_err", "cannot start without reference images.")}};

constexpr std::size_t statusSize = 120;
constexpr std::size_t markerSize = 168;
constexpr std::size_t protocolSize = 2068;
constexpr std::size_t protocolDirectorySize = 2048;
constexpr std::size_t worldSize = 1128;
constexpr std::size_t abmParameterSize = 48;

// The memory form of the matching parameters.
char* putAbmParameter(char* at, const ABM::Parameter& parameter)
{
  int mask1 = 0;
  int mask2 = 0;
  parameter.getMaskLimits(mask1, mask2);
  at = putValue(at, parameter.getAccuracy());
  at = putValue(at, parameter.getResidual());
  at = putValue(at, static_cast<std::uint32_t>(parameter.getMaxIter()));
  at = putValue(at, static_cast<std::uint32_t>(parameter.getEarlyBreakIter()));
  at = putValue(at, parameter.getBreakAccuracy());
  at = putValue(at, static_cast<std::int32_t>(mask1));
  at = putValue(at, static_cast<std::int32_t>(mask2));
  at = putValue(at, static_cast<std::int32_t>(parameter.getInterpolationMethod()));
  return putValue(at, static_cast<std::int32_t>(parameter.getObservations()));
}

void takeAbmParameter(const char* at, ABM::Parameter* parameter)
{
  double accuracy;
  double residual;
  std::uint32_t maxIter;
  std::uint32_t earlyBreak;
  double breakAccuracy;
  std::int32_t mask1;
  std::int32_t mask2;
  std::int32_t interpolation;
  std::int32_t observations;
  at = takeValue(takeValue(takeValue(takeValue(takeValue(at, &accuracy), &residual), &maxIter), &earlyBreak),
                 &breakAccuracy);
  takeValue(takeValue(takeValue(takeValue(at, &mask1), &mask2), &interpolation), &observations);
  parameter->setAccuracy(accuracy);
  parameter->setResidual(residual);
  parameter->setMaxIter(maxIter);
  parameter->setEarlyBreakIter(earlyBreak);
  parameter->setBreakAccuracy(breakAccuracy);
  parameter->setMaskLimits(mask1, mask2);
  parameter->setInterpolationMethod(static_cast<ABM::Interpolation_t>(interpolation));
  parameter->setObservations(observations);
}

constexpr std::size_t startSize = 52;
constexpr unsigned int triggerPolls = 5;

// The tracker follows one or two cameras.
bool checkCameraCount(std::size_t cameras, ErrorLog* log)
{
  if (cameras == 1 || cameras == 2)
    return true;
  *log << translate("FG_err", "online tracker is required to operate with one or two cameras.") << END_LOG;
  return false;
}

// The buffer type of a bit depth: 0 up to 8 bits, 1 up to 16, 2 up to 32.
bool imageTypeOf(std::uint32_t bitsPerPixel, std::uint32_t* type, ErrorLog* log)
{
  if (bitsPerPixel > 32)
  {
    *log << translate("FG_err", "unsupported image bit depth of %1 bits.").arg(bitsPerPixel) << END_LOG;
    return false;
  }
  *type = bitsPerPixel <= 8 ? 0 : bitsPerPixel <= 16 ? 1 : 2;
  return true;
}

// Releases the snap buffers, the last first, and owns nothing on a failure.
class ReferenceBuffers
{
public:
  ReferenceBuffers(Grabber& grabber, std::uint32_t first, std::vector<Image*>* images, ErrorLog* log)
      : m_grabber(grabber),
        m_first(first),
        m_images(images),
        m_log(log)
  {}
  ReferenceBuffers(const ReferenceBuffers&) = delete;
  ReferenceBuffers& operator=(const ReferenceBuffers&) = delete;
  ~ReferenceBuffers()
  {
    if (m_armed)
      fail();
  }

  bool allocate(std::uint32_t count, std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel,
                std::uint32_t type)
  {
    for (; m_allocated < count; ++m_allocated)
      if (!m_grabber.allocateBuffer(m_first + m_allocated, width, height, bitsPerPixel, type, m_log))
        return false;
    return true;
  }
  bool release()
  {
    bool released = true;
    for (std::uint32_t i = m_allocated; i > 0; --i)
      released = m_grabber.freeBuffer(m_first + i - 1, m_log) && released;
    return released;
  }
  void disarm() { m_armed = false; }

private:
  void fail()
  {
    release();
    for (Image* image : *m_images)
      delete image;
    m_images->clear();
  }

  Grabber& m_grabber;
  std::uint32_t m_first;
  std::vector<Image*>* m_images;
  ErrorLog* m_log;
  std::uint32_t m_allocated = 0;
  bool m_armed = true;
};

// Snaps one image per camera on a trigger signal into the buffers from first on.
bool snapTriggered(Grabber& grabber, const std::vector<Grabber::Camera>& cameras, std::uint32_t first, ErrorLog* log)
{
  if (!grabber.setupSnapImagesExtTrigger(cameras, 1, false, TriggerMode_t(0), {}, log))
    return false;
  std::vector<double> values;
  bool snapped = grabber.createTriggerSignal(0, 0, false, true, 0, &values, log);
  unsigned int arrived = 0;
  for (unsigned int poll = 0; snapped && arrived < 1 && poll < triggerPolls; ++poll)
  {
    std::vector<unsigned int> counts;
    snapped = grabber.getNumActualImagesExtTrigger(&counts, log);
    arrived = counts.empty() ? 0 : *std::min_element(counts.begin(), counts.end());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  snapped = snapped && arrived >= 1;
  unsigned int fetched = 0;
  const bool fetchedAll =
      grabber.fetchSnapBuffersExtTrigger(static_cast<unsigned int>(cameras.size()), 1, first, &fetched, log, true);
  return snapped && fetchedAll;
}

char* putPoint(char* at, const BaVec2d<double>& point)
{
  return putValue(putValue(at, point.x), point.y);
}

// A facet half of a marker record: the four corners, then the centre factor.
void putFacet(char* at, const ABM::Facet& facet)
{
  for (unsigned int corner = 0; corner < 4; ++corner)
    at = putPoint(at, facet[corner]);
  putPoint(at, facet.getCenterFactor());
}

std::array<char, markerSize> markerRecord(std::int32_t id, std::uint8_t kind)
{
  std::array<char, markerSize> record{};
  putValue(putValue(record.data(), id), kind);
  return record;
}
} // namespace

bool OnlineTrackerCommands::send(std::int32_t function, std::span<const char> request, std::span<char> reply,
                                 ErrorLog* log) const
{
  return sendModuleCommand(m_grabber, function, request, reply, log, FG::Function::TRACKER_RANGE,
                           [this](std::int32_t code, ErrorLog* to) { translateTrackerResultCode(code, to); });
}

bool OnlineTrackerCommands::start(TriggerMode_t mode, std::uint32_t value, ErrorLog* log) const
{
  const std::vector<Grabber::Camera> cameras = m_grabber->getInitializedCameras();
  if (!checkCameraCount(cameras.size(), log))
    return false;
  const std::uint32_t bitsPerPixel = m_grabber->getBitPerPixel();
  std::uint32_t type = 0;
  if (!imageTypeOf(bitsPerPixel, &type, log))
    return false;
  std::array<char, startSize> record{};
  char* at =
      putValue(putValue(putValue(record.data(), std::uint32_t{m_grabber->getMinSnapImageBuffer()}), std::uint32_t{2}),
               static_cast<std::uint32_t>(cameras.size()));
  for (const Grabber::Camera& camera : cameras)
    at = putValue(putValue(at, camera.board), camera.camera);
  at = putValue(putValue(record.data() + 28, m_grabber->getImageWidth()), m_grabber->getImageHeight());
  putValue(at, static_cast<std::uint8_t>(bitsPerPixel));
  putValue(putValue(putValue(record.data() + 40, type), static_cast<std::uint32_t>(static_cast<std::uint8_t>(mode))),
           value);
  return send(FG::Function::TRACKER_START, record, {}, log);
}

bool OnlineTrackerCommands::snapReferenceImages(TriggerMode_t mode, std::vector<Image*>* images, ErrorLog* log) const
{
  Grabber& grabber = *m_grabber;
  const std::vector<Grabber::Camera> cameras = grabber.getInitializedCameras();
  if (!checkCameraCount(cameras.size(), log))
    return false;
  Time shutter;
  if (!grabber.getShutterTime(&shutter, log) || !grabber.setShutterTime(shutter, log))
    return false;
  const auto count = static_cast<std::uint32_t>(cameras.size());
  images->assign(count, nullptr);
  const std::uint32_t bitsPerPixel = grabber.getBitPerPixel();
  std::uint32_t type = 0;
  if (!imageTypeOf(bitsPerPixel, &type, log))
    return false;
  const std::uint32_t first = grabber.getMinSnapImageBuffer();
  ReferenceBuffers buffers(grabber, first, images, log);
  if (!buffers.allocate(count, grabber.getImageWidth(), grabber.getImageHeight(), bitsPerPixel, type))
    return false;
  if (mode == TriggerMode_t(0) && !snapTriggered(grabber, cameras, first, log))
    return false;
  if (mode == TriggerMode_t(1) && !grabber.multiSnapBuffers(first, cameras, false, log, false))
    return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!((*images)[i] = grabber.getImage(first + i, QString(), log)))
      return false;
  char request[8];
  putValue(putValue(request, first), count);
  if (!send(FG::Function::TRACKER_REFERENCE_BUFFERS, request, {}, log) || !buffers.release())
    return false;
  buffers.disarm();
  return true;
}

bool OnlineTrackerCommands::stop(ErrorLog* log) const
{
  return send(FG::Function::TRACKER_STOP, {}, {}, log);
}

bool OnlineTrackerCommands::getStatus(bool* first, std::uint32_t* second, bool* third, bool* fourth,
                                      ErrorLog* log) const
{
  std::array<char, statusSize> reply{};
  if (!send(FG::Function::TRACKER_STATUS, {}, reply, log))
    return false;
  std::uint32_t value;
  takeValue(reply.data() + 4, &value);
  *first = reply[0] != 0;
  *second = value;
  *third = reply[9] != 0;
  *fourth = reply[8] != 0;
  return true;
}

bool OnlineTrackerCommands::getParameter(EllipseParameter* ellipse, ABM::Parameter* facet, std::uint32_t* first,
                                         std::uint32_t* second, ErrorLog* log) const
{
  std::array<char, statusSize> reply{};
  if (!send(FG::Function::TRACKER_STATUS, {}, reply, log))
    return false;
  EllipseParameter::Bytes ellipseBytes;
  std::memcpy(ellipseBytes.data(), reply.data() + 16, ellipseBytes.size());
  ellipse->fromBytes(ellipseBytes);
  takeAbmParameter(reply.data() + 16 + EllipseParameter::WIRE_SIZE, facet);
  takeValue(takeValue(reply.data() + 112, first), second);
  return true;
}

bool OnlineTrackerCommands::addEllipse(std::int32_t id, const BaVec2d<double>& first, const BaVec2d<double>& second,
                                       ErrorLog* log) const
{
  std::array<char, markerSize> record = markerRecord(id, 0);
  putPoint(record.data() + 8, first);
  putPoint(record.data() + 88, second);
  return send(FG::Function::TRACKER_ADD_MARKER, record, {}, log);
}

bool OnlineTrackerCommands::addFacet(std::int32_t id, const ABM::Facet& first, const ABM::Facet& second,
                                     ErrorLog* log) const
{
  std::array<char, markerSize> record = markerRecord(id, 1);
  putFacet(record.data() + 8, first);
  putFacet(record.data() + 88, second);
  return send(FG::Function::TRACKER_ADD_MARKER, record, {}, log);
}

bool OnlineTrackerCommands::deleteMarkers(ErrorLog* log) const
{
  return send(FG::Function::TRACKER_DELETE_MARKERS, {}, {}, log);
}

bool OnlineTrackerCommands::setParamEllipse(const EllipseParameter& parameter, ErrorLog* log) const
{
  const EllipseParameter::Bytes bytes = parameter.toBytes();
  return send(FG::Function::TRACKER_PARAM_ELLIPSE, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {},
              log);
}

bool OnlineTrackerCommands::setParamFacet(const ABM::Parameter& parameter, std::uint32_t first, std::uint32_t second,
                                          ErrorLog* log) const
{
  std::array<char, abmParameterSize + 8> record{};
  putValue(putValue(putAbmParameter(record.data(), parameter), first), second);
  return send(FG::Function::TRACKER_PARAM_FACET, record, {}, log);
}

bool OnlineTrackerCommands::setParamProtocol(ImageSaveMode_t mode, std::uint32_t value, const QString& saveDirectory,
                                             bool flag, const QHostAddress& address, std::uint16_t port,
                                             ErrorLog* log) const
{
  const QByteArray directory = saveDirectory.toLocal8Bit();
  if (directory.size() >= qsizetype(protocolDirectorySize - 1))
  {
    *log << translate("FG_err", "save directory is too long for transmission.") << END_LOG;
    return false;
  }
  std::array<char, protocolSize> record{};
  putValue(putValue(record.data(), static_cast<std::uint8_t>(mode)) + 3, value);
  std::memcpy(record.data() + 8, directory.constData(), static_cast<std::size_t>(directory.size()));
  putValue(record.data() + 2056, flag);
  putValue(record.data() + 2060, static_cast<std::uint32_t>(address.toIPv4Address()));
  putValue(record.data() + 2064, port);
  return send(FG::Function::TRACKER_PARAM_PROTOCOL, record, {}, log);
}

bool OnlineTrackerCommands::setParamWorld(const Cal::Sensor& sensor, const Transformation& transformation, double value,
                                          TrackType_t type, ErrorLog* log) const
{
  std::array<char, worldSize> record{};
  const std::array<char, SENSOR_RECORD_SIZE> sensorBytes = sensorRecord(sensor);
  std::memcpy(record.data(), sensorBytes.data(), sensorBytes.size());
  // The transformation in memory order: its values row after row.
  char* at = record.data() + SENSOR_RECORD_SIZE;
  for (unsigned int k = 0; k < 16; ++k)
    at = putValue(at, transformation.getMatrix(k % 4, k / 4));
  putValue(putValue(at, value), static_cast<std::int32_t>(type));
  return send(FG::Function::TRACKER_PARAM_WORLD, record, {}, log);
}

bool OnlineTrackerCommands::getCurrentMarkers(std::vector<NetTrackRetMarker>* markers, ErrorLog* log) const
{
  markers->clear();
  char countReply[4]{};
  if (!send(FG::Function::TRACKER_MARKER_COUNT, {}, countReply, log))
    return false;
  std::uint32_t count;
  takeValue(countReply, &count);
  for (std::uint32_t index = 0; index < count; ++index)
  {
    char request[4];
    putValue(request, index);
    NetTrackRetMarker marker;
    if (!send(FG::Function::TRACKER_MARKER, request, marker.bytes, log))
      return false;
    markers->push_back(marker);
  }
  return true;
}

void OnlineTrackerCommands::translateTrackerResultCode(std::int32_t code, ErrorLog* log) const
{
  const auto found = std::find_if(std::begin(trackerCodes), std::end(trackerCodes),
                                  [code](const TrackerCode& entry) { return entry.code == code; });
  if (found == std::end(trackerCodes))
    *log << translate("FG_Tracker_err", "internal tracker error code: %1").arg(code);
  else
    *log << translate("FG_Tracker_err", found->message);
  *log << END_LOG;
}

QString OnlineTrackerCommands::getAllResultCodes()
{
  QString list;
  for (const TrackerCode& entry : trackerCodes)
    list += QString::number(entry.code) + QLatin1String(": ") + QLatin1String(entry.message) + QLatin1String("\n\n");
  return list;
}

} // namespace Kyb::FG
