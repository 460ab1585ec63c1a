#pragma once

#include "image_global.h"

#include <cstdint>
#include <span>

namespace Kyb::ImageNS
{
// Frame of the lossless JPEG stream inside a DCS660 raw strip: two interleaved
// 12-bit components, so that every decoded line fills one 3048-pixel image row.
inline constexpr unsigned int DCS660_LINES = 2016;
inline constexpr unsigned int DCS660_SAMPLES = 1524;
inline constexpr unsigned int DCS660_ROW_VALUES = 2 * DCS660_SAMPLES;
inline constexpr unsigned int DCS660_CURVE_SIZE = 4096;

// Decodes the DCS660 lossless JPEG stream in `input` into 2016 lines of 3048
// values at the start of `output`, each value mapped through `curve`.
// Returns 0 on success; 1 when output or curve is too small for the frame;
// 256 + 16 + n (start marker), 256 + 32 + n (Huffman table), 256 + 48 + n
// (frame header), 256 + 64 + n (scan header) for the n-th failed header check;
// 512 + n for a fault in the entropy-coded data (2: invalid code, 3: value
// beyond 12 bits).
KYBIMAGE_EXPORT int UncompressImage(std::span<const std::uint8_t> input, std::span<std::uint16_t> output,
                                    std::span<const std::uint16_t> curve);
} // namespace Kyb::ImageNS
