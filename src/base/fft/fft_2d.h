#pragma once

#include "BaVec2d.h"
#include "fft_global.h"

#include <vector>

namespace Kyb
{
class Image;

// In-place complex FFTs on interleaved (real, imaginary) doubles. The sign
// +1 transform sums x_j exp(+2 pi i j k / n). Sizes must be powers of two.
class KYBFFT_EXPORT FFT1d
{
public:
  // Zero-based layout: sample k at elements 2k, 2k + 1.
  static void forward_0(std::vector<double>& data);
  // Inverse and scaled by 1/n.
  static void reverse_0(std::vector<double>& data);
  // One-based layout: element 0 holds no sample; sample k at 2k + 1, 2k + 2.
  static void forward(std::vector<double>& data);
  static void reverse(std::vector<double>& data);

private:
  static void compute_0(std::vector<double>& data, int sign);
  static void compute_1(std::vector<double>& data, int sign);
  static void scale(std::vector<double>& data, int offset);
};

// N x N transforms in the one-based layout (2 N^2 + 1 elements, sample
// (r, c) at 2 (r N + c) + 1), rows along image lines.
class KYBFFT_EXPORT FFT2d
{
public:
  static void forward(std::vector<double>& data);
  // Unscaled: forward then reverse multiplies every sample by N^2.
  static void reverse(std::vector<double>& data);

  // The N x N window around the centre as real samples; empty when it does
  // not lie inside the image.
  static std::vector<double> fillDataFromImage(const Image* image, const BaVec2d<double>& centre, unsigned int size);
  // a * conj(b), sample by sample.
  static std::vector<double> fold(const std::vector<double>& a, const std::vector<double>& b);
  // Whole-pixel shift of the content of the first window in the second by
  // cross-correlation: content at P in the first image is at P + displacement
  // in the second. False when a window does not fit (displacement untouched)
  // or the peak lies 0.4 N or more away.
  static bool computeDisplacement(const Image* first, const BaVec2d<double>& firstCentre, const Image* second,
                                  const BaVec2d<double>& secondCentre, unsigned int size,
                                  BaVec2d<double>* displacement);

private:
  static void compute(std::vector<double>& data, int sign);
};

} // namespace Kyb
