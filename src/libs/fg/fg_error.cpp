#include "KybGrabber.h"

#include "fg_online_tracker.h"
#include "fg_result_codes.h"
#include "fg_sensor_controller.h"
#include "fg_software_trigger.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <cstdio>

namespace Kyb
{
namespace
{
constexpr std::int32_t highWordMask = static_cast<std::int32_t>(0xFFFF0000u);
constexpr std::int32_t onlineTrackerCodes = 0x10000;
constexpr std::int32_t softwareTriggerCodes = 0x20000;
constexpr std::int32_t sensorControllerCodes = 0x30000;
constexpr std::uint8_t lastStep = 12;

void logInternalCode(std::int32_t code, ErrorLog* log)
{
  *log << translate("FG_err", "internal errorcode: ") << code << END_LOG;
}

// Steps 11 and 12 list their codes without a blank after the colon, except
// for the trigger-box and operating-system codes.
bool isListedCompact(const FG::ResultCodeText& entry)
{
  const bool triggerBoxOrSystem = entry.code >= 310 && entry.code <= 322;
  return entry.step >= 11 && !triggerBoxOrSystem;
}

// Where the list closes an entry of its log beside the end of each step;
// the list's newest-first log shows these closed entries in reverse order.
bool closesListEntry(const FG::ResultCodeText& entry)
{
  if (entry.step == 10)
    return entry.code >= 282 && entry.code <= 287;
  if (entry.step == 11)
    return entry.code == 184 || (entry.code >= 310 && entry.code <= 322);
  return false;
}

QString giveListOfStep(std::uint8_t step)
{
  ErrorLog log(false);
  bool entryOpen = false;
  for (const FG::ResultCodeText& entry : FG::grabberResultCodes())
  {
    if (entry.step != step)
      continue;
    log << entry.code << (isListedCompact(entry) ? ":" : ": ") << entry.textOfList();
    if (entry.code != 322)
      log << "\n\n";
    entryOpen = !closesListEntry(entry);
    if (!entryOpen)
      log << END_LOG;
  }
  if (entryOpen)
    log << END_LOG;
  return log.getLog();
}
} // namespace

void Grabber::translateResultCode(std::int32_t code, ErrorLog* log, bool brief) const
{
  // A fixed marker line that support scripts grep for in the server output.
  std::printf("%s(%d): fg_error: Internal error: to be sure for grep-script! Error code: %d\n",
              "Kyb::Grabber::translateResultCode", __LINE__, code);
  std::fflush(stdout);

  if (brief && !FG::isAlwaysExplained(code))
  {
    logInternalCode(code, log);
    return;
  }

  *log << "(" << code << ") ";
  switch (code & highWordMask)
  {
  case onlineTrackerCodes:
    m_onlineTrackerCommands->translateTrackerResultCode(code, log);
    return;
  case softwareTriggerCodes:
    m_softwareTriggerCommands->translateSWTriggerResultCode(code, log);
    return;
  case sensorControllerCodes:
    m_sensorControllerCommands->translateResultCode(code, log);
    return;
  default:
    break;
  }

  const FG::ResultCodeText* known = FG::findGrabberResultCode(code);
  if (!known)
  {
    *log << translate("FG_err", "unknown error.") << END_LOG;
    return;
  }
  *log << translate("FG_err", known->message) << END_LOG;
  logInternalCode(code, log);
}

QString Grabber::giveListOfResultCodes()
{
  QString list;
  for (std::uint8_t step = 1; step <= lastStep; ++step)
    list += giveListOfStep(step);
  return list + FG::OnlineTrackerCommands::getAllResultCodes() + FG::SoftwareTriggerCommands::getAllResultCodes() +
         FG::SensorControllerCommands::getAllResultCodes();
}

} // namespace Kyb
