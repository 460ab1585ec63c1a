#pragma once

// Small images written and read as rows of pixel values: typed rows of one
// image class, or plain numbers that serve every class alike.

#include "image_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Kyb::ImageTest
{

template <class Img>
using Rows = std::vector<std::vector<Pixel<Img>>>;

// Pixel values as numbers, whatever the image class.
using Values = std::vector<std::vector<std::uint32_t>>;

// Results belong to the caller.
using Owned = std::unique_ptr<Image>;

template <class Img, class Grid>
std::unique_ptr<Img> imageOfGrid(const Grid& rows, unsigned bpp, const QString& name)
{
  const auto height = std::uint32_t(rows.size());
  const auto width = std::uint32_t(rows.empty() ? 0 : rows[0].size());
  auto image = drawImage<Img>(
      width, height, [&](std::uint32_t x, std::uint32_t y) { return rows[y][x]; }, name);
  if constexpr (requires { image->setBpp(bpp); })
    if (bpp)
      image->setBpp(bpp);
  return image;
}

template <class Grid, class Img>
Grid gridOf(const Img& image)
{
  Grid rows(image.getHeight(), typename Grid::value_type(image.getWidth()));
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      rows[y][x] = image.getPixel(x, y);
  return rows;
}

// Typed rows; a bpp of 0 keeps the class's default.
template <class Img>
std::unique_ptr<Img> imageFromRows(const Rows<Img>& rows, unsigned bpp = 0)
{
  return imageOfGrid<Img>(rows, bpp, QString());
}

template <class Img>
std::unique_ptr<Img> filledImage(unsigned width, unsigned height, Pixel<Img> value, unsigned bpp = 0)
{
  return imageFromRows<Img>(Rows<Img>(height, std::vector<Pixel<Img>>(width, value)), bpp);
}

// The rows of a result that must be of class Img; empty when it is of another class.
template <class Img>
Rows<Img> rowsOf(const Image* result)
{
  const auto* image = dynamic_cast<const Img*>(result);
  return image ? gridOf<Rows<Img>>(*image) : Rows<Img>();
}

// Seeded noise over the whole range of the pixel type.
template <class Img>
Rows<Img> noiseRows(unsigned width, unsigned height, unsigned seed)
{
  std::mt19937 random(seed);
  Rows<Img> rows(height, std::vector<Pixel<Img>>(width));
  for (auto& row : rows)
    for (auto& pixel : row)
    {
      const std::uint32_t value = random();
      std::memcpy(&pixel, &value, sizeof(pixel));
    }
  return rows;
}

// An image named "source.tif" from numbers.
template <class Img>
std::unique_ptr<Img> makeImage(const Values& values)
{
  return imageOfGrid<Img>(values, 0, QStringLiteral("source.tif"));
}

template <class Img>
std::unique_ptr<Img> makeImage(const Values& values, std::uint32_t bpp)
{
  auto image = makeImage<Img>(values);
  image->setBpp(bpp);
  return image;
}

template <class Img>
Values pixelsOf(const Img& image)
{
  return gridOf<Values>(image);
}

// The pixels of an image of class Img; fails the test when it is of another class.
template <class Img>
Values pixelsOf(const Image* image)
{
  const auto* typed = dynamic_cast<const Img*>(image);
  EXPECT_NE(typed, nullptr);
  return typed ? pixelsOf(*typed) : Values();
}

// Seeded noise in 0..largest.
template <class Img>
std::unique_ptr<Img> noiseImage(std::uint32_t width, std::uint32_t height, std::uint32_t largest, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> value(0, largest);
  Values values(height, std::vector<std::uint32_t>(width));
  for (auto& row : values)
    for (auto& pixel : row)
      pixel = value(random);
  return makeImage<Img>(values);
}

// The death-test pattern of a rejected argument: message, reporting function
// and source name.
inline std::string report(const std::string& message, const std::string& function, const std::string& source)
{
  return "Internal program error: " + message + ".*in function " + function + ".*in file " + source + " line";
}

} // namespace Kyb::ImageTest
