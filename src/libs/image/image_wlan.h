#pragma once

#include "image_global.h"

namespace Kyb::ImageNS
{
// The scrambled block at the end of a file from the wireless camera.
inline constexpr unsigned WLAN_BLOCK_SIZE = 4096;

// Combines a block of WLAN_BLOCK_SIZE bytes with the camera's key by
// exclusive-or; applied twice it gives the block back.
KYBIMAGE_EXPORT void scrambleWLANBlock(unsigned char* block);
} // namespace Kyb::ImageNS
