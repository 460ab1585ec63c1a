#include "geo_polygon_slice.h"

namespace Kyb
{
PolygonSlice::PolygonSlice(const BaVec2d<double>* points, unsigned int count, const Transformation& transformation,
                           double zMinimum, double zMaximum)
    : m_outline(points, count, true),
      m_transformation(transformation),
      m_zMinimum(zMinimum),
      m_zMaximum(zMaximum)
{}

PolygonSlice::PolygonSlice(const std::vector<BaVec2d<double>>& points, const Transformation& transformation,
                           double zMinimum, double zMaximum)
    : m_outline(points, true),
      m_transformation(transformation),
      m_zMinimum(zMinimum),
      m_zMaximum(zMaximum)
{}

bool PolygonSlice::isInSlice(const BaVec3d<double>& point) const
{
  const double z = m_transformation.transformZ(point);
  if (z < m_zMinimum || z > m_zMaximum)
    return false;
  return m_outline.isInPolygon(BaVec2d<double>(m_transformation.transformX(point), m_transformation.transformY(point)));
}

} // namespace Kyb
