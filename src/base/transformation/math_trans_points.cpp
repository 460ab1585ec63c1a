// Least-squares transformation between point sets: Gauss-Newton on the
// translation, the three angles of the default rotation and optionally the
// scale, started from the frames of three well-spread points.
#include "math_transformation.h"

#include "KybEquation.h"
#include "eqn_manage.h"
#include "kyb_error.h"

#include <algorithm>
#include <cmath>

namespace Kyb
{
namespace
{
using Vec = BaVec3d<double>;
using Point = BaPoint3d<double>;

constexpr double FRAME_ZERO = 1e-10;
constexpr double CONVERGED = 1e-12;
constexpr double ACCEPTED = 0.001;
constexpr int FREE_ITERATIONS = 50;
constexpr int MAX_ITERATIONS = 1000;
constexpr double NO = ADJ::NO_ENTRY;

// Positions of three well-spread points: smallest x, farthest from it, and
// largest sum of distances to both.
void chooseReferencePoints(const std::vector<Point>& a, std::size_t& p0, std::size_t& p1, std::size_t& p2)
{
  p0 = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (a[i].x < a[p0].x)
      p0 = i;
  auto distanceTo = [&](std::size_t i, std::size_t j) { return (Vec(a[i]) - Vec(a[j])).length(); };
  p1 = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (i != p0 && distanceTo(i, p0) > distanceTo(p1, p0))
      p1 = i;
  p2 = 0;
  for (std::size_t i = 1; i < a.size(); ++i)
    if (i != p0 && i != p1 && distanceTo(i, p0) + distanceTo(i, p1) > distanceTo(p2, p0) + distanceTo(p2, p1))
      p2 = i;
}

struct Frame
{
  Vec u1, u2, u3;
  bool valid;
};

// Orthonormal frame of three points; invalid when they are (nearly) collinear.
Frame pointFrame(const Vec& q0, const Vec& q1, const Vec& q2)
{
  Frame f;
  f.u1 = q1 - q0;
  const bool firstValid = f.u1.lengthSquared() > FRAME_ZERO;
  f.u1.normalize();
  const Vec v = q2 - q0;
  f.u2 = v - f.u1 * v.dot(f.u1);
  f.valid = firstValid && f.u2.lengthSquared() > FRAME_ZERO;
  f.u2.normalize();
  f.u3 = f.u1.cross(f.u2);
  return f;
}

struct Parameters
{
  Vec translation{0, 0, 0};
  Vec angles{0, 0, 0};
  double scale = 1.0;

  Transformation transformation() const { return Transformation(translation, angles, scale); }
};

// Closed-form start: the rotation between the frames of the reference points.
void estimateStart(const std::vector<Point>& a, const std::vector<Point>& b, bool estimateScale, Parameters& start)
{
  std::size_t p0, p1, p2;
  chooseReferencePoints(a, p0, p1, p2);
  const Frame source = pointFrame(a[p0], a[p1], a[p2]);
  const Frame target = pointFrame(b[p0], b[p1], b[p2]);
  if (!target.valid)
    return;
  if (estimateScale)
    start.scale = (Vec(b[p1]) - Vec(b[p0])).length() / (Vec(a[p1]) - Vec(a[p0])).length();

  double rows[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  const Vec* w[3] = {&target.u1, &target.u2, &target.u3};
  const Vec* u[3] = {&source.u1, &source.u2, &source.u3};
  for (int k = 0; k < 3; ++k)
  {
    const double wk[3] = {w[k]->x, w[k]->y, w[k]->z}, uk[3] = {u[k]->x, u[k]->y, u[k]->z};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        rows[r][c] += wk[r] * uk[c];
  }
  const Transformation rotation(rows);
  start.angles = rotation.getAngles();
  start.translation = Vec(b[0]) / start.scale - rotation.rotateVector(a[0]);
}

// Rows of the partial derivatives of s*(R*a + t) for one point.
void addObservations(EQN::EquationAdjust& equation, const Parameters& p, bool estimateScale, const Vec& a,
                     const Vec& moved, const Vec& target, const Vec& weight)
{
  const double s0 = std::sin(p.angles.x), c0 = std::cos(p.angles.x);
  const double s1 = std::sin(p.angles.y), c1 = std::cos(p.angles.y);
  const double s2 = std::sin(p.angles.z), c2 = std::cos(p.angles.z);
  const double s = p.scale, ax = a.x, ay = a.y, az = a.z;

  std::vector<double> x{s,
                        NO,
                        NO,
                        s * (c0 * s1 * s2 * ax - s0 * s2 * ay + c0 * c1 * s2 * az),
                        s * ((s0 * c1 * s2 - s1 * c2) * ax - (c1 * c2 + s0 * s1 * s2) * az),
                        s * ((s0 * s1 * c2 - c1 * s2) * ax + c0 * c2 * ay + (s1 * s2 + s0 * c1 * c2) * az)};
  std::vector<double> y{NO,
                        s,
                        NO,
                        s * (c0 * s1 * c2 * ax - s0 * c2 * ay + c0 * c1 * c2 * az),
                        s * ((s1 * s2 + s0 * c1 * c2) * ax + (c1 * s2 - s0 * s1 * c2) * az),
                        s * (-(c1 * c2 + s0 * s1 * s2) * ax - c0 * s2 * ay + (s1 * c2 - s0 * c1 * s2) * az)};
  std::vector<double> z{NO, NO, s, s * (-s0 * s1 * ax - c0 * ay - s0 * c1 * az), s * (c0 * c1 * ax - c0 * s1 * az), NO};
  if (estimateScale)
  {
    x.push_back(moved.x / s);
    y.push_back(moved.y / s);
    z.push_back(moved.z / s);
  }
  equation.setObservation(x, target.x - moved.x, weight.x);
  equation.setObservation(y, target.y - moved.y, weight.y);
  equation.setObservation(z, target.z - moved.z, weight.z);
}

double meanWeightedDistance(const Transformation& t, const std::vector<Point>& a, const std::vector<Point>& b,
                            const std::vector<Point>& weights)
{
  double sum = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    const Vec d = t.transformPoint(Vec(a[i])) - Vec(b[i]);
    sum += Vec(weights[i].x * d.x, weights[i].y * d.y, weights[i].z * d.z).length();
  }
  return sum / double(a.size());
}
} // namespace

double Transformation::computeTransformation(const std::vector<Point>& source, const std::vector<Point>& target,
                                             bool estimateScale)
{
  return computeWeightedTransformation(source, target, {}, estimateScale, 1.0);
}

double Transformation::computeTransformation(const std::vector<Point>& source, const std::vector<Point>& target,
                                             bool estimateScale, double scale)
{
  return computeWeightedTransformation(source, target, {}, estimateScale, scale);
}

double Transformation::computeWeightedTransformation(const std::vector<Point>& source, const std::vector<Point>& target,
                                                     const std::vector<Point>& weights, bool estimateScale)
{
  return computeWeightedTransformation(source, target, weights, estimateScale, 1.0);
}

double Transformation::computeTransformationNoId(const std::vector<Point>& source, const std::vector<Point>& target,
                                                 bool estimateScale)
{
  const std::vector<Point> weights(source.size(), Point(1.0, 1.0, 1.0));
  return computeWeightedTransformationNoId(source, target, weights, estimateScale, 1.0);
}

double Transformation::computeWeightedTransformation(const std::vector<Point>& source, const std::vector<Point>& target,
                                                     const std::vector<Point>& weights, bool estimateScale,
                                                     double scale)
{
  std::vector<Point> matchedSource, matchedTarget, matchedWeights;
  for (const Point& a : source)
    for (const Point& b : target)
    {
      if (a.index != b.index || a.index == Point::NO_INDEX)
        continue;
      // Only repeated indices can make more pairs than points.
      if (matchedSource.size() == source.size() || matchedSource.size() == target.size())
        return -1.0;
      const auto weight =
          std::find_if(weights.begin(), weights.end(), [&](const Point& w) { return w.index == a.index; });
      matchedWeights.push_back(weight != weights.end() ? *weight : Point(1.0, 1.0, 1.0, a.index));
      matchedSource.push_back(a);
      matchedTarget.push_back(b);
    }
  return computeWeightedTransformationNoId(matchedSource, matchedTarget, matchedWeights, estimateScale, scale);
}

double Transformation::computeWeightedTransformationNoId(const std::vector<Point>& source,
                                                         const std::vector<Point>& target,
                                                         const std::vector<Point>& weights, bool estimateScale,
                                                         double scale)
{
  if (source.size() < 3)
    return -1.0;
  if (target.size() != source.size() || weights.size() != source.size())
    throw ProgError(__PRETTY_FUNCTION__, "math_trans_points", __LINE__, "Ungleiche Punktemengen");

  Parameters p;
  p.scale = estimateScale ? 1.0 : scale;
  estimateStart(source, target, estimateScale, p);

  const unsigned int unknowns = estimateScale ? 7 : 6;
  EQN::EquationAdjust equation(unknowns);
  double step = 0.0, previousStep = 0.0;
  for (int k = 1;; ++k)
  {
    const Transformation current = p.transformation();
    for (std::size_t i = 0; i < source.size(); ++i)
      addObservations(equation, p, estimateScale, source[i], current.transformPoint(Vec(source[i])), target[i],
                      weights[i]);
    if (!equation.solve())
      return -1.0;

    double corrections[7] = {};
    step = 0.0;
    for (unsigned int u = 0; u < unknowns; ++u)
    {
      corrections[u] = equation.getXValue(u);
      step += std::fabs(corrections[u]);
    }
    step /= unknowns;
    p.translation += Vec(corrections[0], corrections[1], corrections[2]);
    p.angles += Vec(corrections[3], corrections[4], corrections[5]);
    p.scale += corrections[6];

    if (k == MAX_ITERATIONS)
      return -1.0;
    if (step <= CONVERGED)
      break;
    // After the free iterations only a steadily shrinking step goes on.
    if (k >= FREE_ITERATIONS && !(step < 0.9 * previousStep))
      break;
    previousStep = step;
  }
  if (step > ACCEPTED || (estimateScale && p.scale < 0.0))
    return -1.0;

  *this = p.transformation();
  return meanWeightedDistance(*this, source, target, weights);
}

} // namespace Kyb
