#pragma once

#include "GeneralPlane3d.h"
#include "geometry_global.h"

#include <cstdint>
#include <vector>

namespace Kyb
{
class ErrorLog;
class Transformation;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

namespace Geometry
{
// A rectangle in space: the base plane, a centre, two unit in-plane
// directions with the full width and height along them, and the four
// corners and outward border planes derived from those.
class KYBGEOMETRY_EXPORT LimitedPlane3d : public GeneralPlane3d
{
public:
  LimitedPlane3d() = default;
  LimitedPlane3d(const BaVec3d<double>& normal, const BaVec3d<double>& centre, const BaVec3d<double>& direction1,
                 double width, const BaVec3d<double>& direction2, double height);
  // The rectangle with p1-p2 as one full edge, extended toward p3 up to its
  // distance from that edge.
  LimitedPlane3d(const BaVec3d<double>& p1, const BaVec3d<double>& p2, const BaVec3d<double>& p3);

  const BaVec3d<double>& getCenter() const { return m_centre; }
  const std::vector<BaVec3d<double>>& getCorners() const { return m_corners; }
  const std::vector<Plane3d>& getBorders() const { return m_borders; }
  double getWidth() const { return m_width; }
  double getHeight() const { return m_height; }

  // Within every border; the distance from the base plane does not count.
  bool inside(const BaVec3d<double>& point) const override;
  BaVec3d<double> getDirectionVec1() const override { return m_direction1; }
  BaVec3d<double> getDirectionVec2() const override { return m_direction2; }

  void resize(double width, double height);
  // Moves the rectangle rigidly (with the transformation's scale).
  void transform(const Transformation& transformation);

  bool saveStream(IO::OutStream* stream, ErrorLog* log, int param1, int param2) const;
  bool loadStream(IO::InStream* stream, ErrorLog* log, int param1, int param2);

private:
  std::uint32_t getFileDataSize() const;
  void recompute();

  std::vector<Plane3d> m_borders;
  std::vector<BaVec3d<double>> m_corners;
  BaVec3d<double> m_centre;
  BaVec3d<double> m_direction2;
  BaVec3d<double> m_direction1;
  double m_width = 0.0;
  double m_height = 0.0;
};

} // namespace Geometry
} // namespace Kyb
