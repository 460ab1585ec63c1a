#pragma once

// Test images as OpenCV matrices, for the operations that OpenCV has in
// exactly the same form.

#include "image_rows.h"

#include <opencv2/core.hpp>

#include <cstring>

namespace Kyb::IP::Test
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

template <class Img>
Rows<Img> rowsOfMat(const cv::Mat& mat)
{
  Rows<Img> rows(mat.rows, std::vector<Pixel<Img>>(mat.cols));
  for (int y = 0; y < mat.rows; ++y)
    std::memcpy(rows[y].data(), mat.ptr(y), mat.cols * sizeof(Pixel<Img>));
  return rows;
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

} // namespace Kyb::IP::Test
