#pragma once

#include "transformation_global.h"

#include "BaVec3d.h"

namespace Kyb
{
class Transformation;
namespace IO
{
class InStream;
class OutStream;
} // namespace IO

// A local Cartesian system: an origin and an orthonormal base. Axes given to
// it are normalised and made orthogonal (Gram-Schmidt, handedness kept);
// axes from which no base can be made are a program error, so callers that
// are not sure test them with checkAxisValid first.
class KYBTRANSFORMATION_EXPORT CoordinateSystem
{
public:
  using Vec = BaVec3d<double>;

  CoordinateSystem() = default;
  CoordinateSystem(const Vec& origin, const Vec& xAxis, const Vec& yAxis, const Vec& zAxis);
  CoordinateSystem(const Vec& origin, const Vec axes[3]);

  void setOrigin(const Vec& origin) { m_origin = origin; }
  const Vec& getOrigin() const { return m_origin; }
  void setAxis(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis);
  void setAxis(const Vec axes[3]);
  void getAxis(Vec& xAxis, Vec& yAxis, Vec& zAxis) const;
  // The x, y and z axis as one array.
  const Vec* getAxis() const { return m_axes; }

  static bool checkAxisValid(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis);
  static bool checkAxisValid(const Vec axes[3]);

  // Moves origin and axes (the axes as directions) and rebuilds the base.
  // False for a transformation that collapses an axis; nothing changes then.
  bool transform(const Transformation& t);
  void transformOrigin(const Transformation& t);

  // Tolerances relative to the other system's components (not symmetric).
  bool equalEps(const CoordinateSystem& other, double originEps, double axisEps) const;

  void saveData(IO::OutStream& stream, int, int) const;
  // Refuses other block versions and stored axes that form no base.
  void loadData(IO::InStream& stream, int, int);

private:
  static bool computeOrthoBase(Vec (&axes)[3]);
  void setBase(const Vec& xAxis, const Vec& yAxis, const Vec& zAxis);

  Vec m_origin{0, 0, 0};
  Vec m_axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

} // namespace Kyb
