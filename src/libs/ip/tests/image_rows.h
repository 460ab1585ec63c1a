#pragma once

// Small images written and read as rows of pixel values, for the image
// processing tests.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"
#include "kyb_ip.h"

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace Kyb::IP::Test
{

template <class Img>
using Pixel = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<const Img&>().getPixel(0, 0))>>;

template <class Img>
using Rows = std::vector<std::vector<Pixel<Img>>>;

template <class Img>
std::unique_ptr<Img> imageFromRows(const Rows<Img>& rows, unsigned bpp = 0)
{
  const unsigned height = unsigned(rows.size());
  const unsigned width = height ? unsigned(rows[0].size()) : 0;
  auto image = std::make_unique<Img>(width, height, QString());
  if constexpr (requires { image->setBpp(bpp); })
    if (bpp)
      image->setBpp(bpp);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      image->setPixel(x, y, rows[y][x]);
  return image;
}

template <class Img>
std::unique_ptr<Img> filledImage(unsigned width, unsigned height, Pixel<Img> value, unsigned bpp = 0)
{
  return imageFromRows<Img>(Rows<Img>(height, std::vector<Pixel<Img>>(width, value)), bpp);
}

// The rows of a result that must be of class Img.
template <class Img>
Rows<Img> rowsOf(const Image* result)
{
  const auto* image = dynamic_cast<const Img*>(result);
  if (!image)
    return {};
  Rows<Img> rows(image->getHeight(), std::vector<Pixel<Img>>(image->getWidth()));
  for (unsigned y = 0; y < image->getHeight(); ++y)
    for (unsigned x = 0; x < image->getWidth(); ++x)
      rows[y][x] = image->getPixel(x, y);
  return rows;
}

// Results belong to the caller.
using Owned = std::unique_ptr<Image>;

} // namespace Kyb::IP::Test
