#pragma once

#include "abm_global.h"
#include "abm_parameter.h"

#include "BaVec2d.h"

#include <cstdint>

namespace Kyb
{
class Image;

namespace ABM
{

// Grey value and gradient of an 8- or 16-bit image at real-valued positions;
// pixel (c, r) holds the value of the point (c + 0.5, r + 0.5). Immutable,
// so one object serves all worker threads of a field.
class KYBABM_EXPORT Interpolator
{
public:
  explicit Interpolator(const Image* image);
  virtual ~Interpolator();

  // True when 2 <= x < width - 2 and 2 <= y < height - 2: every such
  // position is interpolated, with gradient, from pixels of the image.
  virtual bool isInside(const BaVec2d<double>& p) const;
  // p must pass isInside; dx and dy receive the gradient when not null.
  virtual double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const = 0;
  // Least-squares matching divides small corner steps by this factor.
  virtual double getDampingFactor() const { return 1.0; }

protected:
  const Image* image;
  std::uint32_t width;
  std::uint32_t height;
};

class KYBABM_EXPORT SubpixelBilinear : public Interpolator
{
public:
  using Interpolator::Interpolator;
  double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const override;
  // The gradient is a central difference, not the analytic derivative.
  double getDampingFactor() const override { return 1.5; }
};

// Separable 4 x 4 cubic convolution with the kernel of the subclass.
class KYBABM_EXPORT SubpixelBicubic : public Interpolator
{
public:
  using Interpolator::Interpolator;
  double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const override;
  virtual double weight(double t) const = 0;
  virtual double weightDerivative(double t) const = 0;
};

// Cubic B-spline applied to the pixels directly: it smooths.
class KYBABM_EXPORT SubpixelBSpline : public SubpixelBicubic
{
public:
  using SubpixelBicubic::SubpixelBicubic;
  // The same convolution with the kernel inlined.
  double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const override;
  double weight(double t) const override;
  double weightDerivative(double t) const override;
};

// Mitchell-Netravali, B = C = 1/3.
class KYBABM_EXPORT SubpixelMitchellOpt : public SubpixelBicubic
{
public:
  using SubpixelBicubic::SubpixelBicubic;
  // The same convolution with the kernel inlined.
  double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const override;
  double weight(double t) const override;
  double weightDerivative(double t) const override;
};

// Catmull-Rom, B = 0, C = 1/2.
class KYBABM_EXPORT SubpixelCatmull : public SubpixelBicubic
{
public:
  using SubpixelBicubic::SubpixelBicubic;
  // The same convolution with the kernel inlined.
  double interpolate(const BaVec2d<double>& p, double* dx, double* dy) const override;
  double weight(double t) const override;
  double weightDerivative(double t) const override;
};

// A new interpolator of the method on image, or null for an unknown method.
KYBABM_EXPORT Interpolator* createInterpolator(const Image* image, Interpolation_t method);

// One query with a temporary interpolator; 0.0 with dx and dy untouched for
// an unknown method. p must lie inside the interpolable area.
KYBABM_EXPORT double findSubgray(const Image* image, const BaVec2d<double>& p, double* dx, double* dy,
                                 Interpolation_t method);

} // namespace ABM
} // namespace Kyb
