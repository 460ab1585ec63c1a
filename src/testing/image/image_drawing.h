#pragma once

// Small test images drawn from a function of the pixel position.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Kyb::ImageTest
{

// The pixel type of an image class.
template <class Img>
using Pixel = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const Img&>().getPixel(0, 0))>>;

template <class Img, class F>
std::unique_ptr<Img> drawImage(std::uint32_t width, std::uint32_t height, F&& value, const QString& name = QString())
{
  auto image = std::make_unique<Img>(width, height, name);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image->setPixel(x, y, static_cast<Pixel<Img>>(value(x, y)));
  return image;
}

// Columns left of `edgeColumn` at `dark`, the others at `bright`: an ideal
// step along the line x = edgeColumn.
template <class Img>
std::unique_ptr<Img> verticalStep(std::uint32_t width, std::uint32_t height, std::uint32_t edgeColumn,
                                  std::uint32_t dark, std::uint32_t bright)
{
  return drawImage<Img>(width, height, [=](std::uint32_t x, std::uint32_t) { return x < edgeColumn ? dark : bright; });
}

} // namespace Kyb::ImageTest
