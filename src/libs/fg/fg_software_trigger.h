#pragma once

#include "fg_global.h"

#include <QString>
#include <cstdint>
#include <span>

namespace Kyb
{
class ErrorLog;
class Grabber;
class Time;

namespace FG
{
// Commands of the server's software trigger. Its result codes are 0x20000 to
// 0x2FFFF.
class KYBFGRABBER_EXPORT SoftwareTriggerCommands
{
public:
  explicit SoftwareTriggerCommands(Grabber* grabber) : m_grabber(grabber) {}

  // Appends the code's message and closes the log entry.
  void translateSWTriggerResultCode(std::int32_t code, ErrorLog* log) const;
  static QString getAllResultCodes();

  // The meaning of the arguments and values is the server's.
  bool queryMaxFPS(unsigned int a, unsigned int* maxFPS, ErrorLog* log) const;
  bool start(unsigned int a, unsigned int b, ErrorLog* log) const;
  bool queryStatus(bool* active, unsigned int* first, unsigned int* second, ErrorLog* log) const;
  bool stop(ErrorLog* log) const;
  bool queryMaxShutterByFPS(unsigned int a, unsigned int b, Time* time, ErrorLog* log) const;

private:
  // Refusals of the software trigger get its own messages, others the grabber's.
  bool send(std::int32_t function, std::span<const char> request, std::span<char> reply, ErrorLog* log) const;

  Grabber* m_grabber;
};

} // namespace FG
} // namespace Kyb
