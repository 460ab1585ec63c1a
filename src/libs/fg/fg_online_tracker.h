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
// Commands of the server's online tracker. Its result codes are 0x10000 to
// 0x1FFFF.
class KYBFGRABBER_EXPORT OnlineTrackerCommands
{
public:
  explicit OnlineTrackerCommands(Grabber* grabber) : m_grabber(grabber) {}

  // Appends the code's message and closes the log entry.
  void translateTrackerResultCode(std::int32_t code, ErrorLog* log) const;
  static QString getAllResultCodes();

private:
  Grabber* m_grabber;
};

} // namespace FG
} // namespace Kyb
