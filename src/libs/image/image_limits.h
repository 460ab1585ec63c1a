#pragma once

#include <cstdint>

namespace Kyb::ImageNS
{
// The largest pixel count that a reader accepts from a file's header: image
// files are outside input, and a hostile header must not make a reader
// allocate gigabytes. 2^28 pixels are 1 GiB of colour pixels.
inline constexpr std::uint64_t MAX_READ_PIXELS = std::uint64_t(1) << 28;

inline bool fitsReadLimit(std::uint64_t width, std::uint64_t height)
{
  return width * height <= MAX_READ_PIXELS;
}
} // namespace Kyb::ImageNS
