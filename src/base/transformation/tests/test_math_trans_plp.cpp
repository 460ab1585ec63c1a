#include "math_transformation.h"
#include "trafo_test_support.h"

#include "Line3d.h"
#include "Plane3d.h"

#include <QString>
#include <gtest/gtest.h>

using Kyb::Line3d;
using Kyb::Plane3d;
using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
const Transformation::TrafoPLPMode_t allModes[] = {
    Transformation::PLP_PROJECT_LINE_AND_POINT, Transformation::PLP_PROJECT_POINT_AND_LINE,
    Transformation::PLP_LINE_IN_PLANE,          Transformation::PLP_LINE_IN_PLANE_AGAIN,
    Transformation::PLP_PLANE_THROUGH_POINT,    Transformation::PLP_LINE_THROUGH_POINT};

// A consistent configuration: the point on the line, the line in the plane.
const Vec planePoint(1, 2, 3);
const Vec normal(0.2, -0.5, 1);
const Vec inPlane = normal.cross(Vec(1, 0, 0));
const Plane3d sourcePlane(normal, planePoint);
const Line3d sourceLine(planePoint + inPlane * 2.0, inPlane);
const Vec sourcePoint = planePoint + inPlane * 5.0;

const Transformation motion(Vec(4, -2, 7), Vec(0.5, 1.1, -0.3), 1.0);

Plane3d moved(const Plane3d& plane, const Vec& point)
{
  return Plane3d(motion.rotateVector(plane.getNormal()), motion.transformPoint(point));
}

Line3d moved(const Line3d& line)
{
  return Line3d(motion.transformPoint(line.getPoint()), motion.rotateVector(line.getDirection()));
}

TEST(PlaneLinePoint, RigidMotionOfAConsistentConfigurationIsRecoveredInEveryMode)
{
  for (Transformation::TrafoPLPMode_t mode : allModes)
  {
    SCOPED_TRACE(mode);
    Transformation t;
    QString error;
    ASSERT_TRUE(t.computeTransformationPlaneLinePoint(mode, sourcePlane, moved(sourcePlane, planePoint), sourceLine,
                                                      moved(sourceLine), sourcePoint,
                                                      motion.transformPoint(sourcePoint), &error));
    EXPECT_TRUE(error.isEmpty());
    for (const Vec& p : {Vec(0, 0, 0), Vec(10, -3, 2), sourcePoint})
      expectVecNear(motion.transformPoint(p), t.transformPoint(p), 1e-9);
  }
}

TEST(PlaneLinePoint, LinePerpendicularToThePlaneFailsInEveryMode)
{
  const Line3d upright(planePoint, normal * 3.0);
  const Transformation before(Vec(1, 1, 1), Vec(0.1, 0.2, 0.3), 1.0);
  for (Transformation::TrafoPLPMode_t mode : allModes)
  {
    SCOPED_TRACE(mode);
    Transformation t = before;
    QString error;
    EXPECT_FALSE(t.computeTransformationPlaneLinePoint(mode, sourcePlane, sourcePlane, upright, sourceLine, sourcePoint,
                                                       sourcePoint, &error));
    EXPECT_EQ(QStringLiteral("src line is perpendicular to src plane"), error);
    EXPECT_EQ(before.getTranslation(), t.getTranslation());
    EXPECT_FALSE(t.computeTransformationPlaneLinePoint(mode, sourcePlane, sourcePlane, upright, sourceLine, sourcePoint,
                                                       sourcePoint, nullptr));

    EXPECT_FALSE(t.computeTransformationPlaneLinePoint(mode, sourcePlane, sourcePlane, sourceLine, upright, sourcePoint,
                                                       sourcePoint, &error));
    EXPECT_EQ(QStringLiteral("ref line is perpendicular to ref plane"), error);
  }
}

TEST(PlaneLinePoint, ProjectLineAndPointUsesTheFootOfThePoint)
{
  const Vec offLine = sourcePoint + normal.cross(inPlane) * 0.7; // in the plane, beside the line
  const Vec foot = sourceLine.perpend(offLine);
  Transformation t;
  ASSERT_TRUE(t.computeTransformationPlaneLinePoint(Transformation::PLP_PROJECT_LINE_AND_POINT, sourcePlane,
                                                    moved(sourcePlane, planePoint), sourceLine, moved(sourceLine),
                                                    offLine, motion.transformPoint(sourcePoint), nullptr));
  expectVecNear(motion.transformPoint(sourcePoint), t.transformPoint(foot), 1e-9);
  EXPECT_GT(distance(motion.transformPoint(sourcePoint), t.transformPoint(offLine)), 0.5);
}

TEST(PlaneLinePoint, LineInPlaneModesAgree)
{
  // A plane tilted against the line: both modes turn it the same way.
  const Plane3d tilted(normal + inPlane * 0.3, planePoint);
  Transformation two, three;
  ASSERT_TRUE(two.computeTransformationPlaneLinePoint(Transformation::PLP_LINE_IN_PLANE, tilted,
                                                      moved(sourcePlane, planePoint), sourceLine, moved(sourceLine),
                                                      sourcePoint, motion.transformPoint(sourcePoint), nullptr));
  ASSERT_TRUE(three.computeTransformationPlaneLinePoint(Transformation::PLP_LINE_IN_PLANE_AGAIN, tilted,
                                                        moved(sourcePlane, planePoint), sourceLine, moved(sourceLine),
                                                        sourcePoint, motion.transformPoint(sourcePoint), nullptr));
  expectMatrixNear(rotationPart(two), rotationPart(three), 0.0);
  EXPECT_EQ(two.getTranslation(), three.getTranslation());
  // Turning the plane keeps the normal's side, so the motion is recovered.
  expectVecNear(motion.transformPoint(Vec(3, 3, 3)), two.transformPoint(Vec(3, 3, 3)), 1e-9);
}
} // namespace
