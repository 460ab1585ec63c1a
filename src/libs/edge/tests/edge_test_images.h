#pragma once

// Small grey test images drawn from a function of the pixel position.

#include "image16.h"
#include "image32.h"
#include "image8.h"

#include <cstdint>
#include <memory>

namespace Kyb::EdgeTest
{

template <class I, class F>
std::unique_ptr<I> drawImage(std::uint32_t width, std::uint32_t height, F&& value)
{
  auto img = std::make_unique<I>(width, height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      img->setPixel(x, y, static_cast<typename I::Pixel>(value(x, y)));
  return img;
}

// Columns left of `edgeColumn` at `dark`, the others at `bright`: an ideal
// step along the line x = edgeColumn.
template <class I>
std::unique_ptr<I> verticalStep(std::uint32_t width, std::uint32_t height, std::uint32_t edgeColumn, std::uint32_t dark,
                                std::uint32_t bright)
{
  return drawImage<I>(width, height, [=](std::uint32_t x, std::uint32_t) { return x < edgeColumn ? dark : bright; });
}

} // namespace Kyb::EdgeTest
