#include "fg_software_trigger.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_module_command.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <QtGlobal>

namespace Kyb::FG
{
namespace
{
constexpr std::int32_t alreadyActiveCode = 0x20000;

constexpr const char* alreadyActiveMessage =
    QT_TRANSLATE_NOOP("FG_SWTrigger_err", "software trigger mode is active already.");
} // namespace

void SoftwareTriggerCommands::translateSWTriggerResultCode(std::int32_t code, ErrorLog* log) const
{
  if (code == alreadyActiveCode)
    *log << translate("FG_SWTrigger_err", alreadyActiveMessage);
  else
    *log << translate("FG_SWTrigger_err", "internal software trigger error code: %1").arg(code);
  *log << END_LOG;
}

QString SoftwareTriggerCommands::getAllResultCodes()
{
  return QString::number(alreadyActiveCode) + QLatin1String(": ") + QLatin1String(alreadyActiveMessage) +
         QLatin1String("\n\n");
}

bool SoftwareTriggerCommands::send(std::int32_t function, std::span<const char> request, std::span<char> reply,
                                   ErrorLog* log) const
{
  return sendModuleCommand(m_grabber, function, request, reply, log, FG::Function::SOFTWARE_TRIGGER_RANGE,
                           [this](std::int32_t code, ErrorLog* to) { translateSWTriggerResultCode(code, to); });
}

bool SoftwareTriggerCommands::queryMaxFPS(unsigned int a, unsigned int* maxFPS, ErrorLog* log) const
{
  char request[4];
  putValue(request, std::uint32_t{a});
  char reply[4]{};
  if (!send(FG::Function::SOFTWARE_TRIGGER_MAX_FPS, request, reply, log))
    return false;
  std::uint32_t value;
  takeValue(reply, &value);
  *maxFPS = value;
  return true;
}

bool SoftwareTriggerCommands::start(unsigned int a, unsigned int b, ErrorLog* log) const
{
  char request[8];
  putValue(putValue(request, std::uint32_t{a}), std::uint32_t{b});
  return send(FG::Function::SOFTWARE_TRIGGER_START, request, {}, log);
}

bool SoftwareTriggerCommands::queryStatus(bool* active, unsigned int* first, unsigned int* second, ErrorLog* log) const
{
  char reply[12]{};
  if (!send(FG::Function::SOFTWARE_TRIGGER_STATUS, {}, reply, log))
    return false;
  std::uint32_t firstValue;
  std::uint32_t secondValue;
  takeValue(takeValue(reply + 4, &firstValue), &secondValue);
  *active = reply[0] != 0;
  *first = firstValue;
  *second = secondValue;
  return true;
}

bool SoftwareTriggerCommands::stop(ErrorLog* log) const
{
  return send(FG::Function::SOFTWARE_TRIGGER_STOP, {}, {}, log);
}

bool SoftwareTriggerCommands::queryMaxShutterByFPS(unsigned int a, unsigned int b, Time* time, ErrorLog* log) const
{
  return m_grabber->getMaxShutterTimeByFPS(b, a, time, log);
}

} // namespace Kyb::FG
