#pragma once

#include "BaPoint2d.h"
#include "BaPoint3d.h"
#include "geometry_global.h"
#include "math_transformation.h"

#include <vector>

namespace Kyb
{
class Line3d;
template <class T>
class StructVector;
template <class T>
class PagedVector;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// The height surface z = a x^2 + b y^2 + c xy + d x + e y + f in a local frame;
// the transformation takes global points into that frame. Distances are
// heights above the surface times the distance sign.
class KYBGEOMETRY_EXPORT Paraboloid3d
{
public:
  Paraboloid3d() = default;
  Paraboloid3d(double a, double b, double c, double d, double e, double f);

  const Transformation& getTransformation() const { return m_transformation; }
  void setTransformation(const Transformation& transformation) { m_transformation = transformation; }
  // a, b, c, d, e, f
  const double* getCoefficients() const { return m_coefficients; }
  void setCoefficients(const double* coefficients);
  double getDistanceSign() const { return m_sign; }

  double compute(double x, double y) const;
  double compute(const BaVec2d<double>& p) const { return compute(p.x, p.y); }
  double distance(const BaVec3d<double>& p) const;
  double distance(double x, double y, double z) const { return distance(BaVec3d<double>(x, y, z)); }
  double distance(const BaVec3d<double>& p, BaVec3d<double>* foot) const;
  void invertDistanceComputation() { m_sign = -m_sign; }
  // The same surface described in the local frame turned half about its x-axis.
  void invertSurface();

  // The two crossings of the line (equal when there is one); with a maximum
  // radius about the local z-axis, crossings outside it are replaced by the
  // other one, and false when both are outside.
  bool intersect(const Line3d& line, BaVec3d<double>* first, BaVec3d<double>* second,
                 double maximumRadius = 1.7976931348623157e308) const;

  // Fit of the six coefficients in the given frame. Returns the mean absolute
  // height residual, or -1 with the paraboloid unchanged.
  double adjust(const std::vector<BaVec3d<double>>& points, const Transformation& transformation);
  double adjust(const StructVector<BaVec3d<double>>& points, const Transformation& transformation);
  double adjust(const PagedVector<BaVec3d<double>>& points, const Transformation& transformation);
  // Fit in the frame of the points' best plane around their centroid, with
  // the local z-axis on the side of `direction`; needs at least 7 points.
  double adjust(const std::vector<BaVec3d<double>>& points, const BaVec3d<double>& direction);
  double adjust(const std::vector<BaPoint3d<double>>& points, const BaVec3d<double>& direction);

  // The old raw 176-byte record: 16 matrix values row by row, then a to f.
  void loadOldStructure(IO::InStream* stream);

private:
  template <class Points>
  double fitInFrame(const Points& points, const Transformation& transformation);

  Transformation m_transformation;
  double m_coefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  double m_sign = 1.0;
};

namespace IO
{
// 16 matrix values row by row, then a to f (176 bytes); the sign is not stored.
KYBGEOMETRY_EXPORT void writeParaboloid3d(OutStream& stream, const Paraboloid3d& paraboloid);
KYBGEOMETRY_EXPORT void readParaboloid3d(InStream& stream, Paraboloid3d* paraboloid);
} // namespace IO

} // namespace Kyb
