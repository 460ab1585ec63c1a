#include "math_transformation.h"
#include "trafo_test_support.h"

#include <QString>
#include <gtest/gtest.h>

using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
// Plane, line and point axes of each mode.
const int modeAxes[6][3] = {{2, 1, 0}, {2, 0, 1}, {1, 2, 0}, {1, 0, 2}, {0, 1, 2}, {0, 2, 1}};

struct Layout
{
  std::vector<Vec> plane, line;
  Vec point;
};

const Layout measured{{Vec(10, 2, 1), Vec(-3, 8, 0.5), Vec(1, -6, 2)}, {Vec(4, 1, -3), Vec(-5, 2, -2.5)}, Vec(7, 7, 7)};

Layout image(const Transformation& t, const Layout& s)
{
  Layout result;
  for (const Vec& p : s.plane)
    result.plane.push_back(t.transformPoint(p));
  for (const Vec& p : s.line)
    result.line.push_back(t.transformPoint(p));
  result.point = t.transformPoint(s.point);
  return result;
}

struct Alignment
{
  bool ok;
  Transformation result;
};

Alignment align(int mode, const Layout& nominal, bool planeSide, bool lineSide, Transformation start = Transformation())
{
  const int A = modeAxes[mode][0], D = modeAxes[mode][1], P = modeAxes[mode][2];
  QString error = QStringLiteral("old");
  Transformation t = start;
  const bool ok = t.computeTransformation321(Transformation::TransformMode_t(mode), measured.plane,
                                             {nominal.plane[0][A], nominal.plane[1][A], nominal.plane[2][A]}, planeSide,
                                             measured.line, {nominal.line[0][D], nominal.line[1][D]}, lineSide,
                                             measured.point, nominal.point[P], error);
  EXPECT_TRUE(error.isEmpty());
  return {ok, t};
}

TEST(Alignment321, RecoversARigidMotionInEveryMode)
{
  for (const Transformation& motion : {Transformation(Vec(20, -5, 3), Vec(0.2, -0.3, 0.9), 1.0),
                                       Transformation(Vec(-7, 1, 40), Vec(2.5, 1.0, -2.0), 1.0)})
    for (int mode = 0; mode < 6; ++mode)
    {
      const Layout nominal = image(motion, measured);
      SCOPED_TRACE(mode);
      const int A = modeAxes[mode][0], D = modeAxes[mode][1], P = modeAxes[mode][2];
      const int W = 3 - A - D;
      const bool planeSide = (nominal.plane[1] - nominal.plane[0]).cross(nominal.plane[2] - nominal.plane[0])[A] >= 0;
      const bool lineSide = nominal.line[1][W] >= nominal.line[0][W];
      const Alignment result = align(mode, nominal, planeSide, lineSide);
      ASSERT_TRUE(result.ok);
      const Layout aligned = image(result.result, measured);
      for (int i = 0; i < 3; ++i)
        expectVecNear(nominal.plane[i], aligned.plane[i], 1e-9);
      for (int i = 0; i < 2; ++i)
        expectVecNear(nominal.line[i], aligned.line[i], 1e-9);
      expectVecNear(nominal.point, aligned.point, 1e-9);

      // The other side flags still meet every nominal value, mirrored.
      const Alignment flipped = align(mode, nominal, !planeSide, !lineSide);
      ASSERT_TRUE(flipped.ok);
      const Layout other = image(flipped.result, measured);
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(nominal.plane[i][A], other.plane[i][A], 1e-9);
      const Vec normal = (other.plane[1] - other.plane[0]).cross(other.plane[2] - other.plane[0]);
      EXPECT_EQ(!planeSide, normal[A] >= 0);
      for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(nominal.line[i][D], other.line[i][D], 1e-9);
      EXPECT_EQ(!lineSide, other.line[1][W] >= other.line[0][W]);
      EXPECT_NEAR(nominal.point[P], other.point[P], 1e-9);
    }
}

TEST(Alignment321, PointsAlreadyInPlaceStayWherePerturbationIsNeeded)
{
  // Plane points share z: degenerate until perturbed.
  const std::vector<Vec> plane{Vec(0, 0, 0), Vec(10, 0, 0), Vec(0, 10, 0)};
  const std::vector<Vec> line{Vec(0, 0, 5), Vec(10, 0, 5)};
  const Vec point(0, 5, 5);
  Transformation t;
  QString error;
  ASSERT_TRUE(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, plane, {0, 0, 0}, true, line, {0, 0},
                                         true, point, 0, error));
  for (const Vec& p : {plane[0], plane[1], plane[2], line[0], line[1], point})
    expectVecNear(p, t.transformPoint(p), 1e-9);
}

TEST(Alignment321, UnreachableOrDegenerateGroupsFailAndKeepTheTransformation)
{
  const Transformation before(Vec(1, 2, 3), Vec(0.1, 0.2, 0.3), 1.0);
  const std::vector<Vec> line{Vec(0, 0, 5), Vec(10, 0, 5)};
  QString error;

  Transformation t = before;
  const std::vector<Vec> plane{Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0)};
  EXPECT_FALSE(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, plane, {0, 5, 0}, true, line, {0, 0},
                                          true, Vec(0, 0, 0), 0, error));
  expectMatrixNear(rotationPart(before), rotationPart(t), 0.0);
  EXPECT_EQ(before.getTranslation(), t.getTranslation());

  const std::vector<Vec> coinciding{Vec(1, 1, 1), Vec(1, 1, 1), Vec(5, 0, 2)};
  EXPECT_FALSE(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, coinciding, {0, 0, 0}, true, line,
                                          {0, 0}, true, Vec(0, 0, 0), 0, error));
  EXPECT_EQ(before.getTranslation(), t.getTranslation());

  // Line values farther apart than the line points.
  EXPECT_FALSE(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, measured.plane, {0, 0, 0}, true, line,
                                          {0, 50}, true, Vec(0, 0, 0), 0, error));
  EXPECT_EQ(before.getTranslation(), t.getTranslation());
}

TEST(Alignment321, WrongGroupSizesAndModesAreProgramErrors)
{
  Transformation t;
  QString error;
  const std::vector<Vec> two{Vec(0, 0, 0), Vec(1, 0, 0)};
  EXPECT_DEATH(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, two, {0, 0}, true, two, {0, 0}, true,
                                          Vec(), 0, error),
               "Internal program error: Wrong size for plane or plane_v!");
  EXPECT_DEATH(t.computeTransformation321(Transformation::PLANE_Z_LINE_Y_POINT_X, measured.plane, {0, 0, 0}, true,
                                          measured.plane, {0, 0}, true, Vec(), 0, error),
               "Internal program error: Wrong size for dir or dir_v!");
  EXPECT_DEATH(t.computeTransformation321(Transformation::TransformMode_t(6), measured.plane, {0, 0, 0}, true,
                                          measured.line, {0, 0}, true, Vec(), 0, error),
               "Internal program error: invalid transformation mode");
}
} // namespace
