#include "ABMSubgray.h"

#include "image16.h"
#include "image8.h"
#include "kyb_error.h"

#include <cmath>

namespace Kyb::ABM
{

namespace
{
// Integer and fractional parts of a position in pixel-centre coordinates.
struct Cell
{
  Cell(const BaVec2d<double>& p)
  {
    const double X = p.x - 0.5;
    const double Y = p.y - 0.5;
    i0 = int(X);
    j0 = int(Y);
    fx = X - i0;
    fy = Y - j0;
  }
  int i0;
  int j0;
  double fx;
  double fy;
};

[[noreturn]] void invalidType(const char* function)
{
  throw ProgError(function, "ABMSubgray", __LINE__, "Invalid image type");
}

// Calls f with the pixel matrix of an 8- or 16-bit image.
template <class F>
double withPixels(const Image* image, const char* function, const F& f)
{
  switch (image->getType())
  {
  case Image::TYPE_IMAGE8:
    return f(*static_cast<const Image8*>(image)->getMatrix());
  case Image::TYPE_IMAGE16:
    return f(*static_cast<const Image16*>(image)->getMatrix());
  default:
    invalidType(function);
  }
}

double cube(double t)
{
  return t > 0.0 ? t * t * t : 0.0;
}
double square(double t)
{
  return t > 0.0 ? t * t : 0.0;
}
double sign(double t)
{
  return t > 0.0 ? 1.0 : (t < 0.0 ? -1.0 : 0.0);
}
} // namespace

Interpolator::Interpolator(const Image* image) : image(image), width(image->getWidth()), height(image->getHeight()) {}

Interpolator::~Interpolator() = default;

bool Interpolator::isInside(const BaVec2d<double>& p) const
{
  return p.x >= 2.0 && p.x < double(std::uint32_t(width - 2)) && p.y >= 2.0 && p.y < double(std::uint32_t(height - 2));
}

double SubpixelBilinear::interpolate(const BaVec2d<double>& p, double* dx, double* dy) const
{
  const Cell c(p);
  const double a00 = (1 - c.fx) * (1 - c.fy);
  const double a10 = c.fx * (1 - c.fy);
  const double a01 = (1 - c.fx) * c.fy;
  const double a11 = c.fx * c.fy;
  return withPixels(image, "Kyb::ABM::SubpixelBilinear::interpolate", [&](const auto& m) {
    const auto B = [&](int i, int j) {
      return a00 * double(m[j][i]) + a10 * double(m[j][i + 1]) + a01 * double(m[j + 1][i]) +
             a11 * double(m[j + 1][i + 1]);
    };
    if (dx)
      *dx = (B(c.i0 + 1, c.j0) - B(c.i0 - 1, c.j0)) * 0.5;
    if (dy)
      *dy = (B(c.i0, c.j0 + 1) - B(c.i0, c.j0 - 1)) * 0.5;
    return B(c.i0, c.j0);
  });
}

namespace
{
double bsplineWeight(double t)
{
  return (cube(2 + t) - 4 * cube(1 + t) + 6 * cube(t) - 4 * cube(t - 1)) / 6;
}

double bsplineDerivative(double t)
{
  return (square(2 + t) - 4 * square(1 + t) + 6 * square(t) - 4 * square(t - 1)) * 0.5;
}

double mitchellWeight(double t)
{
  const double a = std::fabs(t);
  if (a <= 1.0)
    return 7.0 / 6.0 * a * a * a - 2 * t * t + 8.0 / 9.0;
  return 2 * t * t - 7.0 / 18.0 * a * a * a - 10.0 / 3.0 * a + 16.0 / 9.0;
}

double mitchellDerivative(double t)
{
  const double a = std::fabs(t);
  if (a <= 1.0)
    return 3.5 * a * t - 4 * t;
  return 4 * t - 7.0 / 6.0 * a * t - 10.0 / 3.0 * sign(t);
}

double catmullWeight(double t)
{
  const double a = std::fabs(t);
  if (a <= 1.0)
    return 1.5 * a * a * a - 2.5 * t * t + 1;
  return 2.5 * t * t - 0.5 * a * a * a - 4 * a + 2;
}

double catmullDerivative(double t)
{
  const double a = std::fabs(t);
  if (a <= 1.0)
    return 4.5 * a * t - 5 * t;
  return 5 * t - 1.5 * a * t - 4 * sign(t);
}

// The 4 x 4 convolution with kernel k and its derivative dk; the concrete
// kernels pass their own functions so that they are inlined in the hot loop.
template <class Kernel, class Derivative>
double convolve(const Image* image, const BaVec2d<double>& p, double* dx, double* dy, const Kernel& k,
                const Derivative& dk)
{
  const Cell c(p);
  double u[4], v[4], du[4] = {}, dv[4] = {};
  for (int m = 0; m < 4; ++m)
  {
    u[m] = k((m - 1) - c.fx);
    v[m] = k(c.fy - (m - 1));
    if (dx)
      du[m] = -dk((m - 1) - c.fx);
    if (dy)
      dv[m] = dk(c.fy - (m - 1));
  }
  return withPixels(image, "Kyb::ABM::SubpixelBicubic::interpolate", [&](const auto& matrix) {
    double value = 0.0, gx = 0.0, gy = 0.0;
    for (int n = 0; n < 4; ++n)
    {
      const auto* row = matrix[c.j0 + n - 1] + (c.i0 - 1);
      double rowValue = 0.0, rowDx = 0.0;
      for (int m = 0; m < 4; ++m)
      {
        rowValue += double(row[m]) * u[m];
        rowDx += double(row[m]) * du[m];
      }
      value += rowValue * v[n];
      gx += rowDx * v[n];
      gy += rowValue * dv[n];
    }
    if (dx)
      *dx = gx;
    if (dy)
      *dy = gy;
    return value;
  });
}
} // namespace

double SubpixelBicubic::interpolate(const BaVec2d<double>& p, double* dx, double* dy) const
{
  return convolve(
      image, p, dx, dy, [this](double t) { return weight(t); }, [this](double t) { return weightDerivative(t); });
}

double SubpixelBSpline::interpolate(const BaVec2d<double>& p, double* dx, double* dy) const
{
  return convolve(image, p, dx, dy, bsplineWeight, bsplineDerivative);
}

double SubpixelBSpline::weight(double t) const
{
  return bsplineWeight(t);
}

double SubpixelBSpline::weightDerivative(double t) const
{
  return bsplineDerivative(t);
}

double SubpixelMitchellOpt::interpolate(const BaVec2d<double>& p, double* dx, double* dy) const
{
  return convolve(image, p, dx, dy, mitchellWeight, mitchellDerivative);
}

double SubpixelMitchellOpt::weight(double t) const
{
  return mitchellWeight(t);
}

double SubpixelMitchellOpt::weightDerivative(double t) const
{
  return mitchellDerivative(t);
}

double SubpixelCatmull::interpolate(const BaVec2d<double>& p, double* dx, double* dy) const
{
  return convolve(image, p, dx, dy, catmullWeight, catmullDerivative);
}

double SubpixelCatmull::weight(double t) const
{
  return catmullWeight(t);
}

double SubpixelCatmull::weightDerivative(double t) const
{
  return catmullDerivative(t);
}

Interpolator* createInterpolator(const Image* image, Interpolation_t method)
{
  switch (method)
  {
  case INTERPOLATION_BILINEAR:
    return new SubpixelBilinear(image);
  case INTERPOLATION_BSPLINE:
    return new SubpixelBSpline(image);
  case INTERPOLATION_MITCHELL:
    return new SubpixelMitchellOpt(image);
  case INTERPOLATION_CATMULL:
    return new SubpixelCatmull(image);
  }
  return nullptr;
}

double findSubgray(const Image* image, const BaVec2d<double>& p, double* dx, double* dy, Interpolation_t method)
{
  switch (method)
  {
  case INTERPOLATION_BILINEAR:
    return SubpixelBilinear(image).interpolate(p, dx, dy);
  case INTERPOLATION_BSPLINE:
    return SubpixelBSpline(image).interpolate(p, dx, dy);
  case INTERPOLATION_MITCHELL:
    return SubpixelMitchellOpt(image).interpolate(p, dx, dy);
  case INTERPOLATION_CATMULL:
    return SubpixelCatmull(image).interpolate(p, dx, dy);
  }
  return 0.0;
}

} // namespace Kyb::ABM
