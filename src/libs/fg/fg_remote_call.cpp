#include "fg_remote_call.h"

#include "KybGrabber.h"

namespace Kyb::FG
{
namespace
{
constexpr std::int32_t connectionBrokenCode = 3;
}

bool callServer(Grabber& grabber, std::int32_t /*function*/, std::span<const char> /*request*/,
                std::span<char> /*reply*/, ErrorLog* log, std::int32_t* code)
{
  // This grabber has no command connection: every call counts as a broken connection.
  if (code)
    *code = connectionBrokenCode;
  grabber.translateResultCode(connectionBrokenCode, log, false);
  return false;
}

} // namespace Kyb::FG
