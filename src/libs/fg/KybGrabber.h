#pragma once

#include "fg_global.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb
{
class ErrorLog;
class LightGrabberObject;
class VexoSlideObject;
class VexoStorageParams;

namespace FG
{
class OnlineTrackerCommands;
class SoftwareTriggerCommands;
class SensorControllerCommands;
struct SensorObjects;
enum TBoxStatus_t : std::int32_t;
} // namespace FG

// The one object through which the system uses image acquisition.
class KYBFGRABBER_EXPORT Grabber
{
public:
  Grabber();
  Grabber(const Grabber&) = delete;
  Grabber& operator=(const Grabber&) = delete;
  ~Grabber();

  FG::OnlineTrackerCommands* getOnlineTrackerCommands() const { return m_onlineTrackerCommands.get(); }
  FG::SoftwareTriggerCommands* getSoftwareTriggerCommands() const { return m_softwareTriggerCommands.get(); }
  FG::SensorControllerCommands* getSensorControllerCommands() const { return m_sensorControllerCommands.get(); }

  // Appends the message of a server result code to the log. With brief set,
  // only codes that explain themselves get their message; the others are
  // logged as a bare number, because another report already stands beside it.
  void translateResultCode(std::int32_t code, ErrorLog* log, bool brief) const;
  // Every result code with its text, for support and documentation.
  static QString giveListOfResultCodes();

  // ---- Sensor objects: lighting, storage parameters, projector slide ----
  // Null until the initialisation created them for the connected sensor kind.
  LightGrabberObject* getLightObject() const;
  VexoStorageParams* getVexoStorageObject() const;
  VexoSlideObject* getVexoSlideObject() const;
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
  bool createTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e,
                           std::vector<double>* values, ErrorLog* log);
  bool setupTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e, ErrorLog* log);
  bool fetchTriggerResult(std::vector<double>* values, ErrorLog* log);
  // Sends only a change of the lock.
  bool setTriggerLock(bool lock, ErrorLog* log);
  bool getTriggerLock() const { return m_triggerLock; }
  bool skipTriggerListElement(ErrorLog* log);
  bool simulateInputTrigger(ErrorLog* log);

private:
  std::unique_ptr<FG::OnlineTrackerCommands> m_onlineTrackerCommands;
  std::unique_ptr<FG::SoftwareTriggerCommands> m_softwareTriggerCommands;
  std::unique_ptr<FG::SensorControllerCommands> m_sensorControllerCommands;
  std::shared_ptr<FG::SensorObjects> m_sensorObjects;
  bool m_triggerLock = false;
};

} // namespace Kyb
