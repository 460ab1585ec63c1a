#pragma once

#include "transformation_global.h"

#include "BaPoint2d.h"
#include "BaVec2d.h"

#include <vector>

namespace Kyb
{
// Bilinear map of the plane: x' = a0 + a1*x + a2*y + a3*x*y and
// y' = b0 + b1*x + b2*y + b3*x*y; with a3 = b3 = 0 an affine map.
class KYBTRANSFORMATION_EXPORT Affine
{
public:
  Affine() = default;

  static Affine identity() { return Affine(); }

  double transformX(const BaVec2d<double>& p) const { return a[0] + a[1] * p.x + a[2] * p.y + a[3] * p.x * p.y; }
  double transformY(const BaVec2d<double>& p) const { return b[0] + b[1] * p.x + b[2] * p.y + b[3] * p.x * p.y; }
  BaVec2d<double> transform(const BaVec2d<double>& p) const { return {transformX(p), transformY(p)}; }

  // This is applied first, other second; terms above x*y are dropped, so the
  // composition is exact only when other is affine.
  void append(const Affine& other);

  // The map that carries the four source points onto the four target points.
  // False for a degenerate source quadrilateral; the map is then unchanged.
  bool computeTransformationRec(const std::vector<BaVec2d<double>>& source, const std::vector<BaVec2d<double>>& target);
  bool computeTransformationRec(const std::vector<BaPoint2d<double>>& source,
                                const std::vector<BaPoint2d<double>>& target);

  double a[4] = {0.0, 1.0, 0.0, 0.0};
  double b[4] = {0.0, 0.0, 1.0, 0.0};
};

} // namespace Kyb
