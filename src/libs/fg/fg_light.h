#pragma once

#include "fg_global.h"

#include <cstdint>

namespace Kyb
{
class ErrorLog;
class Grabber;

// The lights of a sensor head: the projector lamp (white light), an optional
// ring of lights for retro-reflective markers and an optional laser pointer.
// The object keeps the state the server last accepted, so that a request
// that would change nothing is not sent.
class KYBFGRABBER_EXPORT LightGrabberObject
{
public:
  // Measurement brightness of the Tolvik lamp: full, half or quarter opening.
  enum TolvikBrightness_t : std::int32_t
  {
    TOLVIK_BRIGHTNESS_FULL = 0,
    TOLVIK_BRIGHTNESS_HALF = 1,
    TOLVIK_BRIGHTNESS_QUARTER = 2
  };

  enum LightSource_t : std::int32_t
  {
    LIGHT_SOURCE_WHITE = 0,
    LIGHT_SOURCE_RETRO = 1
  };

  explicit LightGrabberObject(Grabber* grabber) : m_grabber(grabber) {}
  LightGrabberObject(const LightGrabberObject&) = default;
  LightGrabberObject& operator=(const LightGrabberObject&) = default;
  virtual ~LightGrabberObject();

  // The flag goes to the server unchanged.
  virtual bool setLight(bool on, bool flag, ErrorLog* log);
  // Lamps without control answer on, on, 20, 20, 0.
  virtual bool switchLampOn(bool on, bool* firstState, bool* secondState, int* firstValue, int* secondValue,
                            unsigned int* thirdValue, ErrorLog* log);
  virtual bool getLampWarmupTime(bool* warmupPending, unsigned int* time, ErrorLog* log);
  virtual bool getLampShutterCoolTime(unsigned int* time, ErrorLog* log);

  // Stores the capabilities; the amplifier factors go to the sensor's storage parameters.
  void setCapabilities(bool whiteLight, bool whiteBrightness, bool retroLight, bool retroBrightness, bool laser,
                       double factor, double factor50);
  bool hasWhiteLight() const { return m_hasWhiteLight; }
  bool canSetWhiteLightBrightness() const { return m_canSetWhiteBrightness; }
  bool hasRetroLight() const { return m_hasRetroLight; }
  bool canSetRetroBrightness() const { return m_canSetRetroBrightness; }
  bool hasLaser() const { return m_hasLaser; }
  bool isLaserOn() const { return m_laserOn; }
  bool isLightOn() const { return m_lightOn; }
  double getLightBrightness() const { return m_whiteBrightness; }
  double getRetroBrightness() const { return m_retroBrightness; }
  // Values outside 0 to 1 are a programming error.
  void setLightBrightness(double brightness);
  void setRetroBrightness(double brightness);

  void setDataForVexoMeasurement(double measurementValue, double referenceValue, LightSource_t referenceSource);

  bool setRetro(bool on, bool flag, ErrorLog* log);
  bool setVexoMeasurementLight(bool flag, ErrorLog* log);
  bool setVexoReferenceLight(bool flag, ErrorLog* log);
  bool setLaser(bool on, ErrorLog* log);
  // Only the Brenn and Tolvik sensors count their lamp's working time.
  bool getLampWorkingTime(bool* available, unsigned int* time, ErrorLog* log);

  TolvikBrightness_t getMeasureBrightness() const { return m_measureBrightness; }
  // Converts a computed amplifier of the other open brightness to the new one.
  void setMeasureBrightness(TolvikBrightness_t brightness);
  void setTolvikComputedLightAmplifier(double amplifier, bool valid, TolvikBrightness_t brightness);
  double getTolvikLightAmplifier() const;
  double getStaticTolvikLightAmplifier() const;

protected:
  bool setLampBrightnessHW(double brightness, bool flag, ErrorLog* log);
  bool setRetroBrightnessHW(double brightness, bool flag, ErrorLog* log);
  double measurementValue() const { return m_measurementValue; }
  void storeLightOn(bool on) { m_lightOn = on; }

  Grabber* m_grabber;

private:
  enum ActiveLight_t : std::uint32_t
  {
    ACTIVE_WHITE = 0,
    ACTIVE_RETRO = 1
  };

  bool m_hasWhiteLight = false;
  bool m_canSetWhiteBrightness = false;
  bool m_hasRetroLight = false;
  bool m_canSetRetroBrightness = false;
  bool m_hasLaser = false;
  bool m_laserOn = false;
  double m_whiteBrightness = 1.0;
  double m_retroBrightness = 1.0;
  // A brightness changed since the last switching request.
  bool m_changed = true;
  bool m_lightOn = false;
  ActiveLight_t m_activeLight = ACTIVE_WHITE;
  double m_measurementValue = 1.0;
  double m_referenceValue = 1.0;
  LightSource_t m_referenceSource = LIGHT_SOURCE_WHITE;
  double m_computedAmplifier = 1.0;
  bool m_computedAmplifierValid = false;
  TolvikBrightness_t m_computedAmplifierBrightness = TOLVIK_BRIGHTNESS_FULL;
  TolvikBrightness_t m_measureBrightness = TOLVIK_BRIGHTNESS_FULL;
};

// The Tolvik lamp: a mechanical shutter with fixed openings, warm-up and cool-down times.
class KYBFGRABBER_EXPORT TolvikLightGrabberObject : public LightGrabberObject
{
public:
  enum ShutterPosition_t : std::int32_t
  {
    SHUTTER_CLOSED = 0,
    SHUTTER_QUARTER = 1,
    SHUTTER_HALF = 2,
    SHUTTER_FULL = 3
  };

  using LightGrabberObject::LightGrabberObject;

  bool setLight(bool on, bool flag, ErrorLog* log) override;
  bool switchLampOn(bool on, bool* firstState, bool* secondState, int* firstValue, int* secondValue,
                    unsigned int* thirdValue, ErrorLog* log) override;
  bool getLampWarmupTime(bool* warmupPending, unsigned int* time, ErrorLog* log) override;
  bool getLampShutterCoolTime(unsigned int* time, ErrorLog* log) override;

  bool setLightShutter(ShutterPosition_t position, ErrorLog* log);
};

// A lamp the sensor controller switches fully on or off.
class KYBFGRABBER_EXPORT SensorControllerLightGrabberObject : public LightGrabberObject
{
public:
  using LightGrabberObject::LightGrabberObject;

  bool setLight(bool on, bool flag, ErrorLog* log) override;
};

} // namespace Kyb
