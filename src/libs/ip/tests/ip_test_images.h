#pragma once

// Small images written as rows of numbers, read back the same way, and the
// OpenCV views of them that serve as an independent oracle.

#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Kyb::IP::Test
{
using Rows = std::vector<std::vector<std::uint32_t>>;

template <class I>
std::unique_ptr<I> makeImage(const Rows& rows)
{
  const auto height = static_cast<std::uint32_t>(rows.size());
  const auto width = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size());
  auto image = std::make_unique<I>(width, height, QString("source.tif"));
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image->setPixel(x, y, static_cast<typename I::Pixel>(rows[y][x]));
  return image;
}

template <class I>
std::unique_ptr<I> makeImage(const Rows& rows, std::uint32_t bpp)
{
  auto image = makeImage<I>(rows);
  image->setBpp(bpp);
  return image;
}

template <class I>
Rows pixelsOf(const I& image)
{
  Rows rows(image.getHeight(), std::vector<std::uint32_t>(image.getWidth()));
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      rows[y][x] = image.getPixel(x, y);
  return rows;
}

// The pixels of an image of class I; fails the test when it is of another class.
template <class I>
Rows pixelsOf(const Image* image)
{
  const auto* typed = dynamic_cast<const I*>(image);
  EXPECT_NE(typed, nullptr);
  return typed ? pixelsOf(*typed) : Rows();
}

// Seeded noise in 0..largest.
template <class I>
std::unique_ptr<I> noiseImage(std::uint32_t width, std::uint32_t height, std::uint32_t largest, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> value(0, largest);
  Rows rows(height, std::vector<std::uint32_t>(width));
  for (auto& row : rows)
    for (auto& pixel : row)
      pixel = value(random);
  return makeImage<I>(rows);
}

// A copy of the pixels as an OpenCV matrix of the matching depth.
template <class I>
cv::Mat toMat(const I& image)
{
  constexpr int depth = sizeof(typename I::Pixel) == 1 ? CV_8U : CV_16U;
  cv::Mat mat(static_cast<int>(image.getHeight()), static_cast<int>(image.getWidth()), depth);
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      mat.at<typename I::Pixel>(static_cast<int>(y), static_cast<int>(x)) = image.getPixel(x, y);
  return mat;
}

template <class Pixel>
Rows rowsOf(const cv::Mat& mat)
{
  Rows rows(mat.rows, std::vector<std::uint32_t>(mat.cols));
  for (int y = 0; y < mat.rows; ++y)
    for (int x = 0; x < mat.cols; ++x)
      rows[y][x] = mat.at<Pixel>(y, x);
  return rows;
}

// The death-test pattern of a rejected argument: message, reporting function
// and source name.
inline std::string report(const std::string& message, const std::string& function, const std::string& source)
{
  return "Internal program error: " + message + ".*in function " + function + ".*in file " + source + " line";
}

} // namespace Kyb::IP::Test
