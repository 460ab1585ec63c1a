#pragma once

#include "fg_global.h"

#include <QString>
#include <cstdint>

namespace Kyb
{
class ErrorLog;

namespace FG
{
// Commands of the sensor controller behind the server. Its result codes are
// 0x30000 to 0x3FFFF.
class KYBFGRABBER_EXPORT SensorControllerCommands
{
public:
  SensorControllerCommands() = default;
  ~SensorControllerCommands() = default;
  SensorControllerCommands(const SensorControllerCommands&) = default;
  SensorControllerCommands& operator=(const SensorControllerCommands&) = default;

  // Appends the code's message and closes the log entry.
  void translateResultCode(std::int32_t code, ErrorLog* log) const;
  static QString getAllResultCodes();
};

} // namespace FG
} // namespace Kyb
