#pragma once

#include "nurbs_global.h"

#include "BaPoint3d.h"
#include "BaVec2d.h"
#include "BaVecW3d.h"
#include "KybStorageMatrix.h"

#include <utility>
#include <vector>

namespace Kyb
{
class AdjResult;
class Plane3d;
class Polygon2d;

// A rational B-spline tensor-product surface in 3D on the parameter domain
// [0, 1] x [0, 1]. The control point with u-index i and v-index j is row j,
// column i of the net, held homogeneous (x, y, z weighted by w). The fitting
// templates are defined in KybNurbsSurf.h.
class KYBNURBS_EXPORT NURBSSurf
{
public:
  // Degrees p (in u) and q (in v) and the control-point counts in u and v; all
  // control points (0, 0, 0, 0) and uniform clamped knots.
  NURBSSurf(unsigned int p, unsigned int q, unsigned int numU, unsigned int numV);
  NURBSSurf(const NURBSSurf& other);
  NURBSSurf& operator=(const NURBSSurf& other);

  StorageMatrix<BaVecW3d<double>>& getCNet() { return m_cnet; }
  const StorageMatrix<BaVecW3d<double>>& getCNet() const { return m_cnet; }
  // Callers may overwrite knot values but must keep the sizes.
  std::vector<double>& getKnotsU() { return m_knotsU; }
  const std::vector<double>& getKnotsU() const { return m_knotsU; }
  std::vector<double>& getKnotsV() { return m_knotsV; }
  const std::vector<double>& getKnotsV() const { return m_knotsV; }
  std::pair<unsigned int, unsigned int> getDegree() const { return {m_p, m_q}; }
  std::pair<unsigned int, unsigned int> getNumCPoints() const { return {m_cnet.getWidth(), m_cnet.getHeight()}; }
  std::pair<unsigned int, unsigned int> getNumKnots() const
  {
    return {static_cast<unsigned int>(m_knotsU.size()), static_cast<unsigned int>(m_knotsV.size())};
  }

  BaVec3d<double> getPoint(double u, double v) const;
  // skl[k][l] (row k, column l) is the derivative of order k in u and l in v
  // for k + l <= d (d at most 4); the other entries are zero.
  void getDerivatives(double u, double v, unsigned int d, StorageMatrix<BaVec3d<double>>& skl) const;
  // The point and the unit normal S_u x S_v (unscaled when it vanishes).
  void getNormal(double u, double v, BaVec3d<double>& point, BaVec3d<double>& normal) const;

  // Closest surface point by grid refinement inside the window; dist is
  // signed by the side of the normal S_v x S_u the point lies on.
  BaVec3d<double> projectPoint(BaVec3d<double> point, double uFrom, double uTo, double vFrom, double vTo,
                               unsigned int steps, double eps, double& u, double& v, double& dist) const;
  // The same over the grid points of [0, 1] x [0, 1] inside the polygon; u and
  // v must come in inside the domain.
  BaVec3d<double> projectPoint(BaVec3d<double> point, const Polygon2d& domain, unsigned int steps, double eps,
                               double& u, double& v, double& dist) const;
  // Newton iteration on the orthogonality conditions from the nearest knot pair.
  BaVec2d<double> invertPoint(const BaVec3d<double>& point, double eps) const;
  // Signed distance by invertPoint, positive on the side of S_v x S_u;
  // `surfacePoint` (when set) receives the closest surface point.
  double distance(const BaVec3d<double>& point, BaVec3d<double>* surfacePoint, double eps) const;
  double distance(BaVec3d<double> point, double eps) const;

  // Least-squares fit of the control net to the points (all weights 1), with
  // parameters from the best plane and the convex hull of the parameters as
  // the trimming polygon. False, with the surface unchanged, when no
  // parameters can be found; false after replacing the knots when a system
  // cannot be solved.
  bool adjust(const std::vector<BaVec3d<double>>& points, AdjResult& result, Polygon2d& polygon);
  template <class Iterator>
  bool adjust(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon);
  // A first fit, then a second one without the points farther than factor
  // times the first fit's sigma (one fit only for a factor below 1e-50).
  template <class Iterator>
  bool adjustWithRejection(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon, double factor);
  // The three systems for fixed parameters and knots; with maxDist > 1e-50 the
  // points farther than maxDist from `reference` at their parameters are left out.
  template <class Iterator>
  bool approximate(Iterator begin, Iterator end, unsigned int n, const std::vector<double>& paramsU,
                   const std::vector<double>& paramsV, AdjResult& result, double maxDist, const NURBSSurf* reference);
  // Parameters in [0, 1] from the directions of the best plane, with their
  // indices in ascending order of value.
  template <class Iterator>
  bool computeParameters(Iterator begin, Iterator end, unsigned int n, std::vector<double>& paramsU,
                         std::vector<double>& paramsV, std::vector<unsigned int>& orderU,
                         std::vector<unsigned int>& orderV);

  // An N x N grid of surface points at about `spacing`, over the parameters
  // the points project to (the whole domain without points); cells outside
  // the polygon of those parameters get index -2, sampled cells index -1.
  // Empty for a spacing that is not positive.
  void generatePoints(double spacing, const std::vector<BaVec3d<double>>& points,
                      StorageMatrix<BaPoint3d<double>>& grid) const;

private:
  void init();
  // Parameters, knots and control net from the points, leaving out those
  // that isRejected names; the polygon becomes the hull of the others.
  template <class Iterator>
  bool fitOnce(Iterator begin, Iterator end, AdjResult& result, Polygon2d& polygon, double maxDist,
               const NURBSSurf* reference);
  // Clamped knots with the interior ones averaged from the sorted parameters.
  void setupKnots(const std::vector<double>& paramsU, const std::vector<double>& paramsV,
                  const std::vector<unsigned int>& orderU, const std::vector<unsigned int>& orderV);
  // Distance to the best grid point of the window (only those inside
  // `domain` when it is set); shrinks the window around that point.
  double findCloserArea(const BaVec3d<double>& point, double& uFrom, double& uTo, double& vFrom, double& vTo,
                        const Polygon2d* domain, unsigned int steps, double& u, double& v) const;
  BaVec3d<double> refineProjection(const BaVec3d<double>& point, double uFrom, double uTo, double vFrom, double vTo,
                                   const Polygon2d* domain, unsigned int steps, double eps, double& u, double& v,
                                   double& dist) const;

  unsigned int m_p;
  unsigned int m_q;
  StorageMatrix<BaVecW3d<double>> m_cnet;
  std::vector<double> m_knotsU;
  std::vector<double> m_knotsV;
};

} // namespace Kyb
