#pragma once
// Quadric x^2 + b y^2 + c z^2 + d xy + e xz + f yz + g x + h y + i z + j = 0
// fitted algebraically with a Givens least-squares factor that takes points
// one at a time, and its reduction to principal axes and centre. The cylinder
// start uses it to guess the axis.

#include "wexla_global.h"

namespace D3D
{

class WEXLA_EXPORT Surf2
{
public:
  Surf2();
  // Exact fit through nine points given as 27 consecutive coordinates.
  explicit Surf2(const double points[27]);
  virtual ~Surf2() = default;

  double addPoint(const double p[3]);    // residual of the observation
  double removePoint(const double p[3]); // downdate of a point added before
  void principalAxes();
  double value(const double p[3]) const;

  double a = 0.0;
  double coef[9] = {};       // b, c, d, e, f, g, h, i, j
  double frame[4][4] = {};   // principal frame to measurement coordinates
  double inverse[4][4] = {}; // measurement coordinates to the centred principal frame
  double principal[3] = {};
  double principalConstant = 0.0;
  double centre[3] = {};
  double frameAngles[3] = {};
  double residualSums[3] = {}; // non-negative residuals, negative ones, all

private:
  static void observation(const double p[3], double o[9], double& rho);
  void rotateInto(int k, double* o, double& rho);
  void solve();

  double r_[9][9] = {};
  double rhs_[9] = {};
};

} // namespace D3D
