#pragma once

#include "BaVec3d.h"
#include "spline_global.h"

#include <vector>

namespace Kyb
{
// A smooth curve through ordered 3D points: a natural cubic spline per
// coordinate over one parameter t in [0, 1] that grows with the chord length.
// Changing the points only marks the curve out of date; the next evaluation
// rebuilds it, so even reading is for one thread at a time.
class KYBSPLINE_EXPORT Spline
{
public:
  // Added to every chord so that coincident points get distinct parameters;
  // also the half width of the difference step of getDirection.
  static const double EPSILON;

  Spline() = default;

  static void InitLibrary();

  void appendPoint(const BaVec3d<double>& point);
  // Appends when index is not below the number of points.
  void insertPoint(unsigned int index, const BaVec3d<double>& point);
  void deletePoint(unsigned int index);
  // Writable: marks the curve out of date.
  BaVec3d<double>& getPoint(unsigned int index);
  const BaVec3d<double>& getPoint(unsigned int index) const;
  const std::vector<BaVec3d<double>>& getAllPoints() const { return m_points; }
  unsigned int getNumberOfPoints() const { return unsigned(m_points.size()); }

  double getPointPosition(unsigned int index) const;
  BaVec3d<double> interpolatePoint(double t) const;
  // count points evenly spaced in t from t0 to t1.
  void interpolatePoints(double t0, double t1, unsigned int count, std::vector<BaVec3d<double>>* out) const;
  BaVec3d<double> getDirection(double t) const;
  double getLength() const;
  // Arc length between points a and b, measured with count samples.
  double getLengthPoints(unsigned int a, unsigned int b, unsigned int count) const;

private:
  void interpolate() const;
  void ensureInterpolated() const
  {
    if (!m_isInterpolated)
      interpolate();
  }
  // Interval [lo, lo + 1] of the parameters that holds t, by bisection.
  unsigned int findInterval(double t) const;
  BaVec3d<double> evaluate(unsigned int lo, double t) const;

  std::vector<BaVec3d<double>> m_points;
  mutable bool m_isInterpolated = false;
  mutable std::vector<BaVec3d<double>> m_secondDerivatives;
  mutable std::vector<double> m_parameters;
};

} // namespace Kyb
