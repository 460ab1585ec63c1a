#include "fg_light.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_storage.h"
#include "kyb_error.h"

#include <cmath>

namespace Kyb
{
namespace
{
bool isValidBrightness(double brightness)
{
  return brightness >= 0.0 && brightness <= 1.0;
}

bool isFullMeasurementLight(double measurementValue)
{
  return std::fabs(measurementValue - 1.0) < 0.01;
}

// Requests that answer one unsigned value, preset to "unknown".
bool askUnsigned(Grabber& grabber, std::int32_t function, unsigned int* value, ErrorLog* log)
{
  char reply[4];
  FG::putValue(reply, std::uint32_t{0xFFFFFFFF});
  if (!grabber.callServer(function, {}, reply, log))
    return false;
  std::uint32_t answer;
  FG::takeValue(reply, &answer);
  *value = answer;
  return true;
}

bool sendBrightness(Grabber& grabber, std::int32_t function, double brightness, bool flag, ErrorLog* log)
{
  if (!isValidBrightness(brightness))
    KYB_PROG_ERROR("Value for light is not in the correct range!");
  // The server expects the flag inverted.
  char request[16]{};
  FG::putValue(FG::putValue(request, brightness), std::uint32_t{flag ? 0u : 1u});
  return grabber.callServer(function, request, {}, log);
}
} // namespace

LightGrabberObject::~LightGrabberObject() = default;

void LightGrabberObject::setCapabilities(bool whiteLight, bool whiteBrightness, bool retroLight, bool retroBrightness,
                                         bool laser, double factor, double factor50)
{
  m_hasWhiteLight = whiteLight;
  m_canSetWhiteBrightness = whiteBrightness;
  m_hasRetroLight = retroLight;
  m_canSetRetroBrightness = retroBrightness;
  m_hasLaser = laser;
  if (VexoStorageParams* storage = m_grabber->getVexoStorageObject())
    storage->setTolvikLightAmplifierFactor(factor, factor50);
}

void LightGrabberObject::setLightBrightness(double brightness)
{
  if (!isValidBrightness(brightness))
    KYB_PROG_ERROR("Light value is not valid");
  if (brightness != m_whiteBrightness)
    m_changed = true;
  m_whiteBrightness = brightness;
}

void LightGrabberObject::setRetroBrightness(double brightness)
{
  if (!isValidBrightness(brightness))
    KYB_PROG_ERROR("Light value is not valid");
  if (brightness != m_retroBrightness)
    m_changed = true;
  m_retroBrightness = brightness;
}

void LightGrabberObject::setDataForVexoMeasurement(double measurementValue, double referenceValue,
                                                   LightSource_t referenceSource)
{
  m_measurementValue = measurementValue;
  m_referenceValue = referenceValue;
  m_referenceSource = referenceSource;
}

bool LightGrabberObject::setLampBrightnessHW(double brightness, bool flag, ErrorLog* log)
{
  return sendBrightness(*m_grabber, FG::Function::LAMP_BRIGHTNESS, brightness, flag, log);
}

bool LightGrabberObject::setRetroBrightnessHW(double brightness, bool flag, ErrorLog* log)
{
  return sendBrightness(*m_grabber, FG::Function::RETRO_BRIGHTNESS, brightness, flag, log);
}

bool LightGrabberObject::setLight(bool on, bool flag, ErrorLog* log)
{
  if (m_activeLight == ACTIVE_WHITE && on == m_lightOn && !m_changed)
    return true;
  if (m_activeLight == ACTIVE_RETRO && m_hasRetroLight && !setRetroBrightnessHW(0.0, false, log))
    return false;
  m_changed = false;
  m_activeLight = ACTIVE_WHITE;
  m_lightOn = on;
  return setLampBrightnessHW(on ? m_whiteBrightness : 0.0, flag, log);
}

bool LightGrabberObject::setRetro(bool on, bool flag, ErrorLog* log)
{
  if (m_activeLight == ACTIVE_RETRO && on == m_lightOn && !m_changed)
    return true;
  if (m_activeLight == ACTIVE_WHITE && m_hasWhiteLight && !setLampBrightnessHW(0.0, false, log))
    return false;
  m_changed = false;
  m_activeLight = ACTIVE_RETRO;
  m_lightOn = on;
  return setRetroBrightnessHW(on ? m_retroBrightness : 0.0, flag, log);
}

bool LightGrabberObject::setVexoMeasurementLight(bool flag, ErrorLog* log)
{
  setLightBrightness(m_measurementValue);
  return setLight(true, flag, log);
}

bool LightGrabberObject::setVexoReferenceLight(bool flag, ErrorLog* log)
{
  if (m_referenceSource == LIGHT_SOURCE_RETRO)
  {
    setRetroBrightness(m_referenceValue);
    return setRetro(true, flag, log);
  }
  setLightBrightness(m_referenceValue);
  return setLight(true, flag, log);
}

bool LightGrabberObject::setLaser(bool on, ErrorLog* log)
{
  if (!m_hasLaser)
    KYB_PROG_ERROR("Server has no laser capabilities");
  if (on == m_laserOn)
    return true;
  const char request[1]{static_cast<char>(on)};
  if (!m_grabber->callServer(FG::Function::LASER, request, {}, log))
    return false;
  m_laserOn = on;
  return true;
}

bool LightGrabberObject::getLampWorkingTime(bool* available, unsigned int* time, ErrorLog* log)
{
  *available = false;
  *time = 0;
  const FG::DriverType_t driver = m_grabber->getDriverType();
  if (driver < FG::DEV_BRENN_GRAYCODE || driver > FG::DEV_BRENN_HETERODYNE_SO4M)
    return true;
  *available = true;
  return askUnsigned(*m_grabber, FG::Function::LAMP_WORKING_TIME, time, log);
}

bool LightGrabberObject::switchLampOn(bool /*on*/, bool* firstState, bool* secondState, int* firstValue,
                                      int* secondValue, unsigned int* thirdValue, ErrorLog* /*log*/)
{
  *firstState = true;
  *secondState = true;
  *firstValue = 20;
  *secondValue = 20;
  *thirdValue = 0;
  return true;
}

bool LightGrabberObject::getLampWarmupTime(bool* warmupPending, unsigned int* time, ErrorLog* /*log*/)
{
  *warmupPending = false;
  *time = 0;
  return true;
}

bool LightGrabberObject::getLampShutterCoolTime(unsigned int* time, ErrorLog* /*log*/)
{
  *time = 0;
  return true;
}

double LightGrabberObject::getStaticTolvikLightAmplifier() const
{
  const VexoStorageParams* storage = m_grabber->getVexoStorageObject();
  if (!storage || !isFullMeasurementLight(m_measurementValue))
    return 1.0;
  return m_measureBrightness == TOLVIK_BRIGHTNESS_HALF ? storage->getTolvikLightAmplifierFactor50()
                                                       : storage->getTolvikLightAmplifierFactor();
}

double LightGrabberObject::getTolvikLightAmplifier() const
{
  if (m_measureBrightness == TOLVIK_BRIGHTNESS_QUARTER)
    return 1.0;
  return m_computedAmplifierValid ? m_computedAmplifier : getStaticTolvikLightAmplifier();
}

void LightGrabberObject::setTolvikComputedLightAmplifier(double amplifier, bool valid, TolvikBrightness_t brightness)
{
  if (brightness == TOLVIK_BRIGHTNESS_QUARTER)
    return;
  m_computedAmplifier = amplifier;
  m_computedAmplifierValid = valid;
  m_computedAmplifierBrightness = brightness;
}

void LightGrabberObject::setMeasureBrightness(TolvikBrightness_t brightness)
{
  const VexoStorageParams* storage = m_grabber->getVexoStorageObject();
  const double ratio =
      storage ? storage->getTolvikLightAmplifierFactor() / storage->getTolvikLightAmplifierFactor50() : 2.0;
  if (m_computedAmplifierValid && m_computedAmplifierBrightness != brightness)
  {
    if (m_computedAmplifierBrightness == TOLVIK_BRIGHTNESS_HALF && brightness == TOLVIK_BRIGHTNESS_FULL)
    {
      m_computedAmplifier *= ratio;
      m_computedAmplifierBrightness = TOLVIK_BRIGHTNESS_FULL;
    }
    if (m_computedAmplifierBrightness == TOLVIK_BRIGHTNESS_FULL && brightness == TOLVIK_BRIGHTNESS_HALF)
    {
      m_computedAmplifier /= ratio;
      m_computedAmplifierBrightness = TOLVIK_BRIGHTNESS_HALF;
    }
  }
  m_measureBrightness = brightness;
}

bool TolvikLightGrabberObject::setLight(bool on, bool /*flag*/, ErrorLog* log)
{
  const bool lit = on && getLightBrightness() >= 0.01;
  storeLightOn(lit);
  return setLightShutter(lit ? SHUTTER_QUARTER : SHUTTER_CLOSED, log);
}

bool TolvikLightGrabberObject::setLightShutter(ShutterPosition_t position, ErrorLog* log)
{
  const bool full = isFullMeasurementLight(measurementValue());
  double brightness = 0.0;
  switch (position)
  {
  case SHUTTER_CLOSED:
    brightness = 0.0;
    break;
  case SHUTTER_QUARTER:
    brightness = 0.25;
    break;
  case SHUTTER_HALF:
    brightness = full ? 0.5 : 0.25;
    break;
  case SHUTTER_FULL:
    brightness = full ? 1.0 : 0.25;
    break;
  default:
    KYB_PROG_ERROR("Wrong light shutter position!");
  }
  return setLampBrightnessHW(brightness, true, log);
}

bool TolvikLightGrabberObject::switchLampOn(bool on, bool* firstState, bool* secondState, int* firstValue,
                                            int* secondValue, unsigned int* thirdValue, ErrorLog* log)
{
  const char request[1]{static_cast<char>(on)};
  char reply[16]{};
  if (!m_grabber->callServer(FG::Function::SWITCH_LAMP, request, reply, log))
    return false;
  *firstState = reply[0] != 0;
  *secondState = reply[1] != 0;
  std::int32_t first;
  std::int32_t second;
  std::uint32_t third;
  FG::takeValue(FG::takeValue(FG::takeValue(reply + 4, &first), &second), &third);
  *firstValue = first;
  *secondValue = second;
  *thirdValue = third;
  return true;
}

bool TolvikLightGrabberObject::getLampWarmupTime(bool* warmupPending, unsigned int* time, ErrorLog* log)
{
  if (!askUnsigned(*m_grabber, FG::Function::LAMP_WARMUP_TIME, time, log))
    return false;
  *warmupPending = true;
  return true;
}

bool TolvikLightGrabberObject::getLampShutterCoolTime(unsigned int* time, ErrorLog* log)
{
  return askUnsigned(*m_grabber, FG::Function::LAMP_COOL_TIME, time, log);
}

bool SensorControllerLightGrabberObject::setLight(bool on, bool flag, ErrorLog* log)
{
  storeLightOn(on);
  return setLampBrightnessHW(on ? 1.0 : 0.0, flag, log);
}

} // namespace Kyb
