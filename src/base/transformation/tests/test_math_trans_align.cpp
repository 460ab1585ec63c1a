#include "math_transformation.h"
#include "trafo_test_support.h"

#include "Line3d.h"
#include "Plane3d.h"

#include <gtest/gtest.h>

#include <numbers>

using Kyb::Line3d;
using Kyb::Plane3d;
using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
constexpr double PI = std::numbers::pi;
constexpr double EPS = 1e-12;

Plane3d plane(double a, double b, double c, double d)
{
  Plane3d result;
  result.a = a, result.b = b, result.c = c, result.d = d;
  return result;
}

Vec row(const Transformation& t, unsigned int r)
{
  return {t.getMatrix(0, r), t.getMatrix(1, r), t.getMatrix(2, r)};
}

// Turns v by -angle about the unit axis n (Rodrigues).
Vec turnedBack(const Vec& v, const Vec& n, double angle)
{
  return v * std::cos(angle) - n.cross(v) * std::sin(angle) + n * (n.dot(v) * (1 - std::cos(angle)));
}

const Transformation sentinel(Vec(9, 9, 9), Vec(0.1, 0.2, 0.3), 1.0);

void expectUnchanged(const Transformation& t)
{
  expectMatrixNear(rotationPart(sentinel), rotationPart(t), 0.0);
  EXPECT_EQ(sentinel.getTranslation(), t.getTranslation());
}

TEST(Alignment, AxisRotationTurnsByMinusTheAngle)
{
  const double a = 0.8;
  Transformation t;
  ASSERT_TRUE(t.computeTransformationAngle(Vec(0, 0, 0), Vec(3, 0, 0), a));
  expectMatrixNear(rotX(a), rotationPart(t), EPS);
  ASSERT_TRUE(t.computeTransformationAngle(Vec(0, 0, 0), Vec(0, 0.5, 0), a));
  expectMatrixNear(rotY(a), rotationPart(t), EPS);

  const Vec axis(1, -2, 2);
  ASSERT_TRUE(t.computeTransformationAngle(Vec(1, 2, 3), axis, a));
  const Vec v(0.3, 4, -1);
  expectVecNear(turnedBack(v, axis / 3.0, a) + Vec(1, 2, 3), t.transformPoint(v), EPS);
}

TEST(Alignment, ZeroAxisFailsAndKeepsTheTransformation)
{
  Transformation t = sentinel;
  EXPECT_FALSE(t.computeTransformationAngle(Vec(1, 1, 1), Vec(0, 0, 0), 1.0));
  EXPECT_FALSE(t.computeTransformationRotateAxis(Vec(1, 1, 1), Vec(0, 0, 0), 1.0));
  expectUnchanged(t);
}

TEST(Alignment, RotationAboutALineKeepsItsPointsFixed)
{
  Transformation t;
  ASSERT_TRUE(t.computeTransformationRotateAxis(Vec(1, 0, 0), Vec(0, 0, 1), PI / 2));
  expectVecNear(Vec(1, 0, 5), t.transformPoint(Vec(1, 0, 5)), EPS);
  expectVecNear(Vec(1, -1, 0), t.transformPoint(Vec(2, 0, 0)), EPS);

  Transformation fromLine;
  ASSERT_TRUE(fromLine.computeTransformationRotateAxis(Line3d(Vec(1, 0, 0), Vec(0, 0, 4)), PI / 2));
  expectVecNear(Vec(1, -1, 0), fromLine.transformPoint(Vec(2, 0, 0)), EPS);
}

TEST(Alignment, FrameFromTwoAxesAndAnOrigin)
{
  Transformation t;
  ASSERT_TRUE(t.computeTransformationCSToCartesian({Vec(2, 0, 0), Vec(0, 3, 0)}, Vec(1, 2, 3)));
  expectVecNear(Vec(0, 0, 0), t.transformPoint(Vec(1, 2, 3)), EPS);
  expectVecNear(Vec(1, 0, 0), t.transformPoint(Vec(2, 2, 3)), EPS);
  expectVecNear(Vec(0, 0, 1), t.transformPoint(Vec(1, 2, 4)), EPS);
  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeTransformationCSToCartesian({Vec(1, 0, 0), Vec(0, 0, 0)}, Vec(0, 0, 0)));
  expectUnchanged(failing);
}

TEST(Alignment, PlaneFrameOrientedByAPoint)
{
  const Plane3d zIsFive = plane(0, 0, 1, -5);
  Transformation toward, away;
  ASSERT_TRUE(toward.computeTransformationPointAndPlane(zIsFive, Vec(0, 0, 10), true));
  ASSERT_TRUE(away.computeTransformationPointAndPlane(zIsFive, Vec(0, 0, 10), false));
  expectVecNear(Vec(0, 0, 1), row(toward, 2), EPS);
  expectVecNear(Vec(0, 0, -1), row(away, 2), EPS);
  expectVecNear(Vec(0, 0, 0), toward.transformPoint(Vec(0, 0, 5)), EPS);
  expectVecNear(Vec(0, 0, 5), toward.transformPoint(Vec(0, 0, 10)), EPS);

  // Planes without a z component take their origin on the x or y axis.
  Transformation onX;
  ASSERT_TRUE(onX.computeTransformationPointAndPlane(plane(2, 0, 0, -4), Vec(5, 0, 0), true));
  expectVecNear(Vec(0, 0, 0), onX.transformPoint(Vec(2, 0, 0)), EPS);
  expectVecNear(Vec(1, 0, 0), row(onX, 2), EPS);
  Transformation onY;
  ASSERT_TRUE(onY.computeTransformationPointAndPlane(plane(1, 1, 0, -2), Vec(0, 0, 0), true));
  expectVecNear(Vec(-std::sqrt(0.5), -std::sqrt(0.5), 0), row(onY, 2), EPS);

  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeTransformationPointAndPlane(plane(0, 0, 0, 1), Vec(0, 0, 0), true));
  expectUnchanged(failing);
}

TEST(Alignment, PlaneFrameWithADirection)
{
  Transformation t;
  ASSERT_TRUE(t.computeTransformationPointAndPlane(plane(0, 0, 2, 0), Vec(1, 1, 1), Vec(1, 2, 0)));
  const double r = std::sqrt(0.5);
  expectVecNear(Vec(r, r, 0), row(t, 0), EPS);
  expectVecNear(Vec(-r, r, 0), row(t, 1), EPS);
  expectVecNear(Vec(0, 0, 1), row(t, 2), EPS);
  expectVecNear(Vec(0, 0, 0), t.transformPoint(Vec(1, 2, 0)), EPS);

  // A direction along the normal has no in-plane part: no frame.
  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeTransformationPointAndPlane(plane(0, 0, 1, 0), Vec(0, 0, 3), Vec(0, 0, 0)));
  expectUnchanged(failing);
}

TEST(Alignment, ThreePlanesMeetAtTheOrigin)
{
  Transformation t;
  ASSERT_TRUE(t.computeTransformation3Planes(plane(1, 0, 0, -1), plane(0, 1, 0, -2), plane(0, 0, 1, -3), Vec(1, 2, 10),
                                             true, Vec(5, 2, 3), true));
  expectVecNear(Vec(0, 0, 0), t.transformPoint(Vec(1, 2, 3)), EPS);
  // x runs along the line of planes 1 and 2 toward q1, z in plane 2 toward q2.
  expectVecNear(Vec(7, 0, 0), t.transformPoint(Vec(1, 2, 10)), EPS);
  expectVecNear(Vec(0, 0, 4), t.transformPoint(Vec(5, 2, 3)), EPS);
  Transformation flipped;
  ASSERT_TRUE(flipped.computeTransformation3Planes(plane(1, 0, 0, -1), plane(0, 1, 0, -2), plane(0, 0, 1, -3),
                                                   Vec(1, 2, 10), false, Vec(5, 2, 3), false));
  expectVecNear(Vec(-7, 0, 0), flipped.transformPoint(Vec(1, 2, 10)), EPS);
  expectVecNear(Vec(0, 0, -4), flipped.transformPoint(Vec(5, 2, 3)), EPS);

  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeTransformation3Planes(plane(0, 0, 1, 0), plane(0, 0, 1, -1), plane(0, 0, 2, -3),
                                                    Vec(0, 0, 0), true, Vec(0, 0, 0), true));
  expectUnchanged(failing);
}

TEST(Alignment, XAxisAndPlaneCarriesAToTarget)
{
  Transformation t;
  ASSERT_TRUE(t.computeTransformationXAxisAndPlane(plane(0, 0, 1, 0), Vec(1, 1, 0), Vec(1, 4, 0), Vec(10, 0, 0)));
  expectVecNear(Vec(10, 0, 0), t.transformPoint(Vec(1, 1, 0)), EPS);
  expectVecNear(Vec(13, 0, 0), t.transformPoint(Vec(1, 4, 0)), EPS);
  expectVecNear(Vec(10, 0, 2), t.transformPoint(Vec(1, 1, 2)), EPS);
}

TEST(Alignment, DrawingFrameFacesTheViewer)
{
  Transformation t;
  ASSERT_TRUE(t.compute3d2dTransformation(plane(0, 0, 1, -2), Vec(0, 0, -1), Vec(3, 4, 2)));
  expectVecNear(Vec(0, 0, 0), t.transformPoint(Vec(3, 4, 2)), EPS);
  expectVecNear(Vec(0, 0, 1), row(t, 2), EPS);
  ASSERT_TRUE(t.compute3d2dTransformation(plane(0, 0, 1, -2), Vec(0, 0, 1), Vec(3, 4, 2)));
  expectVecNear(Vec(0, 0, -1), row(t, 2), EPS);
}

TEST(Alignment, MirrorAtAPlane)
{
  Transformation t;
  ASSERT_TRUE(t.computeMirrorTransformation(plane(1, 0, 0, -1)));
  expectVecNear(Vec(-1, 4, 5), t.transformPoint(Vec(3, 4, 5)), EPS);

  const Vec n = Vec(1, 2, 2) / 3.0;
  const double d = -1.5;
  ASSERT_TRUE(t.computeMirrorTransformation(plane(2, 4, 4, 6 * d)));
  for (const Vec& p : {Vec(1, 2, 3), Vec(-4, 0.5, 7)})
    expectVecNear(p - n * (2 * (n.dot(p) + d)), t.transformPoint(p), EPS);

  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeMirrorTransformation(plane(0, 0, 0, 1)));
  expectUnchanged(failing);
}

TEST(Alignment, LineOntoLine)
{
  const Line3d source(Vec(1, 2, 3), Vec(0, 2, 0));
  const Line3d target(Vec(-1, 0, 5), Vec(1, 1, 1));
  Transformation t;
  ASSERT_TRUE(t.computeLineToLineTransformation(source, target));
  expectVecNear(Vec(-1, 0, 5), t.transformPoint(Vec(1, 2, 3)), EPS);
  const double unit = 1 / std::sqrt(3.0);
  expectVecNear(Vec(-1 + 2 * unit, 2 * unit, 5 + 2 * unit), t.transformPoint(Vec(1, 4, 3)), EPS);

  Transformation failing = sentinel;
  EXPECT_FALSE(failing.computeLineToLineTransformation(source, Line3d(Vec(0, 0, 0), Vec(0, 0, 0))));
  expectUnchanged(failing);
}

TEST(Alignment, ThreePointsCompleteTheTargetOfARigidImage)
{
  const std::vector<Vec> source{Vec(0, 0, 0), Vec(4, 1, 0.5), Vec(1, 3, -1)};
  const Transformation motion(Vec(2, -1, 3), Vec(0.3, -0.4, 1.2), 1.0);
  std::vector<Vec> image;
  for (const Vec& p : source)
    image.push_back(motion.transformPoint(p));
  const bool side1 = image[1].x > image[0].x;
  const bool side2 = (image[1] - image[0]).cross(image[2] - image[0]).z > 0;

  for (bool flip1 : {false, true})
    for (bool flip2 : {false, true})
    {
      std::vector<Vec> target = image;
      target[1].x = 100, target[2].x = -100, target[2].y = 50; // to be completed
      Transformation t;
      ASSERT_TRUE(t.computeTransformation3Points(source, target, side1 != flip1, side2 != flip2));
      if (flip1 || flip2)
      {
        EXPECT_GT(distance(image[1], target[1]) + distance(image[2], target[2]), 1e-3);
        continue;
      }
      for (int i = 0; i < 3; ++i)
      {
        expectVecNear(image[i], target[i], 1e-9);
        expectVecNear(image[i], t.transformPoint(source[i]), 1e-9);
      }
    }
}

TEST(Alignment, ThreePointsWithAnUnreachableTargetFail)
{
  const std::vector<Kyb::BaPoint3d<double>> source{{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 3}};
  std::vector<Kyb::BaPoint3d<double>> target{{0, 0, 0, 1}, {0, 2, 0, 2}, {0, 0, 0, 3}};
  const std::vector<Kyb::BaPoint3d<double>> before = target;
  Transformation t = sentinel;
  EXPECT_FALSE(t.computeTransformation3Points(source, target, true, true));
  EXPECT_EQ(before, target);
  expectUnchanged(t);
}
} // namespace
