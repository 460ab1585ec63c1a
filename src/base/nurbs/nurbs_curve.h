#pragma once

#include "nurbs_global.h"

#include "BaVecW3d.h"

#include <vector>

namespace Kyb
{
// A rational B-spline curve in 3D on the parameter domain [0, 1]. Control
// points are held homogeneous: x, y, z are weighted by w.
class KYBNURBS_EXPORT NURBSCurve
{
public:
  // All control points (0, 0, 0, 0) and the uniform clamped knot vector.
  NURBSCurve(unsigned int degree, unsigned int numCPoints);

  unsigned int getDegree() const { return m_degree; }
  unsigned int getNumCPoints() const { return static_cast<unsigned int>(m_cpoints.size()); }
  unsigned int getNumKnots() const { return static_cast<unsigned int>(m_knots.size()); }
  void getKnots(std::vector<double>& knots) const { knots = m_knots; }
  void setKnots(const std::vector<double>& knots);

  // The stored (weighted) coordinates; the weight only when `weight` is set.
  BaVec3d<double> getCPoint(unsigned int i, double* weight = nullptr) const;
  void setCPoint(unsigned int i, const BaVec3d<double>& point, double weight);
  void getCPoints(std::vector<BaVec3d<double>>& points, std::vector<double>& weights) const;

  BaVec3d<double> getPointOnCurve(double u) const;
  // Entry k of `derivatives` is the k-th derivative at u (entry 0 the point);
  // d is at most 4 and at most the degree.
  void getCurveDerivatives(double u, unsigned int d, std::vector<BaVec3d<double>>& derivatives) const;

  // Least-squares fit with the current degree and control-point count:
  // chord-length parameters (returned in `params`) and averaged knots. The
  // largest distance of a point from the curve at its parameter, or -1.0 when
  // a system cannot be solved or the points span no length.
  double approximate(const std::vector<BaVec3d<double>>& points, std::vector<double>& params);
  // Adds control points one at a time until the deviation is within tolerance.
  double fit(const std::vector<BaVec3d<double>>& points, double tolerance);

  // Newton foot point of `point` with the parameter searched in [umin, umax]
  // (inside [0, 1]); returns the curve point at the last evaluated parameter.
  BaVec3d<double> projectPointOnCurve(const BaVec3d<double>& point, double umin, double umax, unsigned int steps,
                                      double eps, double* u) const;
  // A polyline whose chords keep within tolerance of the curve; empty for a
  // tolerance that is not positive.
  std::vector<BaVec3d<double>> tesselate(double tolerance, std::vector<double>& params) const;
  // Samples at equal spacing along the tessellation, projected onto the
  // curve; empty for a distance or tolerance that is not positive.
  std::vector<BaVec3d<double>> samplePoints(double distance, double tolerance, std::vector<double>& params) const;

private:
  void init();
  void getDerivatives(double u, unsigned int d, std::vector<BaVec3d<double>>& derivatives) const;
  double findStartValue(const BaVec3d<double>& point, double umin, double umax, unsigned int steps) const;
  bool appendTesselation(double tolerance, double u0, double u1, std::vector<double>& params) const;

  unsigned int m_degree;
  std::vector<BaVecW3d<double>> m_cpoints;
  std::vector<double> m_knots;
};

} // namespace Kyb
