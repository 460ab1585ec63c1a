#pragma once

#include "fg_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
class ErrorLog;
class Grabber;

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

private:
  Grabber* m_grabber;
};

} // namespace FG
} // namespace Kyb
