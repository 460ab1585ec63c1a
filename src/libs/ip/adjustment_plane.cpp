// Least-squares plane p(x, y) = a x + b y + c through the grey values of the
// masked pixels, written into every pixel of an image of the input's class.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace Kyb::IP
{
namespace
{

struct PlaneSums
{
  double n = 0, xx = 0, yy = 0, xy = 0, x = 0, y = 0, gx = 0, gy = 0, g = 0;
};

// Products are exact in 64 bits (32-bit products would wrap for 32-bit grey
// values or coordinates above 65535), then summed in pixel order.
template <class T>
PlaneSums sumMasked(const StorageMatrix<T>& image, const StorageMatrix<std::uint8_t>& mask)
{
  PlaneSums s;
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
    {
      if (mask[y][x] == 0)
        continue;
      const std::uint64_t g = image[y][x];
      s.n += 1;
      s.xx += double(std::uint64_t(x) * x);
      s.yy += double(std::uint64_t(y) * y);
      s.xy += double(std::uint64_t(x) * y);
      s.x += x;
      s.y += y;
      s.gx += double(g * x);
      s.gy += double(g * y);
      s.g += double(g);
    }
  return s;
}

double determinant(double m00, double m01, double m02, double m10, double m11, double m12, double m20, double m21,
                   double m22)
{
  return m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21 - m02 * m11 * m20 - m01 * m10 * m22 - m00 * m12 * m21;
}

struct Plane
{
  double a = 0, b = 0, c = 0;
};

// Normal equations solved by Cramer's rule; false when they do not fix a plane.
bool solvePlane(const PlaneSums& s, Plane& plane)
{
  if (s.n == 0)
    return false;
  const double d = s.n * s.xx * s.yy + 2 * s.x * s.y * s.xy - s.x * s.x * s.yy - s.y * s.y * s.xx - s.n * (s.xy * s.xy);
  if (d == 0)
    return false;
  plane.a = determinant(s.gx, s.xy, s.x, s.gy, s.yy, s.y, s.g, s.y, s.n) / d;
  plane.b = determinant(s.xx, s.gx, s.x, s.xy, s.gy, s.y, s.x, s.g, s.n) / d;
  plane.c = determinant(s.xx, s.xy, s.gx, s.xy, s.yy, s.gy, s.x, s.y, s.g) / d;
  return true;
}

// Truncation toward zero, then the low bits of the integer: no clamping.
template <class T>
T lowBits(double value)
{
  const double whole = std::trunc(value);
  if (std::fabs(whole) < 9.2e18)
    return T(std::uint64_t(std::int64_t(whole)));
  if (!std::isfinite(whole))
    return T(0);
  const double wrapped = std::fmod(whole, 18446744073709551616.0);
  return T(std::uint64_t(wrapped < 0 ? wrapped + 18446744073709551616.0 : wrapped));
}

template <class Img>
Image* fitPlane(const Img& image, const Image8& mask)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  StorageMatrix<T>& out = *result->getMatrix();
  Plane plane;
  if (!solvePlane(sumMasked(*image.getMatrix(), *mask.getMatrix()), plane))
  {
    std::fill(out.begin(), out.end(), T(0));
    return result.release();
  }
  for (std::uint32_t y = 0; y < out.getHeight(); ++y)
    for (std::uint32_t x = 0; x < out.getWidth(); ++x)
      out[y][x] = lowBits<T>(plane.a * x + plane.b * y + plane.c);
  return result.release();
}

} // namespace

Image* createAdjustmentPlane(const Image* img, const Image* mask)
{
  constexpr const char* function = "Kyb::IP::createAdjustmentPlane";
  const auto* mask8 = dynamic_cast<const Image8*>(mask);
  if (!mask8)
    KYB_IP_REPORTER(function, "adjustment_plane").fail("Image8 needed for mask");
  // A null image has no size to compare and goes on to the type report.
  if (img && (img->getWidth() != mask8->getWidth() || img->getHeight() != mask8->getHeight()))
    KYB_IP_REPORTER(function, "adjustment_plane").fail("img und mask müssen gleich groß sein");
  return IPNS::onGreyImage(img, KYB_IP_REPORTER(function, "adjustment_plane"),
                           [&](const auto& image) { return fitPlane(image, *mask8); });
}

} // namespace Kyb::IP
