#pragma once

// Test images as OpenCV matrices, for the operations that OpenCV has in
// exactly the same form.

#include "image_rows.h"

#include <opencv2/core.hpp>

#include <cstring>

namespace Kyb::ImageTest
{

// Pixels are copied bit for bit; 32-bit values go into signed 32-bit cells.
template <class Img>
int cvTypeOf()
{
  constexpr std::size_t size = sizeof(Pixel<Img>);
  if constexpr (std::is_same_v<Pixel<Img>, Color>)
    return CV_8UC4;
  else
    return size == 1 ? CV_8UC1 : size == 2 ? CV_16UC1 : CV_32SC1;
}

template <class Img>
cv::Mat matOf(const Rows<Img>& rows)
{
  const int height = int(rows.size());
  const int width = height ? int(rows[0].size()) : 0;
  cv::Mat mat(height, width, cvTypeOf<Img>());
  for (int y = 0; y < height; ++y)
    std::memcpy(mat.ptr(y), rows[y].data(), width * sizeof(Pixel<Img>));
  return mat;
}

// A copy of the pixels of an image.
template <class Img>
cv::Mat toMat(const Img& image)
{
  return matOf<Img>(gridOf<Rows<Img>>(image));
}

template <class Img>
Rows<Img> rowsOfMat(const cv::Mat& mat)
{
  Rows<Img> rows(mat.rows, std::vector<Pixel<Img>>(mat.cols));
  for (int y = 0; y < mat.rows; ++y)
    std::memcpy(rows[y].data(), mat.ptr(y), mat.cols * sizeof(Pixel<Img>));
  return rows;
}

// The cells of a matrix of pixel type P as numbers.
template <class P>
Values valuesOf(const cv::Mat& mat)
{
  Values values(mat.rows, std::vector<std::uint32_t>(mat.cols));
  for (int y = 0; y < mat.rows; ++y)
    for (int x = 0; x < mat.cols; ++x)
      values[y][x] = mat.at<P>(y, x);
  return values;
}

} // namespace Kyb::ImageTest
