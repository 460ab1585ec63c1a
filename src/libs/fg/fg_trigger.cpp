#include "fg_trigger.h"
#include "fg_server_functions.h"

#include "KybGrabber.h"
#include "fg_bytes.h"
#include "fg_text_field.h"
#include "kyb_error.h"

#include <algorithm>

namespace Kyb
{
namespace FG
{
const char* const TBOX_LIST_FILENAME = "tbox.tl";
const char* const TBOX_AD_FILENAME = "ad.dat";
const char* const TBOX_TOC_FILENAME = "ad.toc";

namespace
{
constexpr std::uint32_t maxTriggerValues = 16;

bool fetchTriggerValues(Grabber& grabber, std::int32_t function, std::span<const char> request,
                        std::vector<double>* values, ErrorLog* log)
{
  std::array<char, TRIGGER_RESULT_SIZE> reply{};
  if (!grabber.callServer(function, request, reply, log))
    return false;
  *values = triggerResultValues(reply);
  return true;
}
} // namespace

std::array<char, TRIGGER_SIGNAL_SIZE> triggerSignalRecord(std::uint32_t a, std::uint32_t b, bool c, bool d,
                                                          std::uint32_t e)
{
  std::array<char, TRIGGER_SIGNAL_SIZE> record{};
  putValue(putValue(putValue(putValue(putValue(record.data(), e), a), b), c), d);
  return record;
}

std::vector<double> triggerResultValues(const std::array<char, TRIGGER_RESULT_SIZE>& record)
{
  std::uint32_t count;
  takeValue(record.data() + maxTriggerValues * sizeof(double), &count);
  // The server's count is not trusted beyond the record's slots.
  std::vector<double> values(std::min(count, maxTriggerValues));
  const char* at = record.data();
  for (double& value : values)
    at = takeValue(at, &value);
  return values;
}

std::array<char, FILE_NAME_RECORD_SIZE> fileNameRecord(const QString& fileName)
{
  std::array<char, FILE_NAME_RECORD_SIZE> record;
  putTextField(record.data(), fileName);
  return record;
}

} // namespace FG

bool Grabber::sendTriggerList(const QString& fileName, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::sendTriggerList", "fg_trigger");
  return callServer(FG::Function::SEND_TRIGGER_LIST, FG::fileNameRecord(fileName), {}, log);
}

bool Grabber::getADResults(const QString& fileName, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getADResults", "fg_trigger");
  return callServer(FG::Function::GET_AD_RESULTS, FG::fileNameRecord(fileName), {}, log);
}

bool Grabber::startTriggerList(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::startTriggerList", "fg_trigger");
  return callServer(FG::Function::START_TRIGGER_LIST, {}, {}, log);
}

bool Grabber::stopTriggerList(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::stopTriggerList", "fg_trigger");
  return callServer(FG::Function::STOP_TRIGGER_LIST, {}, {}, log);
}

bool Grabber::getTriggerListStatus(FG::TBoxStatus_t* status, int* value, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getTriggerListStatus", "fg_trigger");
  char reply[8]{};
  if (!callServer(FG::Function::TRIGGER_LIST_STATUS, {}, reply, log))
    return false;
  std::int32_t state;
  std::int32_t number;
  FG::takeValue(FG::takeValue(reply, &state), &number);
  *status = static_cast<FG::TBoxStatus_t>(state);
  *value = number;
  return true;
}

bool Grabber::getNumberOfSamples(unsigned int* samples, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getNumberOfSamples", "fg_trigger");
  char reply[4]{};
  if (!callServer(FG::Function::NUMBER_OF_SAMPLES, {}, reply, log))
    return false;
  std::uint32_t count;
  FG::takeValue(reply, &count);
  *samples = count;
  return true;
}

bool Grabber::createTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e,
                                  std::vector<double>* values, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::createTriggerSignal", "fg_trigger");
  return FG::fetchTriggerValues(*this, FG::Function::CREATE_TRIGGER_SIGNAL, FG::triggerSignalRecord(a, b, c, d, e),
                                values, log);
}

bool Grabber::setupTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setupTriggerSignal", "fg_trigger");
  return callServer(FG::Function::SETUP_TRIGGER_SIGNAL, FG::triggerSignalRecord(a, b, c, d, e), {}, log);
}

bool Grabber::fetchTriggerResult(std::vector<double>* values, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::fetchTriggerResult", "fg_trigger");
  return FG::fetchTriggerValues(*this, FG::Function::FETCH_TRIGGER_RESULT, {}, values, log);
}

bool Grabber::setTriggerLock(bool lock, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setTriggerLock", "fg_trigger");
  if (lock == m_triggerLock)
    return true;
  const char request[1]{static_cast<char>(lock)};
  if (!callServer(FG::Function::TRIGGER_LOCK, request, {}, log))
    return false;
  m_triggerLock = lock;
  return true;
}

bool Grabber::skipTriggerListElement(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::skipTriggerListElement", "fg_trigger");
  return callServer(FG::Function::SKIP_TRIGGER_LIST_ELEMENT, {}, {}, log);
}

bool Grabber::simulateInputTrigger(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::simulateInputTrigger", "fg_trigger");
  return callServer(FG::Function::SIMULATE_INPUT_TRIGGER, {}, {}, log);
}

} // namespace Kyb
