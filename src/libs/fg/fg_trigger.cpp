#include "fg_trigger.h"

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
constexpr std::int32_t sendTriggerListFunction = 90;
constexpr std::int32_t getADResultsFunction = 91;
constexpr std::int32_t startTriggerListFunction = 92;
constexpr std::int32_t stopTriggerListFunction = 93;
constexpr std::int32_t triggerListStatusFunction = 94;
constexpr std::int32_t numberOfSamplesFunction = 95;
constexpr std::int32_t createTriggerSignalFunction = 96;
constexpr std::int32_t setupTriggerSignalFunction = 101;
constexpr std::int32_t fetchTriggerResultFunction = 102;
constexpr std::int32_t triggerLockFunction = 103;
constexpr std::int32_t skipTriggerListElementFunction = 104;
constexpr std::int32_t simulateInputTriggerFunction = 105;

constexpr std::uint32_t maxTriggerValues = 16;

void requireInitialized(const Grabber& grabber, const char* operation)
{
  if (!grabber.isInitialized())
    throw ProgError(operation, "fg_trigger", __LINE__, "Server is not initialized!");
}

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
  FG::requireInitialized(*this, "Kyb::Grabber::sendTriggerList");
  return callServer(FG::sendTriggerListFunction, FG::fileNameRecord(fileName), {}, log);
}

bool Grabber::getADResults(const QString& fileName, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getADResults");
  return callServer(FG::getADResultsFunction, FG::fileNameRecord(fileName), {}, log);
}

bool Grabber::startTriggerList(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::startTriggerList");
  return callServer(FG::startTriggerListFunction, {}, {}, log);
}

bool Grabber::stopTriggerList(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::stopTriggerList");
  return callServer(FG::stopTriggerListFunction, {}, {}, log);
}

bool Grabber::getTriggerListStatus(FG::TBoxStatus_t* status, int* value, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::getTriggerListStatus");
  char reply[8]{};
  if (!callServer(FG::triggerListStatusFunction, {}, reply, log))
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
  FG::requireInitialized(*this, "Kyb::Grabber::getNumberOfSamples");
  char reply[4]{};
  if (!callServer(FG::numberOfSamplesFunction, {}, reply, log))
    return false;
  std::uint32_t count;
  FG::takeValue(reply, &count);
  *samples = count;
  return true;
}

bool Grabber::createTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e,
                                  std::vector<double>* values, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::createTriggerSignal");
  return FG::fetchTriggerValues(*this, FG::createTriggerSignalFunction, FG::triggerSignalRecord(a, b, c, d, e), values,
                                log);
}

bool Grabber::setupTriggerSignal(unsigned int a, unsigned int b, bool c, bool d, unsigned int e, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setupTriggerSignal");
  return callServer(FG::setupTriggerSignalFunction, FG::triggerSignalRecord(a, b, c, d, e), {}, log);
}

bool Grabber::fetchTriggerResult(std::vector<double>* values, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::fetchTriggerResult");
  return FG::fetchTriggerValues(*this, FG::fetchTriggerResultFunction, {}, values, log);
}

bool Grabber::setTriggerLock(bool lock, ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::setTriggerLock");
  if (lock == m_triggerLock)
    return true;
  const char request[1]{static_cast<char>(lock)};
  if (!callServer(FG::triggerLockFunction, request, {}, log))
    return false;
  m_triggerLock = lock;
  return true;
}

bool Grabber::skipTriggerListElement(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::skipTriggerListElement");
  return callServer(FG::skipTriggerListElementFunction, {}, {}, log);
}

bool Grabber::simulateInputTrigger(ErrorLog* log)
{
  FG::requireInitialized(*this, "Kyb::Grabber::simulateInputTrigger");
  return callServer(FG::simulateInputTriggerFunction, {}, {}, log);
}

} // namespace Kyb
