#pragma once

#include "KybGrabber.h"
#include "fg_client_connections.h"
#include "kyb_error.h"

#include <cstdint>
#include <span>

namespace Kyb::FG
{
// Sends a command of one of the server's modules (tracker, software trigger):
// a refusal with a code of the module's range 0xN0000 to 0xNFFFF goes to the
// module's own translation, any other to the grabber's.
template <typename TranslateModuleCode>
bool sendModuleCommand(Grabber* grabber, std::int32_t function, std::span<const char> request, std::span<char> reply,
                       ErrorLog* log, std::int32_t moduleRange, TranslateModuleCode translateModuleCode)
{
  if (!grabber || !grabber->isInitialized())
    KYB_PROG_ERROR("FG object is not initialized!");
  int code = 0;
  if (grabber->getCommandConnection()->callServer(function, request, reply, &code))
    return true;
  if ((code >> 16) == (moduleRange >> 16))
    translateModuleCode(code, log);
  else
    grabber->translateResultCode(code, log, false);
  return false;
}

} // namespace Kyb::FG
