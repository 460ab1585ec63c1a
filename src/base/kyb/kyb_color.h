#pragma once

#include "kyb_global.h"

#include <cstdint>
#include <iosfwd>

namespace Kyb
{
// A colour with opacity in four bytes; alpha 255 is opaque. Streams store
// exactly these four bytes in the order r, g, b, a.
struct KYB_EXPORT Color
{
  Color() = default; // the bytes stay unset, as for any plain structure
  Color(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = 255)
      : r(red),
        g(green),
        b(blue),
        a(alpha)
  {}

  bool operator==(const Color& other) const = default;

  // Luminance with weights that add up to 256, so white stays 255.
  std::uint8_t toGray8() const { return static_cast<std::uint8_t>((76 * r + 135 * g + 45 * b) >> 8); }
  // The colour a third of the way to white; alpha is kept.
  Color fadeColor() const;

  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
  std::uint8_t a;
};

// Orders colours for sorted containers: by r, then g, b and a.
struct KYB_EXPORT ColorCmp
{
  bool operator()(const Color& first, const Color& second) const;
};

// Text form "r g b a" of the system's space-separated text files.
KYB_EXPORT std::ostream& operator<<(std::ostream& out, const Color& color);
// Changes the colour only when all four numbers were read.
KYB_EXPORT std::istream& operator>>(std::istream& in, Color& color);

} // namespace Kyb
