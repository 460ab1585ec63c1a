#include "fft_2d.h"

#include "image16.h"
#include "image8.h"
#include "imagecolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

namespace
{
using Kyb::FFT1d;
using Kyb::FFT2d;
using V = Kyb::BaVec2d<double>;
using Complex = std::complex<long double>;

std::vector<double> randomSamples(std::size_t count, unsigned int seed)
{
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> data(count);
  for (double& v : data)
    v = value(random);
  return data;
}

// Direct sum with the positive exponent for the forward transform.
std::vector<Complex> directTransform(const std::vector<Complex>& x, int sign)
{
  const std::size_t n = x.size();
  std::vector<Complex> out(n);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t j = 0; j < n; ++j)
    {
      const long double angle = sign * 2.0L * M_PIl * ((j * k) % n) / n;
      out[k] += x[j] * Complex(std::cos(angle), std::sin(angle));
    }
  return out;
}

// The transform exactly as written down: positions 1 .. 2n, passes over the
// whole array, the twiddle recurrence per pass. The library reorders the
// loops; its results must not differ in a single bit.
void literalTransform(double* d1, std::size_t n, std::size_t stride, int sign)
{
  auto at = [&](std::size_t p) -> double& { return d1[((p - 1) / 2) * stride + (p - 1) % 2]; };
  const std::size_t nn = 2 * n;
  std::size_t j = 1;
  for (std::size_t i = 1; i < nn; i += 2)
  {
    if (j > i)
    {
      std::swap(at(j), at(i));
      std::swap(at(j + 1), at(i + 1));
    }
    std::size_t m = n;
    while (m >= 2 && j > m)
    {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  for (std::size_t mmax = 2; nn > mmax;)
  {
    const std::size_t istep = 2 * mmax;
    const double theta = sign * (6.28318530717959 / mmax);
    double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
    double wr = 1.0, wi = 0.0;
    for (std::size_t m = 1; m < mmax; m += 2)
    {
      for (std::size_t i = m; i <= nn; i += istep)
      {
        const std::size_t k = i + mmax;
        const double tr = wr * at(k) - wi * at(k + 1);
        const double ti = wr * at(k + 1) + wi * at(k);
        at(k) = at(i) - tr;
        at(k + 1) = at(i + 1) - ti;
        at(i) += tr;
        at(i + 1) += ti;
      }
      wr = (wtemp = wr) * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

void expectBitEqual(const std::vector<double>& expected, const std::vector<double>& actual)
{
  ASSERT_EQ(expected.size(), actual.size());
  EXPECT_EQ(0, std::memcmp(expected.data(), actual.data(), expected.size() * sizeof(double)));
}

TEST(FFT1d, SingleSampleIsUnchanged)
{
  std::vector<double> data{1.0, 0.0};
  FFT1d::forward_0(data);
  EXPECT_EQ((std::vector<double>{1.0, 0.0}), data);
  FFT1d::reverse_0(data);
  EXPECT_EQ((std::vector<double>{1.0, 0.0}), data);
}

TEST(FFT1d, ImpulseGivesThePositiveExponent)
{
  const std::size_t n = 16;
  std::vector<double> data(2 * n, 0.0);
  data[2] = 1.0;
  FFT1d::forward_0(data);
  for (std::size_t k = 0; k < n; ++k)
  {
    EXPECT_NEAR(std::cos(2 * M_PI * k / n), data[2 * k], 1e-13);
    EXPECT_NEAR(std::sin(2 * M_PI * k / n), data[2 * k + 1], 1e-13);
  }
}

TEST(FFT1d, AgreesWithTheDirectSum)
{
  for (std::size_t n : {2u, 8u, 64u, 512u})
  {
    std::vector<double> data = randomSamples(2 * n, unsigned(n));
    std::vector<Complex> x(n);
    for (std::size_t k = 0; k < n; ++k)
      x[k] = Complex(data[2 * k], data[2 * k + 1]);
    for (int sign : {1, -1})
    {
      std::vector<double> transformed = data;
      sign > 0 ? FFT1d::forward_0(transformed) : FFT1d::reverse_0(transformed);
      const std::vector<Complex> expected = directTransform(x, sign);
      const double scale = sign > 0 ? 1.0 : 1.0 / n;
      for (std::size_t k = 0; k < n; ++k)
      {
        EXPECT_NEAR(double(expected[k].real()) * scale, transformed[2 * k], 1e-11 * n) << n << " " << k;
        EXPECT_NEAR(double(expected[k].imag()) * scale, transformed[2 * k + 1], 1e-11 * n) << n << " " << k;
      }
    }
  }
}

TEST(FFT1d, ResultsAreThoseOfThePlainPassOrderBitForBit)
{
  for (std::size_t n : {4u, 2048u, 1u << 15})
  {
    const std::vector<double> input = randomSamples(2 * n + 1, 7);
    for (int sign : {1, -1})
    {
      std::vector<double> expected = input;
      literalTransform(expected.data() + 1, n, 2, sign);
      std::vector<double> actual = input;
      if (sign > 0)
        FFT1d::forward(actual);
      else
      {
        FFT1d::reverse(actual);
        for (std::size_t i = 1; i < expected.size(); ++i)
          expected[i] *= 2.0 / double(expected.size() - 1);
      }
      expectBitEqual(expected, actual);
    }
  }
}

TEST(FFT1d, RoundTripLeavesElementZeroAlone)
{
  const std::vector<double> input = randomSamples(2 * 256 + 1, 9);
  std::vector<double> data = input;
  data[0] = 42.0;
  FFT1d::forward(data);
  FFT1d::reverse(data);
  EXPECT_EQ(42.0, data[0]);
  for (std::size_t i = 1; i < data.size(); ++i)
    EXPECT_NEAR(input[i], data[i], 1e-14);
}

TEST(FFT2d, ResultsAreRowsThenColumnsOfThePlainTransformBitForBit)
{
  for (std::size_t n : {2u, 64u, 256u})
  {
    const std::vector<double> input = randomSamples(2 * n * n + 1, 11);
    std::vector<double> expected = input;
    for (std::size_t r = 0; r < n; ++r)
      literalTransform(expected.data() + 1 + 2 * r * n, n, 2, 1);
    for (std::size_t c = 0; c < n; ++c)
      literalTransform(expected.data() + 1 + 2 * c, n, 2 * n, 1);
    std::vector<double> actual = input;
    FFT2d::forward(actual);
    expectBitEqual(expected, actual);
  }
}

TEST(FFT2d, ForwardThenReverseMultipliesByTheSampleCount)
{
  const std::size_t n = 32;
  const std::vector<double> input = randomSamples(2 * n * n + 1, 12);
  std::vector<double> data = input;
  FFT2d::forward(data);
  FFT2d::reverse(data);
  for (std::size_t i = 1; i < data.size(); ++i)
    EXPECT_NEAR(input[i] * n * n, data[i], 1e-11);
}

TEST(FFT2d, FoldIsTheProductWithTheConjugate)
{
  const std::vector<double> a{0.0, 1, 2, -3, 0.5}, b{7.0, 4, -1, 2, 2};
  const std::vector<double> product = FFT2d::fold(a, b);
  const std::complex<double> first = std::complex<double>(1, 2) * std::conj(std::complex<double>(4, -1));
  const std::complex<double> second = std::complex<double>(-3, 0.5) * std::conj(std::complex<double>(2, 2));
  EXPECT_EQ((std::vector<double>{0.0, first.real(), first.imag(), second.real(), second.imag()}), product);
}

// Random grey values, fixed per position: the correlation of two windows of
// this texture peaks sharply where they show the same content.
double texture(int x, int y)
{
  std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return double(h & 255u);
}

template <class ImageType>
std::unique_ptr<ImageType> texturedImage(int shiftX, int shiftY)
{
  auto image = std::make_unique<ImageType>(128, 96);
  for (unsigned int y = 0; y < 96; ++y)
    for (unsigned int x = 0; x < 128; ++x)
      image->setPixel(x, y, typename ImageType::Pixel(texture(int(x) - shiftX, int(y) - shiftY)));
  return image;
}

TEST(FFT2dDisplacement, KnownShiftIsFound)
{
  const auto first = texturedImage<Kyb::Image8>(0, 0), second = texturedImage<Kyb::Image8>(3, -2);
  for (unsigned int size : {16u, 32u, 64u})
  {
    V d(0, 0);
    EXPECT_TRUE(FFT2d::computeDisplacement(first.get(), V(60, 45), second.get(), V(60, 45), size, &d)) << size;
    EXPECT_EQ(V(3, -2), d) << size;
  }
  const auto first16 = texturedImage<Kyb::Image16>(0, 0), second16 = texturedImage<Kyb::Image16>(-5, 4);
  V d(0, 0);
  EXPECT_TRUE(FFT2d::computeDisplacement(first16.get(), V(64, 48), second16.get(), V(64, 48), 32, &d));
  EXPECT_EQ(V(-5, 4), d);
  // Half the window away the peak wraps to -N/2: beyond the 0.4 N limit.
  const auto half = texturedImage<Kyb::Image8>(8, 0);
  EXPECT_FALSE(FFT2d::computeDisplacement(first.get(), V(60, 45), half.get(), V(60, 45), 16, &d));
  EXPECT_EQ(V(8, 0), d);
}

TEST(FFT2dDisplacement, FractionalCentresCarryTheirFractions)
{
  const auto first = texturedImage<Kyb::Image8>(0, 0), second = texturedImage<Kyb::Image8>(10, 0);
  V d(0, 0);
  EXPECT_TRUE(FFT2d::computeDisplacement(first.get(), V(40.7, 40.2), second.get(), V(50.3, 40.9), 32, &d));
  EXPECT_NEAR(9.6, d.x, 1e-12);
  EXPECT_NEAR(0.7, d.y, 1e-12);
}

TEST(FFT2dDisplacement, IdenticalZeroAndTinyWindows)
{
  const auto owned = texturedImage<Kyb::Image8>(0, 0);
  const Kyb::Image8& image = *owned;
  V d(9, 9);
  EXPECT_TRUE(FFT2d::computeDisplacement(&image, V(50, 50), &image, V(50, 50), 4, &d));
  EXPECT_EQ(V(0, 0), d);
  EXPECT_FALSE(FFT2d::computeDisplacement(&image, V(50, 50), &image, V(50, 50), 2, &d));
  Kyb::Image8 zeros(64, 64);
  for (unsigned int y = 0; y < 64; ++y)
    for (unsigned int x = 0; x < 64; ++x)
      zeros.setPixel(x, y, 0);
  EXPECT_TRUE(FFT2d::computeDisplacement(&zeros, V(20, 20), &zeros, V(30, 25), 16, &d));
  EXPECT_EQ(V(10, 5), d);
}

TEST(FFT2dDisplacement, WindowsMustLieInsideTheImage)
{
  const auto owned = texturedImage<Kyb::Image8>(0, 0);
  const Kyb::Image8& image = *owned;
  EXPECT_EQ(2u * 16 * 16 + 1, FFT2d::fillDataFromImage(&image, V(8, 8), 16).size());
  EXPECT_EQ(2u * 16 * 16 + 1, FFT2d::fillDataFromImage(&image, V(120, 88), 16).size());
  EXPECT_TRUE(FFT2d::fillDataFromImage(&image, V(7.5, 30), 16).empty());
  EXPECT_TRUE(FFT2d::fillDataFromImage(&image, V(30, 88.5), 16).empty());
  V d(1, 2);
  EXPECT_FALSE(FFT2d::computeDisplacement(&image, V(7.5, 30), &image, V(30, 30), 16, &d));
  EXPECT_EQ(V(1, 2), d);
  // The window's samples are the raw grey values, line by line.
  const std::vector<double> window = FFT2d::fillDataFromImage(&image, V(10.9, 20.2), 4);
  EXPECT_EQ(0.0, window[0]);
  EXPECT_EQ(double(image.getPixel(8, 18)), window[1]);
  EXPECT_EQ(double(image.getPixel(9, 18)), window[3]);
  EXPECT_EQ(double(image.getPixel(8, 19)), window[9]);
  EXPECT_EQ(0.0, window[2]);
}

using FFTDeathTest = testing::Test;

TEST(FFTDeathTest, MisuseIsAProgramError)
{
  const Kyb::Image8 grey(32, 32);
  const Kyb::Image16 grey16(32, 32);
  const Kyb::ImageColor colour(32, 32);
  const struct
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[&] { FFT2d::fillDataFromImage(&grey, V(16, 16), 0); }, "invalid FFT size"},
      {[&] { FFT2d::fillDataFromImage(&grey, V(16, 16), 1); }, "invalid FFT size"},
      {[&] { FFT2d::fillDataFromImage(&grey, V(16, 16), 3); }, "invalid FFT size"},
      {[&] { FFT2d::fillDataFromImage(&grey, V(16, 16), 48); }, "invalid FFT size"},
      {[&] { FFT2d::fillDataFromImage(&colour, V(16, 16), 8); }, "no FFT on color images"},
      {[&] {
         FFT2d::fold({0, 1, 2}, {0, 1, 2, 3, 4});
       },
       "unequal number of data elements"},
      {[&] {
         V d;
         FFT2d::computeDisplacement(&grey, V(16, 16), &grey16, V(16, 16), 8, &d);
       },
       "mismatching image types"},
      {[&] {
         std::vector<double> d(6);
         FFT1d::forward_0(d);
       },
       "invalid FFT size"},
      {[&] {
         std::vector<double> d;
         FFT1d::forward(d);
       },
       "invalid FFT size"},
      {[&] {
         std::vector<double> d(2 * 9 + 1);
         FFT2d::forward(d);
       },
       "invalid FFT size"},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message) << c.message;
}
} // namespace
