// 3-2-1 alignment: a shift and rotations about chosen axes bring three plane
// points, two line points and one point to their nominal coordinates.
#include "math_transformation.h"

#include "Line3d.h"
#include "Plane3d.h"
#include "kyb_error.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace
{
using Vec = BaVec3d<double>;

constexpr const char* FUNCTION = "Kyb::Transformation::computeTransformation321";
constexpr const char* SOURCE = "math_trans_321";
constexpr double DEGENERATE = 0.001;
constexpr int MAX_PERTURBATIONS = 4;

Vec unit(int axis)
{
  Vec v(0, 0, 0);
  v[axis] = 1.0;
  return v;
}

Vec withAxis(Vec v, int axis, double value)
{
  v[axis] = value;
  return v;
}

double clampedAcos(double x)
{
  return std::acos(std::clamp(x, -1.0, 1.0));
}

double angleBetween(const Vec& a, const Vec& b)
{
  return clampedAcos(a.dot(b) / (a.length() * b.length()));
}

// Perpendicular to v in the plane normal to the axis, one form per axis.
Vec turnAxis(const Vec& v, int axis)
{
  switch (axis)
  {
  case 0:
    return {0, v.z, -v.y};
  case 1:
    return {v.z, 0, -v.x};
  default:
    return {v.y, -v.x, 0};
  }
}

// Builds the alignment step by step on a working transformation.
class Aligner
{
public:
  bool planeStep(const std::vector<Vec>& points, const std::vector<double>& values, bool side, int A);
  bool lineStep(const std::vector<Vec>& points, const std::vector<double>& values, bool side, int R, int D);
  void pointStep(const Vec& point, double value, int P);

  Transformation result;

private:
  Vec image(const Vec& p) const { return result.transformPoint(p); }
  void shift(int axis, double amount) { result.append(Transformation(unit(axis) * amount, Vec(0, 0, 0), 1.0)); }
  // The rotation about the line by -angle or +angle, +angle only when it
  // brings `moved` strictly closer to `value` along `axis`.
  bool closerRotation(const Vec& point, const Vec& direction, double angle, const Vec& moved, int axis, double value,
                      Transformation* chosen) const;
  bool degenerate(const Vec (&q)[3], int A) const;
  bool secondPlaneRotation(const Vec (&q)[3], double f2, bool side, int A);
};

bool Aligner::closerRotation(const Vec& point, const Vec& direction, double angle, const Vec& moved, int axis,
                             double value, Transformation* chosen) const
{
  Transformation minus, plus;
  if (!minus.computeTransformationRotateAxis(point, direction, -angle) ||
      !plus.computeTransformationRotateAxis(point, direction, angle))
    return false;
  const bool takePlus =
      std::fabs(plus.transformPoint(moved)[axis] - value) < std::fabs(minus.transformPoint(moved)[axis] - value);
  *chosen = takePlus ? plus : minus;
  return true;
}

bool Aligner::degenerate(const Vec (&q)[3], int A) const
{
  const int B = (A + 1) % 3, C = (A + 2) % 3;
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
    {
      const Vec delta = q[i] - q[j];
      const bool sameBC = std::fabs(delta[B]) < DEGENERATE && std::fabs(delta[C]) < DEGENERATE;
      if (sameBC || std::fabs(delta[A]) < DEGENERATE)
        return true;
    }
  return false;
}

bool Aligner::planeStep(const std::vector<Vec>& points, const std::vector<double>& f, bool side, int A)
{
  Vec q[3] = {image(points[0]), image(points[1]), image(points[2])};
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (std::fabs(f[i] - f[j]) > (q[i] - q[j]).length())
        return false;

  // Perturb configurations that would leave the rotations undetermined.
  for (int perturbations = 0; degenerate(q, A);)
  {
    result.append(Transformation(Vec(0, 0, 0), Vec(0.17, 0.17, 0.17), 1.0));
    if (++perturbations == MAX_PERTURBATIONS)
      return false;
    for (int i = 0; i < 3; ++i)
      q[i] = image(points[i]);
  }

  shift(A, f[0] - q[0][A]);
  for (int i = 0; i < 3; ++i)
    q[i] = image(points[i]);

  // First rotation: Q1 reaches f1 while Q0 stays.
  Vec n = withAxis(q[1] - q[0], A, 0.0);
  n.normalize();
  const double s2 = (q[1] - q[0]).lengthSquared() - (f[1] - f[0]) * (f[1] - f[0]);
  if (s2 < 0.0)
    return false;
  const Vec t1 = q[0] + unit(A) * (f[1] - f[0]) + n * std::sqrt(s2);
  Transformation rotation;
  if (!closerRotation(q[0], turnAxis(n, A), angleBetween(t1 - q[0], q[1] - q[0]), q[1], A, f[1], &rotation))
    return false;
  result.append(rotation);
  for (int i = 0; i < 3; ++i)
    q[i] = image(points[i]);

  return secondPlaneRotation(q, f[2], side, A);
}

// Turns about the line through Q0 and Q1 so that Q2 reaches f2.
bool Aligner::secondPlaneRotation(const Vec (&q)[3], double f2, bool side, int A)
{
  const Vec d = q[0] - q[1];
  const Vec u = turnAxis(d, A);
  Vec centre;
  if (!Plane3d::intersect(q[2], u, u.cross(d), Line3d(q[0], d), &centre))
    return false;

  const Vec w = withAxis(d, A, std::fabs(d[A]) < 1e-9 ? 1.0 : 0.0);
  const Vec steepest = d.cross(d.cross(w));
  Vec lowest;
  if (!Plane3d::intersect(unit(A) * f2, unit((A + 1) % 3), unit((A + 2) % 3), Line3d(centre, steepest), &lowest))
    return false;

  const double r = (q[2] - centre).length(), m = (lowest - centre).length();
  if (r <= m)
    return true; // Q2 cannot reach f2: the closest turn is no turn.

  Vec across = -turnAxis(d, A);
  across.normalize();
  const double g = std::sqrt(r * r - m * m);
  Transformation candidates[2];
  const Vec targets[2] = {lowest + across * g, lowest - across * g};
  for (int k = 0; k < 2; ++k)
    if (!closerRotation(q[0], d, angleBetween(targets[k] - centre, q[2] - centre), q[2], A, f2, &candidates[k]))
      return false;

  const Vec normal = (q[1] - q[0]).cross(candidates[0].transformPoint(q[2]) - q[0]);
  const bool useFirst = side ? normal[A] >= 0.0 : normal[A] < 0.0;
  result.append(candidates[useFirst ? 0 : 1]);
  return true;
}

bool Aligner::lineStep(const std::vector<Vec>& points, const std::vector<double>& w, bool side, int R, int D)
{
  const int W = 3 - R - D;
  Vec q0 = image(points[0]), q1 = image(points[1]);
  if (std::fabs(w[0] - w[1]) > (q0 - q1).length())
    return false;
  shift(D, w[0] - q0[D]);
  q0 = image(points[0]), q1 = image(points[1]);

  const Vec delta = q0 - q1;
  const double h2 = delta[D] * delta[D] + delta[W] * delta[W] - (w[1] - w[0]) * (w[1] - w[0]);
  if (h2 < 0.0)
    return false;
  const double h = std::sqrt(h2);
  Vec target;
  target[D] = w[1];
  target[R] = q1[R];
  target[W] = side ? q0[W] + h : q0[W] - h;

  const Vec u = withAxis(delta, R, 0.0), t = withAxis(q0 - target, R, 0.0);
  if (u.length() * t.length() < 1e-9)
    return false;
  Transformation rotation;
  if (!closerRotation(q0, unit(R), angleBetween(u, t), q1, D, w[1], &rotation))
    return false;
  result.append(rotation);
  return true;
}

void Aligner::pointStep(const Vec& point, double value, int P)
{
  shift(P, value - image(point)[P]);
}
} // namespace

bool Transformation::computeTransformation321(TransformMode_t mode, const std::vector<Vec>& planePoints,
                                              const std::vector<double>& planeValues, bool planeSide,
                                              const std::vector<Vec>& linePoints, const std::vector<double>& lineValues,
                                              bool lineSide, Vec point, double pointValue, QString& errorText)
{
  if (planePoints.size() != 3 || planeValues.size() != 3)
    throw ProgError(FUNCTION, SOURCE, __LINE__, "Wrong size for plane or plane_v!");
  if (linePoints.size() != 2 || lineValues.size() != 2)
    throw ProgError(FUNCTION, SOURCE, __LINE__, "Wrong size for dir or dir_v!");
  errorText.clear();

  // Axes of the plane group, the line group and the single point per mode.
  static constexpr int axes[6][3] = {{2, 1, 0}, {2, 0, 1}, {1, 2, 0}, {1, 0, 2}, {0, 1, 2}, {0, 2, 1}};
  if (mode < 0 || mode > 5)
    throw ProgError(FUNCTION, SOURCE, __LINE__, "invalid transformation mode");
  const int A = axes[mode][0], D = axes[mode][1], P = axes[mode][2];

  Aligner aligner;
  if (!aligner.planeStep(planePoints, planeValues, planeSide, A) ||
      !aligner.lineStep(linePoints, lineValues, lineSide, A, D))
    return false;
  aligner.pointStep(point, pointValue, P);
  *this = aligner.result;
  return true;
}

} // namespace Kyb
