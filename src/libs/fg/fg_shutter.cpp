#include "KybGrabber.h"
#include "fg_server_functions.h"

#include "fg_light.h"
#include "fg_record.h"

#include "kyb_error.h"

#include <cmath>
#include <iostream>

namespace Kyb
{
namespace
{
constexpr int MAX_PROBES = 50;
constexpr std::uint32_t FWX401D_CAMERA_TYPE = 11;
const Time ONE_MILLISECOND(0, 1000);
const Time TEN_MILLISECONDS(0, 10000);
const Time ONE_SECOND(1, 0);

bool isCorrectedKind(Grabber::LimitShutter_t kind)
{
  return kind == Grabber::LIMIT_MEASUREMENT || kind == Grabber::LIMIT_REFERENCE;
}

bool isCorrectedDriver(FG::DriverType_t driver)
{
  return driver >= FG::DEV_BRENN_GRAYCODE && driver <= FG::DEV_BRENN_HETERODYNE_SO4M;
}

bool isHighResolutionDriver(FG::DriverType_t driver)
{
  return driver == FG::DEV_TOLVIK_HETERODYNE_HR || driver == FG::DEV_BRENN_HETERODYNE_SO4M;
}

// The nearest whole microsecond: a probe must not lose one to truncation.
Time roundedTime(double seconds)
{
  const long long microseconds = std::llround(seconds * 1e6);
  return Time(std::uint32_t(microseconds / 1000000), std::uint32_t(microseconds % 1000000));
}

void requireShutter(const Grabber& grabber, bool available, const char* function)
{
  FG::requireInitialized(grabber, function, "fg_shutter");
  if (!available)
    throw ProgError(function, "fg_shutter", __LINE__, "No shutter available");
}
} // namespace

bool Grabber::areShutterAvailable() const
{
  FG::requireInitialized(*this, "Kyb::Grabber::areShutterAvailable", "fg_shutter");
  return m_shutterAvailable;
}

Time Grabber::getCorrectedMinShutterTime(FG::DriverType_t driver, LimitShutter_t kind, FG::CameraTypes_t cameraType,
                                         const Time& minimum)
{
  if (!isCorrectedKind(kind) || !isCorrectedDriver(driver))
    return minimum;
  const bool slowCamera =
      isHighResolutionDriver(driver) && kind == LIMIT_MEASUREMENT && std::uint32_t(cameraType) == FWX401D_CAMERA_TYPE;
  const Time lowest = slowCamera ? TEN_MILLISECONDS : ONE_MILLISECOND;
  return minimum < lowest ? lowest : minimum;
}

Time Grabber::getCorrectedMaxShutterTime(FG::DriverType_t driver, LimitShutter_t kind, const Time& maximum)
{
  if (!isCorrectedKind(kind) || !isCorrectedDriver(driver))
    return maximum;
  return maximum < ONE_SECOND ? maximum : ONE_SECOND;
}

Time Grabber::getMinShutterTime(LimitShutter_t kind) const
{
  requireShutter(*this, m_shutterAvailable, "Kyb::Grabber::getMinShutterTime");
  return getCorrectedMinShutterTime(m_driverType, kind, m_actualCamType.getFGrabberCameraType(), m_minShutterTime);
}

Time Grabber::getMaxShutterTime(LimitShutter_t kind) const
{
  requireShutter(*this, m_shutterAvailable, "Kyb::Grabber::getMaxShutterTime");
  return getCorrectedMaxShutterTime(m_driverType, kind,
                                    kind == LIMIT_EXTENDED ? m_extendedMaxShutterTime : m_maxShutterTime);
}

Time Grabber::getDefaultShutterTime(LimitShutter_t kind) const
{
  requireShutter(*this, m_shutterAvailable, "Kyb::Grabber::getDefaultShutterTime");
  if (!isCorrectedKind(kind) || !isCorrectedDriver(m_driverType))
    return m_defaultShutterTime;
  if (!(m_defaultShutterTime < ONE_SECOND))
    return ONE_SECOND;
  const Time lowest = isHighResolutionDriver(m_driverType) ? TEN_MILLISECONDS : ONE_MILLISECOND;
  return m_defaultShutterTime < lowest ? lowest : m_defaultShutterTime;
}

Time Grabber::getTolvikCorrectedShutterTime(const Time& exposure, LimitShutter_t kind) const
{
  const LightGrabberObject* light = getLightObject();
  if (!light)
    return exposure;
  const Time corrected(exposure.getSeconds() / light->getTolvikLightAmplifier());
  const Time minimum = getMinShutterTime(kind);
  const Time maximum = getMaxShutterTime(kind);
  if (corrected < minimum)
    return minimum;
  return maximum < corrected ? maximum : corrected;
}

bool Grabber::getShutterTime(Time* exposure, ErrorLog* log)
{
  requireShutter(*this, m_shutterAvailable, "Kyb::Grabber::getShutterTime");
  FG::Record result(8);
  if (!callServer(FG::Function::GET_SHUTTER_TIME, {}, result.bytes(), log))
    return false;
  *exposure = Time(result.get<std::uint32_t>(0), result.get<std::uint32_t>(4));
  return true;
}

// The server takes at most the whole seconds of its extended maximum.
bool Grabber::isShutterTimeSettable(const Time& exposure) const
{
  return !(exposure < m_minShutterTime) && !(Time(m_extendedMaxShutterTime.getSec(), 0) < exposure);
}

bool Grabber::setShutterTime(const Time& exposure, ErrorLog* log)
{
  requireShutter(*this, m_shutterAvailable, "Kyb::Grabber::setShutterTime");
  if (!isShutterTimeSettable(exposure))
  {
    std::cerr << "shutter: " << exposure.getSec() << "." << exposure.getUSec() << std::endl;
    throw ProgError("Kyb::Grabber::setShutterTime", "fg_shutter", __LINE__, "invalid shutter time");
  }
  FG::Record request(8);
  request.put<std::uint32_t>(0, exposure.getSec());
  request.put<std::uint32_t>(4, exposure.getUSec());
  return callServer(FG::Function::SET_SHUTTER_TIME, request.bytes(), {}, log);
}

bool Grabber::snapMaxGrayValue(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                               const BaVec2d<unsigned int>& corner2, const Time& exposure, unsigned int* gray,
                               ErrorLog* log)
{
  const unsigned int buffer = m_minSnapImageBuffer;
  return setShutterTime(exposure, log) && snapBuffer(buffer, camera, false, log, false) &&
         readPixel(buffer, corner1, corner2, gray, log);
}

bool Grabber::computeShutterTime(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                                 const BaVec2d<unsigned int>& corner2, const Time& start, double factor,
                                 unsigned int lower, unsigned int upper, LimitShutter_t kind, Time* exposure,
                                 ErrorLog* log)
{
  const double probeMinimum = factor * getMinShutterTime(kind).getSeconds();
  const double probeMaximum = factor * getMaxShutterTime(kind).getSeconds();
  const double hardwareMinimum = getMinShutterTime(LIMIT_CAMERA).getSeconds();
  const double hardwareMaximum = getMaxShutterTime(LIMIT_EXTENDED).getSeconds();
  double s = factor * start.getSeconds();
  const unsigned int buffer = m_minSnapImageBuffer;
  if (!allocateBuffer(buffer, m_imageWidth, m_imageHeight, m_bitsPerPixel, cameraBufferType(), log))
    return false;

  const double saturated = std::ldexp(1.0, int(m_bitsPerPixel)) - 1.0;
  Time found;
  bool success = true;
  for (int probe = 0; probe < MAX_PROBES; ++probe)
  {
    // A probe the hardware or the server cannot take means no exposure reaches the band.
    const Time probeTime = roundedTime(s);
    if (s < hardwareMinimum || s > hardwareMaximum || !isShutterTimeSettable(probeTime))
      break;
    unsigned int gray = 0;
    if (!snapMaxGrayValue(camera, corner1, corner2, probeTime, &gray, log))
    {
      success = false;
      break;
    }
    if (gray >= saturated || gray > upper)
    {
      if (s == probeMinimum)
        break;
      s = std::max(s * (gray >= saturated ? 0.25 : 0.6), probeMinimum);
    }
    else if (gray == 0 || gray < lower)
    {
      if (s == probeMaximum)
        break;
      s = std::min(gray == 0 ? s * 4.0 : s * (1.0 + 0.8 * ((lower + upper) / 2.0 / gray - 1.0)), probeMaximum);
    }
    else
    {
      found = roundedTime(s / factor);
      break;
    }
  }
  const bool freed = freeBuffer(buffer, log);
  if (!success)
    return false;
  *exposure = found;
  return freed;
}

bool Grabber::readMaxGrayValue(const Camera& camera, const BaVec2d<unsigned int>& corner1,
                               const BaVec2d<unsigned int>& corner2, const Time& exposure, unsigned int* gray,
                               ErrorLog* log)
{
  const Time hardwareMinimum = getMinShutterTime(LIMIT_CAMERA);
  const Time hardwareMaximum = getMaxShutterTime(LIMIT_EXTENDED);
  const unsigned int buffer = m_minSnapImageBuffer;
  if (!allocateBuffer(buffer, m_imageWidth, m_imageHeight, m_bitsPerPixel, cameraBufferType(), log))
    return false;
  if (exposure < hardwareMinimum || hardwareMaximum < exposure)
    throw ProgError("Kyb::Grabber::readMaxGrayValue", "fg_shutter", __LINE__, "shutter out of range");
  if (!snapMaxGrayValue(camera, corner1, corner2, exposure, gray, log))
  {
    freeBuffer(buffer, log);
    return false;
  }
  return freeBuffer(buffer, log);
}

} // namespace Kyb
