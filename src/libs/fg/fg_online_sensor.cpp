#include "fg_online_sensor.h"
#include "fg_server_functions.h"

#include "KybCALImage.h"
#include "KybCalibration.h"
#include "KybGrabber.h"
#include "ellipse_parameter.h"
#include "fg_bytes.h"
#include "fg_ref_point_id.h"
#include "kyb_error.h"

#include <algorithm>
#include <limits>

namespace Kyb::FG
{
namespace
{
constexpr std::uint32_t maxSensorCameras = 4;
// Offsets of the per-camera arrays of the sensor parameter record.
constexpr std::size_t cameraCountAt = 32;
constexpr std::size_t orientationAt = 40;
constexpr std::size_t accuracyAt = 360;
constexpr std::size_t r0At = 424;
constexpr std::size_t hpxAt = 456;
constexpr std::size_t hpyAt = 472;
constexpr std::size_t anglesAt = 488;
constexpr std::size_t prjCenterAt = 584;
constexpr std::size_t flagAt = 680;

char* putOrientation(char* at, const Cal::InternalOrientation& io)
{
  for (double value : {io.c, io.x0, io.y0, io.a1, io.a2, io.a3, io.b1, io.b2, io.e1, io.e2})
    at = putValue(at, value);
  return at;
}

char* putVec3d(char* at, const BaVec3d<double>& v)
{
  return putValue(putValue(putValue(at, v.x), v.y), v.z);
}

std::uint32_t checkedCount(std::size_t count)
{
  if (count > std::numeric_limits<std::int32_t>::max() / 28)
    KYB_PROG_ERROR("Too many reference points!");
  return static_cast<std::uint32_t>(count);
}

// Coordinates of all points first, then their indices.
template <typename Point, typename PutCoordinates>
char* putPoints(char* at, const std::vector<Point>& points, PutCoordinates putCoordinates)
{
  for (const Point& point : points)
    at = putCoordinates(at, point);
  for (const Point& point : points)
    at = putValue(at, static_cast<std::int32_t>(point.getIndex()));
  return at;
}
// One camera of the sensor record: the camera's memory form, then projection centre and angles.
void putSensorCamera(char* at, const Cal::Camera& camera, const BaVec3d<double>& projectionCenter,
                     const BaVec3d<double>& angles)
{
  putValue(at + 56, camera.getLense());
  putValue(at + 64, camera.getPixelSize());
  putValue(at + 72, static_cast<std::uint32_t>(camera.getModel().to_ulong()));
  putValue(at + 76, static_cast<std::uint32_t>(camera.getImageWidth()));
  putValue(at + 80, static_cast<std::uint32_t>(camera.getImageHeight()));
  putValue(at + 84, static_cast<std::int32_t>(camera.getHPXOffset()));
  putValue(at + 88, static_cast<std::int32_t>(camera.getHPYOffset()));
  putValue(at + 92, static_cast<std::int32_t>(camera.getBinarisationOffset()));
  putValue(putValue(at + 128, camera.getStdAccuracy().x), camera.getStdAccuracy().y);
  putValue(at + 144, camera.getR0());
  putOrientation(at + 152, camera.getOrientation());
  putOrientation(at + 232, camera.getOrientationError());
  putOrientation(at + 312, camera.getOrientationDefault());
  putValue(at + 392, static_cast<std::uint32_t>(camera.getCompressionMode()));
  putValue(at + 396, camera.isBlocked());
  putVec3d(at + 440, projectionCenter);
  putVec3d(at + 464, angles);
}
} // namespace

std::array<char, SENSOR_RECORD_SIZE> sensorRecord(const Cal::Sensor& sensor)
{
  std::array<char, SENSOR_RECORD_SIZE> record{};
  putValue(record.data(), sensor.isValid());
  putValue(record.data() + 4, static_cast<std::uint32_t>(sensor.getDimensions()));
  putSensorCamera(record.data() + 8, sensor.getLeftCamera(), sensor.getLeftProjectionCenter(), sensor.getLeftAngles());
  putSensorCamera(record.data() + 496, sensor.getRightCamera(), sensor.getRightProjectionCenter(),
                  sensor.getRightAngles());
  return record;
}

std::array<char, SENSOR_PARAMETER_RECORD_SIZE> sensorParameterRecord(double a, double b, double c, double d,
                                                                     const Cal::Calibration& calibration, bool flag)
{
  std::array<char, SENSOR_PARAMETER_RECORD_SIZE> record{};
  putValue(putValue(putValue(putValue(record.data(), c), a), b), d);
  const std::uint32_t cameras = std::min(calibration.numberOfCameras(), maxSensorCameras);
  putValue(record.data() + cameraCountAt, cameras);
  auto camera = calibration.getCameraBegin();
  for (std::uint32_t slot = 0; slot < cameras; ++slot, ++camera)
  {
    const Cal::Camera& cam = **camera;
    putOrientation(record.data() + orientationAt + 80 * slot, cam.getOrientation());
    putValue(putValue(record.data() + accuracyAt + 16 * slot, cam.getStdAccuracy().x), cam.getStdAccuracy().y);
    putValue(record.data() + r0At + 8 * slot, cam.getR0());
    putValue(record.data() + hpxAt + 4 * slot, static_cast<std::int32_t>(cam.getHPXOffset()));
    putValue(record.data() + hpyAt + 4 * slot, static_cast<std::int32_t>(cam.getHPYOffset()));
    // A camera without images leaves its exterior orientation zero.
    if (cam.getImageBegin() != cam.getImageEnd())
    {
      const Cal::Image& image = **cam.getImageBegin();
      putVec3d(record.data() + anglesAt + 24 * slot, image.getAngles());
      putVec3d(record.data() + prjCenterAt + 24 * slot, image.getPrjCenter());
    }
  }
  putValue(record.data() + flagAt, flag);
  return record;
}

std::vector<char> refPointBlock(const std::vector<BaPoint3d<double>>& points)
{
  const std::uint32_t count = checkedCount(points.size());
  std::vector<char> block(4 + 28 * std::size_t{count});
  putPoints(putValue(block.data(), static_cast<std::int32_t>(count)), points,
            [](char* at, const BaPoint3d<double>& p) { return putValue(putValue(putValue(at, p.x), p.y), p.z); });
  return block;
}

std::vector<char> calRefPointBlock(std::uint32_t value, const std::vector<BaPoint2d<double>>& points)
{
  const std::uint32_t count = checkedCount(points.size());
  std::vector<char> block(8 + 20 * std::size_t{count});
  putPoints(putValue(putValue(block.data(), value), count), points,
            [](char* at, const BaPoint2d<double>& p) { return putValue(putValue(at, p.x), p.y); });
  return block;
}

std::vector<char> refPointIdParameterBlock(const std::vector<RefPointIdParameter>& parameters)
{
  std::size_t size = 4;
  for (const RefPointIdParameter& parameter : parameters)
    size += parameter.getNetworkSize();
  std::vector<char> block(size);
  char* at = putValue(block.data(), checkedCount(parameters.size()));
  for (const RefPointIdParameter& parameter : parameters)
    at = parameter.serialize(at);
  return block;
}

std::array<char, SHUTTER_PARAMETER_RECORD_SIZE> shutterParameterRecord(double a, double b, double c, double d)
{
  std::array<char, SHUTTER_PARAMETER_RECORD_SIZE> record{};
  putValue(putValue(putValue(putValue(record.data(), a), b), c), d);
  return record;
}

} // namespace Kyb::FG

namespace Kyb
{
namespace
{
// Switches one online function; active follows what the server accepted.
bool switchOnlineFunction(Grabber& grabber, std::int32_t function, bool on, bool* active, ErrorLog* log)
{
  const char request[1]{static_cast<char>(on)};
  if (!grabber.callServer(function, request, {}, log))
    return false;
  *active = on;
  return true;
}
} // namespace

bool Grabber::setServerOnlineParameter(const EllipseParameter& parameter, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerOnlineParameter", "fg_online_sensor");
  const EllipseParameter::Bytes bytes = parameter.toBytes();
  return callServer(FG::Function::ONLINE_PARAMETER, {reinterpret_cast<const char*>(bytes.data()), bytes.size()}, {},
                    log);
}

bool Grabber::setServerOnlineMovementCheck(bool on, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerOnlineMovementCheck", "fg_online_sensor");
  return switchOnlineFunction(*this, FG::Function::MOVEMENT_CHECK, on, &m_onlineMovement, log);
}

bool Grabber::setServerOnlineMovementParameter(double value, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerOnlineMovementParameter", "fg_online_sensor");
  char request[8];
  FG::putValue(request, value);
  return callServer(FG::Function::MOVEMENT_PARAMETER, request, {}, log);
}

bool Grabber::setServerCalcSensorPosition(bool on, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerCalcSensorPosition", "fg_online_sensor");
  return switchOnlineFunction(*this, FG::Function::SENSOR_POSITION, on, &m_sensorPositionCalculation, log);
}

bool Grabber::setServerSensorParameter(double a, double b, double c, double d, const Cal::Calibration* calibration,
                                       const std::vector<BaPoint3d<double>>& refPoints, bool flag, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerSensorParameter", "fg_online_sensor");
  if (!callServer(FG::Function::SENSOR_PARAMETER, FG::sensorParameterRecord(a, b, c, d, *calibration, flag), {}, log))
    return false;
  return callServer(FG::Function::REF_POINTS, FG::refPointBlock(refPoints), {}, log);
}

bool Grabber::setServerAdjustRefShutter(bool on, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerAdjustRefShutter", "fg_online_sensor");
  return switchOnlineFunction(*this, FG::Function::ADJUST_REF_SHUTTER, on, &m_referenceShutterAdjustment, log);
}

bool Grabber::setServerShutterParameter(double a, double b, double c, double d, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerShutterParameter", "fg_online_sensor");
  return callServer(FG::Function::SHUTTER_PARAMETER, FG::shutterParameterRecord(a, b, c, d), {}, log);
}

bool Grabber::getShutterTimeAdjustment(bool* first, bool* second, Time* time, FG::ShutterAdjustError_t* error,
                                       ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getShutterTimeAdjustment", "fg_online_sensor");
  char reply[24]{};
  if (!callServer(FG::Function::SHUTTER_ADJUSTMENT, {}, reply, log))
    return false;
  double seconds;
  std::int32_t code;
  FG::takeValue(reply + 8, &seconds);
  FG::takeValue(reply + 16, &code);
  *first = reply[0] != 0;
  *second = reply[1] != 0;
  *time = Time(seconds);
  *error = static_cast<FG::ShutterAdjustError_t>(code);
  return true;
}

bool Grabber::getOnlineMovementInfo(FG::MovementInformation* info, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getOnlineMovementInfo", "fg_online_sensor");
  return callServer(FG::Function::MOVEMENT_INFO, {}, info->bytes, log);
}

bool Grabber::setServerRefPointIdentification(bool on, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerRefPointIdentification", "fg_online_sensor");
  return switchOnlineFunction(*this, FG::Function::REF_POINT_IDENTIFICATION, on, &m_probeIdentification, log);
}

bool Grabber::setServerRefPointIdParameter(const std::vector<FG::RefPointIdParameter>& parameters, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerRefPointIdParameter", "fg_online_sensor");
  return callServer(FG::Function::REF_POINT_ID_PARAMETER, FG::refPointIdParameterBlock(parameters), {}, log);
}

bool Grabber::setServerCalPositionCheck(bool on, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerCalPositionCheck", "fg_online_sensor");
  return switchOnlineFunction(*this, FG::Function::CAL_POSITION_CHECK, on, &m_calPositionCheck, log);
}

bool Grabber::setServerCalReferencePoints(std::uint32_t value, const std::vector<BaPoint2d<double>>& points,
                                          ErrorLog* log)
{
  return callServer(FG::Function::CAL_REFERENCE_POINTS, FG::calRefPointBlock(value, points), {}, log);
}

bool Grabber::setServerCalPositionParameter(const FG::CalPositionParams& params, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setServerCalPositionParameter", "fg_online_sensor");
  char request[FG::CalPositionParams::SIZE]{};
  params.toBytes(request);
  return callServer(FG::Function::CAL_POSITION_PARAMETER, request, {}, log);
}

bool Grabber::getServerCalPositionInfo(FG::CalPositionInfo* info, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getServerCalPositionInfo", "fg_online_sensor");
  char reply[FG::CalPositionInfo::SIZE]{};
  if (!callServer(FG::Function::CAL_POSITION_INFO, {}, reply, log))
    return false;
  info->fromBytes(reply);
  return true;
}

void Grabber::setSensorOnlineData(const Time& time, const FG::SensorPosition& position,
                                  const std::vector<BaPoint3d<double>>& points,
                                  const std::vector<std::vector<BaVec2d<double>>>& imagePoints)
{
  m_sensorOnlineDataValid = true;
  m_sensorOnlineTime = time;
  m_sensorOnlinePosition = position;
  m_sensorOnlinePoints = points;
  m_sensorOnlineImagePoints = imagePoints;
}

bool Grabber::getSensorOnlineData(Time* time, FG::SensorPosition* position, std::vector<BaPoint3d<double>>* points,
                                  std::vector<std::vector<BaVec2d<double>>>* imagePoints) const
{
  if (!m_sensorOnlineDataValid)
    return false;
  *time = m_sensorOnlineTime;
  *position = m_sensorOnlinePosition;
  *points = m_sensorOnlinePoints;
  *imagePoints = m_sensorOnlineImagePoints;
  return true;
}

} // namespace Kyb
