#include "fg_sensor_controller.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>

namespace Kyb::FG
{
namespace
{
struct ControllerCode
{
  std::int32_t code;
  const char* message;
};

// There is no code 0x30005.
constexpr ControllerCode controllerCodes[] = {
    {0x30001, QT_TRANSLATE_NOOP("FG_SensorController_err", "communication with sensor controller has failed.")},
    {0x30002, QT_TRANSLATE_NOOP("FG_SensorController_err", "sensor controller command error.")},
    {0x30003, QT_TRANSLATE_NOOP("FG_SensorController_err", "there is no sensor controller connected.")},
    {0x30004, QT_TRANSLATE_NOOP("FG_SensorController_err", "there is no slave sensor controller connected.")},
    {0x30006, QT_TRANSLATE_NOOP("FG_SensorController_err",
                                "the slave sensor controller version is different from the master sensor "
                                "controller version.")},
    {0x30007, QT_TRANSLATE_NOOP("FG_SensorController_err",
                                "a full featured sensor controller is required, but a light sensor controller is "
                                "connected.")},
    {0x30008, QT_TRANSLATE_NOOP("FG_SensorController_err",
                                "a light featured sensor controller is required, but a full featured sensor "
                                "controller is connected.")},
    {0x30009, QT_TRANSLATE_NOOP("FG_SensorController_err",
                                "cannot declare a master connection. make sure no other client is using the sensor "
                                "controller.")},
    {0x3000A, QT_TRANSLATE_NOOP("FG_SensorController_err",
                                "sensor controller version does not match. please update the sensor controller.")}};
} // namespace

void SensorControllerCommands::translateResultCode(std::int32_t code, ErrorLog* log) const
{
  const auto found = std::find_if(std::begin(controllerCodes), std::end(controllerCodes),
                                  [code](const ControllerCode& entry) { return entry.code == code; });
  if (found == std::end(controllerCodes))
    *log << translate("FG_SensorController_err", "internal sensor controller error code: %1").arg(code);
  else
    *log << translate("FG_SensorController_err", found->message);
  *log << END_LOG;
}

QString SensorControllerCommands::getAllResultCodes()
{
  QString list;
  for (const ControllerCode& entry : controllerCodes)
  {
    list += QString::number(entry.code) + QLatin1String(": ") + QLatin1String(entry.message);
    if (entry.code != 0x30006)
      list += QLatin1String("\n\n");
  }
  return list;
}

} // namespace Kyb::FG
