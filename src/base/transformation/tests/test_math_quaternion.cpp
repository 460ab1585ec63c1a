#include "math_quaternion.h"
#include "trafo_test_support.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>

using Kyb::Quaternion;
using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
constexpr double PI = std::numbers::pi;
constexpr double EPS = 1e-12;

void expectQuaternionEq(const Quaternion& expected, const Quaternion& actual, double tolerance = EPS)
{
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
  EXPECT_NEAR(expected.w, actual.w, tolerance);
}

const Transformation::RotationOrder_t allOrders[] = {Transformation::ORDER_XYZ, Transformation::ORDER_XZY,
                                                     Transformation::ORDER_YXZ, Transformation::ORDER_YZX,
                                                     Transformation::ORDER_ZXY, Transformation::ORDER_ZYX};

TEST(Quaternion, AxisAngleNormalisesTheAxis)
{
  expectQuaternionEq(Quaternion(std::sin(PI / 4), 0, 0, std::cos(PI / 4)), Quaternion(Vec(2, 0, 0), PI / 2));
  expectQuaternionEq(Quaternion(0, 0, 0, std::cos(0.35)), Quaternion(Vec(0, 0, 0), 0.7));
}

TEST(Quaternion, HamiltonProduct)
{
  const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
  expectQuaternionEq(k, i * j, 0.0);
  expectQuaternionEq(-k, j * i, 0.0);
  expectQuaternionEq(Quaternion(0, 0, 0, -1), i * i, 0.0);
  Quaternion product = i;
  product *= j;
  expectQuaternionEq(k, product, 0.0);
}

TEST(Quaternion, SingleAxisQuaternionsGiveTheSingleAxisRotations)
{
  const double a = 0.9;
  expectMatrixNear(rotX(a), rotationPart(Quaternion(Vec(1, 0, 0), a).getTransformation()), EPS);
  expectMatrixNear(rotY(a), rotationPart(Quaternion(Vec(0, 1, 0), a).getTransformation()), EPS);
  expectMatrixNear(rotZ(a), rotationPart(Quaternion(Vec(0, 0, 1), a).getTransformation()), EPS);
}

TEST(Quaternion, AnglesInEveryOrderMatchTransformationSet)
{
  const Vec angles(0.4, -0.7, 1.2);
  for (Transformation::RotationOrder_t order : allOrders)
  {
    Transformation expected;
    expected.set(Vec(0, 0, 0), angles, order, 1.0);
    SCOPED_TRACE(order);
    expectMatrixNear(rotationPart(expected), rotationPart(Quaternion(angles, order).getTransformation()), EPS);
    expectVecNear(angles, Quaternion::getQuaternionAngles(angles, order), 1e-9);
  }
}

TEST(Quaternion, QuaternionAnglesAreBroughtIntoTheCanonicalRange)
{
  // 2*pi added to the first angle of order XYZ describes the same rotation.
  const Vec read = Quaternion::getQuaternionAngles(Vec(0.3 + 2 * PI, 0.2, -0.1), Transformation::ORDER_XYZ);
  expectVecNear(Vec(0.3, 0.2, -0.1), read, 1e-9);
}

TEST(Quaternion, InvalidOrderKeepsThePreviousValues)
{
  Quaternion q(0.1, 0.2, 0.3, 0.4);
  q.buildFromAngles(Vec(1, 2, 3), static_cast<Transformation::RotationOrder_t>(7));
  expectQuaternionEq(Quaternion(0.1, 0.2, 0.3, 0.4), q, 0.0);
}

TEST(Quaternion, FromTransformationReproducesItsRotation)
{
  const Transformation trafo(Vec(5, 6, 7), Vec(0.3, 1.2, -2.0), 1.0);
  expectMatrixNear(rotationPart(trafo), rotationPart(Quaternion(trafo).getTransformation()), EPS);
}

TEST(Quaternion, UnitAndNegatedUnitGiveTheIdentity)
{
  const Matrix3 unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  expectMatrixNear(unit, rotationPart(Quaternion(0, 0, 0, 1).getTransformation()), 0.0);
  expectMatrixNear(unit, rotationPart(Quaternion(0, 0, 0, -1).getTransformation()), 0.0);
}

TEST(Quaternion, NormalizeInvertAndInverseRespectTheirThresholds)
{
  Quaternion tiny(0.00005, 0, 0, 0);
  tiny.normalize();
  expectQuaternionEq(Quaternion(0.00005, 0, 0, 0), tiny, 0.0);

  Quaternion q(0, 0, 3, 4);
  q.normalize();
  expectQuaternionEq(Quaternion(0, 0, 0.6, 0.8), q);

  Quaternion inverted(0, 0, 3, 4);
  inverted.invert();
  expectQuaternionEq(Quaternion(0, 0, -0.12, 0.16), inverted);
  expectQuaternionEq(Quaternion(0, 0, -0.12, 0.16), Quaternion(0, 0, 3, 4).getInverse());

  Quaternion small(0.001, 0, 0, 0);
  small.invert();
  expectQuaternionEq(Quaternion(0.001, 0, 0, 0), small, 0.0);
  expectQuaternionEq(Quaternion(0, 0, 0, 0), Quaternion(0.001, 0, 0, 0).getInverse(), 0.0);
}

TEST(Quaternion, IsNullForQuaternionsTooShortForARotation)
{
  EXPECT_TRUE(Quaternion(0, 0, 0, 0).isNull());
  EXPECT_TRUE(Quaternion(0.01, 0, 0, 0).isNull());
  EXPECT_FALSE(Quaternion(0, 0, 0, 1).isNull());
}

TEST(Quaternion, EqualityToleratesOneMillionthPerComponent)
{
  const Quaternion a(0.5, 0.5, 0.5, 0.5);
  EXPECT_TRUE(a == Quaternion(0.5 + 0.9e-6, 0.5 - 0.9e-6, 0.5, 0.5));
  EXPECT_FALSE(a == Quaternion(0.5, 0.5, 0.5 + 2e-6, 0.5));
  EXPECT_TRUE(a != Quaternion(0.5, 0.5, 0.5, 0.5 - 2e-6));
  EXPECT_FALSE(a != a);
}

TEST(Quaternion, RotateEqualsTheMatrixForUnitQuaternions)
{
  const Quaternion q(Vec(1, -2, 0.5), 1.3);
  const Vec v(0.3, 4, -2);
  expectVecNear(q.getTransformation().rotateVector(v), q.rotate(v), EPS);
  EXPECT_EQ(Vec(0, 0, 0), Quaternion(0.001, 0, 0, 0).rotate(v));
}

TEST(Quaternion, NlerpEndsAndShortestArc)
{
  const Quaternion a(0, 0, 0, 2), b(0, 0.6, 0, -0.8);
  expectQuaternionEq(Quaternion(0, 0, 0, 1), Quaternion::nlerp(a, 0.0, b, true));
  expectQuaternionEq(Quaternion(0, -0.6, 0, 0.8), Quaternion::nlerp(a, 1.0, b, true));
  expectQuaternionEq(b, Quaternion::nlerp(a, 1.0, b, false));
}

TEST(Quaternion, SlerpHalfWayBetweenTwoTurnsIsTheMiddleTurn)
{
  const Quaternion a(Vec(0, 0, 1), 0.2), b(Vec(0, 0, 1), 1.4);
  expectQuaternionEq(Quaternion(Vec(0, 0, 1), 0.8), Quaternion::slerp(a, 0.5, b, false));
  expectQuaternionEq(Quaternion(Vec(0, 0, 1), 0.5), Quaternion::slerp(a, 0.25, b, true));
}

TEST(Quaternion, SlerpOfAQuaternionWithItselfNeverGivesNaN)
{
  std::mt19937 random(5);
  std::normal_distribution<double> normal;
  int pastOne = 0;
  for (int i = 0; i < 2000; ++i)
  {
    Quaternion q(normal(random), normal(random), normal(random), normal(random));
    q.normalize();
    pastOne += q.dot(q) > 1.0;
    const Quaternion result = Quaternion::slerp(q, 0.3, q, true);
    expectQuaternionEq(q, result, 0.0);
  }
  EXPECT_GT(pastOne, 0) << "the sample must contain dot products above 1";
}
} // namespace
