#pragma once

#include "fg_server_global.h"

namespace FGStandIn
{
// Function numbers the stand-in treats specially.
enum Function : int
{
  FN_CLOSE_SERVER = 14,
  FN_CLOSE_NOTICE = 17,
  FN_IMAGE_HEADER = 33,
  FN_IMAGE_PIECE = 34,
  FN_ALLOCATE_BUFFER = 54,
  FN_FREE_BUFFER = 55,
  FN_LOCK_BUFFER = 56,
  FN_MULTI_SNAP = 57,
  FN_READ_PIXEL = 123,
  FN_PLACE_SEQUENCE_IMAGES = 131,
  FN_HANDSHAKE = 65535
};

// Byte size of the fixed result record the client reads after a zero status;
// 0 for functions without a result record and for unknown functions.
FGSERVER_EXPORT unsigned int resultRecordSize(int function);

} // namespace FGStandIn
