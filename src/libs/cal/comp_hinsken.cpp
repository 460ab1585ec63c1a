// Relative orientation of two bundles of rays after Hinsken: both bundles are
// rotated by quaternions, the base is fixed along the x axis with length 1, and
// five rotation parameters are adjusted to the coplanarity condition.
#include "KybCALCamera.h"
#include "KybCALOrientation.h"
#include "cal_orientation_tools.h"

#include "KybEquation.h"
#include "math_transformation.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Kyb::Cal
{
using namespace OrientationNS;

namespace
{
constexpr unsigned int HINSKEN_MAX_ITERATIONS = 100;
constexpr unsigned int EPIPOLAR_PLANES = 5;
constexpr double RAD_TO_DEG = 57.29577951308232;

using Quaternion = std::array<double, 4>; // x, y, z, w

// Hamilton product q * (v, 1).
Quaternion multiplyCorrection(const Quaternion& q, const BaVec3d<double>& v)
{
  return {q[3] * v.x + q[0] + (q[1] * v.z - q[2] * v.y), q[3] * v.y + q[1] + (q[2] * v.x - q[0] * v.z),
          q[3] * v.z + q[2] + (q[0] * v.y - q[1] * v.x), q[3] - (q[0] * v.x + q[1] * v.y + q[2] * v.z)};
}

Transformation rotationOf(const Quaternion& q)
{
  Transformation rotation;
  Orientation::createRotationMatrix(q[0], q[1], q[2], q[3], rotation);
  return rotation;
}

std::vector<BaVec3d<double>> unitRays(std::vector<BaVec3d<double>> rays)
{
  for (BaVec3d<double>& ray : rays)
    ray.normalize();
  return rays;
}

// Depth-first search for EPIPOLAR_PLANES normals pairwise at least minAngle
// apart; records the largest rejected angle.
bool choosePlanes(const std::vector<BaVec3d<double>>& normals, double minAngle, std::vector<std::size_t>& chosen,
                  std::size_t start, double& maxAngle)
{
  for (std::size_t candidate = start; candidate < normals.size(); ++candidate)
  {
    bool accepted = true;
    for (std::size_t index : chosen)
    {
      const double angle = normals[index].angle(normals[candidate]);
      if (angle < minAngle)
      {
        maxAngle = std::max(maxAngle, angle);
        accepted = false;
        break;
      }
    }
    if (!accepted)
      continue;
    chosen.push_back(candidate);
    if (chosen.size() == EPIPOLAR_PLANES || choosePlanes(normals, minAngle, chosen, candidate + 1, maxAngle))
      return true;
    chosen.pop_back();
  }
  return false;
}

// Solves lambda*u - mu*v - 2*nu*w = (1, 0, 0) by Cramer's rule.
bool solveModelPoint(const BaVec3d<double>& u, const BaVec3d<double>& v, const BaVec3d<double>& w,
                     BaVec3d<double>& point)
{
  const BaVec3d<double> a = u;
  const BaVec3d<double> b = v * -1.0;
  const BaVec3d<double> c = w * -2.0;
  const double det = a.dot(b.cross(c));
  if (std::abs(det) < 1e-9)
    return false;
  const BaVec3d<double> e(1.0, 0.0, 0.0);
  const double lambda = e.dot(b.cross(c)) / det;
  const double nu = a.dot(b.cross(e)) / det;
  point = u * lambda - w * nu;
  return true;
}

double rayResidual(const Camera& camera, const Transformation& exterior, const BaVec3d<double>& point,
                   const BaVec3d<double>& ray, bool& ok)
{
  BaVec2d<double> position;
  bool inside = false;
  ok = idealImagePosition(camera, exterior, point, position, &inside) && inside;
  return std::hypot(position.x - ray.x, position.y - ray.y);
}

// Moves the model so that its bounding box is centred on the origin.
void centreModel(std::vector<BaPoint3d<double>>& points, Transformation& exterior1, Transformation& exterior2)
{
  BaVec3d<double> low = points.front();
  BaVec3d<double> high = points.front();
  for (const BaVec3d<double>& p : points)
  {
    low = BaVec3d<double>(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = BaVec3d<double>(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  const BaVec3d<double> centre = (low + high) * 0.5;
  for (BaPoint3d<double>& p : points)
    static_cast<BaVec3d<double>&>(p) = p - centre;
  exterior1 = withTranslation(exterior1, exterior1.getTranslation() - centre);
  exterior2 = withTranslation(exterior2, exterior2.getTranslation() - centre);
}
} // namespace

void Orientation::createRotationMatrix(double x, double y, double z, double w, Transformation& rotation)
{
  double m[4][4] = {{x * x + w * w - y * y - z * z, 2.0 * (x * y + w * z), 2.0 * (x * z - w * y), 0.0},
                    {2.0 * (x * y - w * z), w * w - x * x + y * y - z * z, 2.0 * (y * z + w * x), 0.0},
                    {2.0 * (x * z + w * y), 2.0 * (y * z - w * x), w * w - x * x - y * y + z * z, 0.0},
                    {0.0, 0.0, 0.0, 1.0}};
  const double norm = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[0][2] * m[0][2]);
  if (norm > 0.0)
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        m[row][column] /= norm;
  rotation = Transformation(m);
}

Transformation Orientation::createTransformation(const Transformation& rotation, double base)
{
  double m[4][4];
  for (unsigned int row = 0; row < 3; ++row)
    for (unsigned int column = 0; column < 3; ++column)
      m[row][column] = rotation.getMatrix(row, column);
  const BaVec3d<double> t = rotation.getTranslation();
  m[0][3] = t.x + base;
  m[1][3] = t.y;
  m[2][3] = t.z;
  for (unsigned int column = 0; column < 4; ++column)
    m[3][column] = rotation.getMatrix(column, 3);
  return Transformation(m);
}

Transformation Orientation::mirrorTransformation(const Transformation& transformation)
{
  return withTranslation(transformation, transformation.getTranslation() * -1.0);
}

bool Orientation::adjustmentHinsken(const std::vector<BaVec3d<double>>& rays1,
                                    const std::vector<BaVec3d<double>>& rays2, const double* startQuaternions,
                                    Transformation& rotation1, Transformation& rotation2)
{
  const std::vector<BaVec3d<double>> r1 = unitRays(rays1);
  const std::vector<BaVec3d<double>> r2 = unitRays(rays2);
  const std::size_t pairs = std::min(r1.size(), r2.size());
  Quaternion q1{startQuaternions[0], startQuaternions[1], startQuaternions[2], startQuaternions[3]};
  Quaternion q2{startQuaternions[4], startQuaternions[5], startQuaternions[6], startQuaternions[7]};
  EQN::EquationAdjustTemplate<5> equation;
  for (unsigned int iteration = 1; iteration <= HINSKEN_MAX_ITERATIONS; ++iteration)
  {
    const Transformation t1 = rotationOf(q1);
    const Transformation t2 = rotationOf(q2);
    for (std::size_t i = 0; i < pairs; ++i)
    {
      const BaVec3d<double> a = t1.rotateVector(r1[i]);
      const BaVec3d<double> b = t2.rotateVector(r2[i]);
      const double row[5] = {a.y * b.y + a.z * b.z, -a.x * b.y, -a.x * b.z, a.y * b.x, a.z * b.x};
      equation.setObservation(row, a.z * b.y - a.y * b.z, 1.0);
    }
    if (!equation.solve())
      return false;
    double d[5];
    for (unsigned int k = 0; k < 5; ++k)
      d[k] = equation.getXValue(k);
    q1 = multiplyCorrection(q1, BaVec3d<double>(d[0], d[1], d[2]) * 0.5);
    q2 = multiplyCorrection(q2, BaVec3d<double>(0.0, d[3], d[4]) * 0.5);
    const double change = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3] + d[4] * d[4];
    if (change <= HINSKEN_ERROR_THRESHOLD)
    {
      rotation1 = rotationOf(q1);
      rotation2 = rotationOf(q2);
      return true;
    }
  }
  return false;
}

bool Orientation::checkHinsken(const std::vector<BaVec3d<double>>& rays1, const std::vector<BaVec3d<double>>& rays2,
                               const Transformation& rotation1, const Transformation& rotation2, double minAngle,
                               double* maxAngle)
{
  std::vector<BaVec3d<double>> normals;
  const std::size_t pairs = std::min(rays1.size(), rays2.size());
  normals.reserve(pairs);
  for (std::size_t i = 0; i < pairs; ++i)
    normals.push_back(rotation1.rotateVector(rays1[i]).cross(rotation2.rotateVector(rays2[i])));
  double largest = 0.0;
  std::vector<std::size_t> chosen;
  const bool found = choosePlanes(normals, minAngle, chosen, 0, largest);
  if (maxAngle)
    *maxAngle = largest;
  return found;
}

double Orientation::relativeOrientationPoints(const std::vector<BaPoint2d<double>>& pixels1, const Camera& camera1,
                                              const std::vector<BaPoint2d<double>>& pixels2, const Camera& camera2,
                                              const double* startQuaternions, BaVec3d<double>& prjCenter1,
                                              BaVec3d<double>& angles1, BaVec3d<double>& prjCenter2,
                                              BaVec3d<double>& angles2, std::vector<BaPoint3d<double>>& modelPoints)
{
  const std::size_t n = std::min(pixels1.size(), pixels2.size());
  if (n == 0)
    return -1.0;
  std::vector<BaVec3d<double>> rays1;
  std::vector<BaVec3d<double>> rays2;
  for (std::size_t i = 0; i < n; ++i)
  {
    rays1.push_back(cameraRay(camera1, pixels1[i]));
    rays2.push_back(cameraRay(camera2, pixels2[i]));
  }

  Transformation t1;
  Transformation t2;
  if (!adjustmentHinsken(rays1, rays2, startQuaternions, t1, t2))
    return -1.0;
  double largestAngle = 0.0;
  if (!checkHinsken(rays1, rays2, t1, t2, MIN_EPIPOLAR_PLANE_ANGLE, &largestAngle))
    return REL_HINSKEN_ANGLES_ERROR - largestAngle;
  const double convergence =
      t1.rotateVector(BaVec3d<double>(0.0, 0.0, 1.0)).angle(t2.rotateVector(BaVec3d<double>(0.0, 0.0, 1.0))) *
      RAD_TO_DEG;
  if (convergence < 30.0 || convergence > 150.0)
    return -2.0;

  Transformation exterior1 = createTransformation(t1, 0.0);
  Transformation exterior2 = createTransformation(t2, 1.0);
  modelPoints.resize(n);
  double sum = 0.0;
  std::size_t behind1 = 0;
  std::size_t behind2 = 0;
  for (std::size_t i = 0; i < n; ++i)
  {
    const BaVec3d<double> u = t1.rotateVector(rays1[i]);
    const BaVec3d<double> v = t2.rotateVector(rays2[i]);
    BaVec3d<double> point;
    if (!solveModelPoint(u, v, u.cross(v), point))
      return -1.0;
    modelPoints[i] = BaPoint3d<double>(point, pixels1[i].index);
    behind1 += point.z * u.z < 0.0 ? 1 : 0;
    behind2 += point.z * v.z < 0.0 ? 1 : 0;
    bool ok1 = false;
    bool ok2 = false;
    sum += rayResidual(camera1, exterior1, point, rays1[i], ok1);
    sum += rayResidual(camera2, exterior2, point, rays2[i], ok2);
    if (!ok1 || !ok2)
      return -1.0;
  }
  const double mean = sum / double(2 * n);
  if (behind1 != behind2 || (behind1 != 0 && behind1 != n))
    return -1.0;
  if (behind1 == n)
  {
    exterior1 = mirrorTransformation(exterior1);
    exterior2 = mirrorTransformation(exterior2);
    for (BaPoint3d<double>& p : modelPoints)
      static_cast<BaVec3d<double>&>(p) = p * -1.0;
  }
  centreModel(modelPoints, exterior1, exterior2);
  prjCenter1 = exterior1.getTranslation();
  angles1 = exterior1.getAngles();
  prjCenter2 = exterior2.getTranslation();
  angles2 = exterior2.getAngles();
  return mean;
}

} // namespace Kyb::Cal
