#pragma once

#include "Polygon2d.h"
#include "geometry_global.h"
#include "math_transformation.h"

#include <vector>

namespace Kyb
{
// A 2D outline placed in space by a global-to-slice transformation and
// thickened to the slab between two slice-frame heights.
class KYBGEOMETRY_EXPORT PolygonSlice
{
public:
  PolygonSlice() = default;
  PolygonSlice(const BaVec2d<double>* points, unsigned int count, const Transformation& transformation, double zMinimum,
               double zMaximum);
  PolygonSlice(const std::vector<BaVec2d<double>>& points, const Transformation& transformation, double zMinimum,
               double zMaximum);

  const Transformation& getTransformation() const { return m_transformation; }
  void setTransformation(const Transformation& transformation) { m_transformation = transformation; }
  double getZMinimum() const { return m_zMinimum; }
  void setZMinimum(double z) { m_zMinimum = z; }
  double getZMaximum() const { return m_zMaximum; }
  void setZMaximum(double z) { m_zMaximum = z; }

  // Within the slab (ends included) and inside the outline.
  bool isInSlice(const BaVec3d<double>& point) const;

private:
  Polygon2d m_outline{true};
  Transformation m_transformation;
  double m_zMinimum = 0.0;
  double m_zMaximum = 0.0;
};

} // namespace Kyb
