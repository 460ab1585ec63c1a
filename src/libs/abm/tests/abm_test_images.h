#pragma once

#include "image8.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace AbmTest
{
// A smooth 8-bit texture of a few overlaid waves, shifted by (sx, sy): the
// content at P in the unshifted texture is at P + (sx, sy).
inline std::unique_ptr<Kyb::Image8> texture(unsigned int width, unsigned int height, double sx, double sy)
{
  auto image = std::make_unique<Kyb::Image8>(width, height);
  for (unsigned int y = 0; y < height; ++y)
    for (unsigned int x = 0; x < width; ++x)
    {
      const double u = x + 0.5 - sx;
      const double v = y + 0.5 - sy;
      const double g = 128 + 45 * std::sin(u * 0.37 + 0.6 * std::sin(v * 0.11)) * std::cos(v * 0.29) +
                       30 * std::sin(u * 0.13 - v * 0.21) + 20 * std::cos(u * 0.07 + v * 0.53);
      image->setPixel(x, y, (unsigned char)std::lround(std::clamp(g, 0.0, 255.0)));
    }
  return image;
}
} // namespace AbmTest
