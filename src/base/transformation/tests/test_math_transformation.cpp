#include "math_transformation.h"
#include "trafo_test_support.h"

#include "Box3d.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "io_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <random>
#include <sstream>

using Kyb::Transformation;
using namespace TrafoTest;

namespace
{
constexpr double PI = std::numbers::pi;
constexpr double EPS = 1e-12;

Transformation fromRows(const double (&rows)[4][4])
{
  return Transformation(rows);
}

TEST(Transformation, DefaultAndIdentityMapEveryPointToItself)
{
  for (const Transformation& t : {Transformation(), Transformation::identity()})
  {
    const Vec p(1.5, -2.0, 7.25);
    EXPECT_EQ(p, t.transformPoint(p));
    EXPECT_EQ(1.0, t.getScale());
    EXPECT_EQ(p, t.inverse().transformPoint(p));
  }
}

TEST(Transformation, ScaleMultipliesTheTranslatedPoint)
{
  const Vec t(1, 2, 3), p(4, -5, 6);
  Transformation trafo;
  trafo.set(t, Vec(0, 0, 0), 2.0);
  EXPECT_EQ(0.5, trafo.getMatrix(3, 3));
  EXPECT_EQ(Vec(10, -6, 18), trafo.transformPoint(p));
  EXPECT_EQ(t, trafo.getTranslation());
  expectVecNear(p, trafo.inverse().transformPoint(trafo.transformPoint(p)), EPS);
}

TEST(Transformation, InverseUndoesRotationTranslationAndScale)
{
  const Transformation trafo(Vec(3, -1, 2), Vec(0.3, -1.1, 2.4), 1.7);
  const Vec p(0.2, 5, -3);
  expectVecNear(p, trafo.inverse().transformPoint(trafo.transformPoint(p)), EPS);
  expectVecNear(p, trafo.transformPoint(trafo.inverse().transformPoint(p)), EPS);
}

TEST(Transformation, AppendAppliesAfterAndPrependBefore)
{
  const Transformation a(Vec(1, 0, 0), Vec(0, 0, PI / 2), 1.0);
  const Transformation b(Vec(0, 0, 5), Vec(PI / 2, 0, 0), 2.0);
  const Vec p(1, 2, 3);

  Transformation appended = a;
  appended.append(b);
  expectVecNear(b.transformPoint(a.transformPoint(p)), appended.transformPoint(p), EPS);

  Transformation prepended = a;
  prepended.prepend(b);
  expectVecNear(a.transformPoint(b.transformPoint(p)), prepended.transformPoint(p), EPS);

  Transformation squared = a;
  squared.append(squared);
  expectVecNear(a.transformPoint(a.transformPoint(p)), squared.transformPoint(p), EPS);
}

TEST(Transformation, GetMatrixTakesTheColumnFirst)
{
  const double rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  const Transformation trafo = fromRows(rows);
  EXPECT_EQ(4, trafo.getMatrix(3, 0));
  EXPECT_EQ(13, trafo.getMatrix(0, 3));
  EXPECT_EQ(Vec(4, 8, 12), trafo.getTranslation());
  EXPECT_DEATH(trafo.getMatrix(4, 0), "Internal program error: matrix index out of range");
}

TEST(Transformation, GLExportIsColumnByColumn)
{
  double gl[16];
  Transformation(Vec(1, 2, 3), Vec(0, 0, 0), 1.0).getGLTransformation(gl);
  const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int k = 0; k < 16; ++k)
    EXPECT_EQ(expected[k], gl[k]) << k;
}

TEST(Transformation, RotationMatrixDropsTranslationAndScale)
{
  const Transformation trafo(Vec(1, 2, 3), Vec(0.1, 0.2, 0.3), 4.0);
  const Transformation rotation = trafo.getRotationMatrix();
  EXPECT_EQ(Vec(0, 0, 0), rotation.getTranslation());
  EXPECT_EQ(1.0, rotation.getScale());
  expectMatrixNear(rotationPart(trafo), rotationPart(rotation), 0.0);
}

TEST(Transformation, RotateVectorIgnoresScaleAndTransformErrorAppliesIt)
{
  const Transformation trafo(Vec(7, 8, 9), Vec(0, 0, PI / 2), 2.0);
  const Vec v(1, 0, 0);
  // Z(pi/2) turns points by -90 degrees about z.
  expectVecNear(Vec(0, -1, 0), trafo.rotateVector(v), EPS);
  expectVecNear(Vec(0, -2, 0), trafo.transformError(v), EPS);
}

TEST(Transformation, FloatAndIndexedPointsFollowTheDoubleResult)
{
  const Transformation trafo(Vec(1, 2, 3), Vec(0.4, 0.5, 0.6), 1.5);
  const Vec p(0.1, 0.2, 0.3);
  const Vec expected = trafo.transformPoint(p);
  const Kyb::BaVec3d<float> f = trafo.transformPoint(Kyb::BaVec3d<float>(0.1f, 0.2f, 0.3f));
  EXPECT_FLOAT_EQ(float(expected.x), f.x);
  EXPECT_FLOAT_EQ(float(expected.y), f.y);
  EXPECT_FLOAT_EQ(float(expected.z), f.z);
  const Kyb::BaPoint3d<double> indexed = trafo.transformPoint(Kyb::BaPoint3d<double>(0.1, 0.2, 0.3, 42));
  EXPECT_EQ(42, indexed.index);
  EXPECT_EQ(expected.x, indexed.x);
}

TEST(Transformation, LerpIsElementWise)
{
  const Transformation a(Vec(1, 2, 3), Vec(0.1, 0.2, 0.3), 1.0);
  const Transformation b(Vec(-1, 4, 0), Vec(0, 0, PI), 2.0);
  expectMatrixNear(rotationPart(a), rotationPart(Transformation::lerp(a, 0.0, b)), 0.0);
  expectMatrixNear(rotationPart(b), rotationPart(Transformation::lerp(a, 1.0, b)), 0.0);
  const Transformation half =
      Transformation::lerp(Transformation::identity(), 0.5, Transformation(Vec(0, 0, 0), Vec(0, 0, PI), 1.0));
  expectMatrixNear(Matrix3{{{0, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, rotationPart(half), EPS);
  EXPECT_EQ(0.75, Transformation::lerp(a, 0.5, b).getMatrix(3, 3));
}

TEST(Transformation, InverseOfAScalingIsItsTranspose)
{
  const Transformation scaling(Vec(2, 2, 2));
  EXPECT_EQ(Vec(2, 4, 6), scaling.transformPoint(Vec(1, 2, 3)));
  EXPECT_EQ(Vec(2, 4, 6), scaling.inverse().transformPoint(Vec(1, 2, 3)));
}

TEST(Transformation, BlockRoundTripIsBitExact)
{
  const double rows[4][4] = {{0.1, 0.2, 0.3, 1e300}, {-0.0, 5e-320, 7, 8}, {9, 10, 11, 12}, {0, 0, 0, 0.25}};
  const Transformation saved = fromRows(rows);
  std::ostringstream out;
  {
    Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
    saved.saveData(writer, 0, 0);
    writer.close();
  }
  std::istringstream in(out.str());
  Kyb::IO::InStream reader(&in);
  Transformation loaded;
  loaded.loadData(reader, 0, 0);
  for (unsigned int r = 0; r < 4; ++r)
    for (unsigned int c = 0; c < 4; ++c)
    {
      const double a = saved.getMatrix(c, r), b = loaded.getMatrix(c, r);
      EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << r << c;
    }
}

TEST(Transformation, BlockOfAnotherVersionIsRefusedAndNothingIsRead)
{
  std::ostringstream out;
  {
    Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
    writer.beginBlock(128, 2);
    for (int k = 0; k < 16; ++k)
      writer.writeDouble(3.0);
    writer.endBlock();
    writer.close();
  }
  std::istringstream in(out.str());
  Kyb::IO::InStream reader(&in);
  Transformation loaded;
  try
  {
    loaded.loadData(reader, 0, 0);
    FAIL() << "no exception";
  }
  catch (const Kyb::IO::StreamException& e)
  {
    EXPECT_EQ(QStringLiteral("invalid transformation block version: 2"), e.getText());
  }
  EXPECT_EQ(Vec(1, 1, 1), loaded.transformPoint(Vec(1, 1, 1)));
}

struct DamagedBlock
{
  const char* name;
  unsigned int index;
  double value;
};

class TransformationDamagedBlock : public testing::TestWithParam<DamagedBlock>
{};

TEST_P(TransformationDamagedBlock, IsRefusedAndNothingIsRead)
{
  double values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  values[GetParam().index] = GetParam().value;
  std::ostringstream out;
  {
    Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
    writer.beginBlock(128, 1);
    for (double value : values)
      writer.writeDouble(value);
    writer.endBlock();
    writer.close();
  }
  std::istringstream in(out.str());
  Kyb::IO::InStream reader(&in);
  Transformation loaded(Vec(2, 2, 2));
  try
  {
    loaded.loadData(reader, 0, 0);
    FAIL() << "no exception";
  }
  catch (const Kyb::IO::StreamException& e)
  {
    EXPECT_EQ(QStringLiteral("invalid transformation data"), e.getText());
  }
  EXPECT_EQ(Vec(2, 2, 2), loaded.transformPoint(Vec(1, 1, 1)));
}

INSTANTIATE_TEST_SUITE_P(Values, TransformationDamagedBlock,
                         testing::Values(DamagedBlock{"zero_divisor", 15, 0.0},
                                         DamagedBlock{"nan_rotation", 5, std::nan("")},
                                         DamagedBlock{"infinite_translation", 3, HUGE_VAL},
                                         DamagedBlock{"nan_divisor", 15, std::nan("")}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- rotation angles and orders ---

TEST(RotationOrder, SingleAxisRotationsTurnPointsByMinusTheAngle)
{
  const double a = 0.7;
  expectMatrixNear(rotX(a), rotationPart(Transformation(Vec(0, 0, 0), Vec(a, 0, 0), 1.0)), EPS);
  expectMatrixNear(rotY(a), rotationPart(Transformation(Vec(0, 0, 0), Vec(0, a, 0), 1.0)), EPS);
  expectMatrixNear(rotZ(a), rotationPart(Transformation(Vec(0, 0, 0), Vec(0, 0, a), 1.0)), EPS);
  expectVecNear(Vec(std::cos(a), -std::sin(a), 0),
                Transformation(Vec(0, 0, 0), Vec(0, 0, a), 1.0).transformPoint(Vec(1, 0, 0)), EPS);
}

struct OrderCase
{
  Transformation::RotationOrder_t order;
  Matrix3 (*compose)(const Vec&);
  int middle; // component under the asin: 0 = x, 1 = y, 2 = z
};

const OrderCase orderCases[] = {
    {Transformation::ORDER_XYZ, [](const Vec& a) { return product(rotZ(a.z), product(rotY(a.y), rotX(a.x))); }, 1},
    {Transformation::ORDER_XZY, [](const Vec& a) { return product(rotY(a.y), product(rotZ(a.z), rotX(a.x))); }, 2},
    {Transformation::ORDER_YXZ, [](const Vec& a) { return product(rotZ(a.z), product(rotX(a.x), rotY(a.y))); }, 0},
    {Transformation::ORDER_YZX, [](const Vec& a) { return product(rotX(a.x), product(rotZ(a.z), rotY(a.y))); }, 2},
    {Transformation::ORDER_ZXY, [](const Vec& a) { return product(rotY(a.y), product(rotX(a.x), rotZ(a.z))); }, 0},
    {Transformation::ORDER_ZYX, [](const Vec& a) { return product(rotX(a.x), product(rotY(a.y), rotZ(a.z))); }, 1},
};

double& component(Vec& v, int i)
{
  return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

TEST(RotationOrder, SetComposesTheSingleAxisRotationsInOrder)
{
  const Vec angles(0.3, -1.2, 2.5);
  for (const OrderCase& test : orderCases)
  {
    Transformation trafo;
    trafo.set(Vec(1, 2, 3), angles, test.order, 4.0);
    SCOPED_TRACE(test.order);
    expectMatrixNear(test.compose(angles), rotationPart(trafo), EPS);
    EXPECT_EQ(Vec(1, 2, 3), trafo.getTranslation());
    EXPECT_EQ(4.0, trafo.getScale());
  }
}

TEST(RotationOrder, DefaultSetEqualsOrderYXZ)
{
  const Vec angles(0.1, -0.2, 0.3);
  Transformation ordered;
  ordered.set(Vec(0, 0, 0), angles, Transformation::ORDER_YXZ, 1.0);
  expectMatrixNear(rotationPart(ordered), rotationPart(Transformation(Vec(0, 0, 0), angles, 1.0)), EPS);
  expectVecNear(angles, Transformation(Vec(0, 0, 0), angles, 1.0).getAngles(), EPS);
  expectVecNear(angles, ordered.getAngles(Transformation::ORDER_YXZ), EPS);
}

TEST(RotationOrder, GetAnglesRoundTripsEveryOrder)
{
  std::mt19937 random(17);
  std::uniform_real_distribution<double> outer(-PI + 1e-9, PI), middle(-PI / 2 + 1e-6, PI / 2 - 1e-6);
  for (const OrderCase& test : orderCases)
    for (int i = 0; i < 200; ++i)
    {
      Vec angles(outer(random), outer(random), outer(random));
      component(angles, test.middle) = middle(random);
      Transformation trafo;
      trafo.set(Vec(5, 6, 7), angles, test.order, 3.0);
      SCOPED_TRACE(test.order);
      expectVecNear(angles, trafo.getAngles(test.order), 1e-9);
    }
}

TEST(RotationOrder, GimbalBranchesReproduceTheRotation)
{
  for (const OrderCase& test : orderCases)
    for (double sign : {1.0, -1.0})
    {
      Vec angles(0.2, 0.3, 0.4);
      component(angles, test.middle) = sign * PI / 2;
      // Build the matrix from the closed forms with the key element exactly +-1.
      Matrix3 rotation = test.compose(angles);
      for (auto& row : rotation)
        for (double& value : row)
          if (std::abs(value) < 1e-15)
            value = 0.0;
          else if (std::abs(std::abs(value) - 1.0) < 1e-15)
            value = std::copysign(1.0, value);
      const double rows[4][4] = {{rotation[0][0], rotation[0][1], rotation[0][2], 0},
                                 {rotation[1][0], rotation[1][1], rotation[1][2], 0},
                                 {rotation[2][0], rotation[2][1], rotation[2][2], 0},
                                 {0, 0, 0, 1}};
      const Vec read = Transformation(rows).getAngles(test.order);
      SCOPED_TRACE(test.order);
      SCOPED_TRACE(sign);
      Vec middleOnly = read;
      EXPECT_EQ(sign * PI / 2, component(middleOnly, test.middle));
      Transformation again;
      again.set(Vec(0, 0, 0), read, test.order, 1.0);
      expectMatrixNear(rotation, rotationPart(again), 1e-12);
    }
}

TEST(RotationOrder, GimbalThroughSetInOrderXYZ)
{
  Transformation trafo;
  trafo.set(Vec(0, 0, 0), Vec(0.2, PI / 2, 0.3), Transformation::ORDER_XYZ, 1.0);
  ASSERT_EQ(1.0, trafo.getMatrix(0, 2));
  const Vec read = trafo.getAngles(Transformation::ORDER_XYZ);
  EXPECT_EQ(std::atan2(trafo.getMatrix(1, 0), trafo.getMatrix(1, 1)), read.x);
  EXPECT_EQ(PI / 2, read.y);
  EXPECT_EQ(0.0, read.z);
  Transformation again;
  again.set(Vec(0, 0, 0), read, Transformation::ORDER_XYZ, 1.0);
  expectMatrixNear(rotationPart(trafo), rotationPart(again), EPS);
}

TEST(RotationOrder, DefaultGetAnglesNeedsNoGimbalBranch)
{
  for (double ax : {PI / 2, -PI / 2})
  {
    const Transformation trafo(Vec(0, 0, 0), Vec(ax, 0.4, 0.7), 1.0);
    const Transformation again(Vec(0, 0, 0), trafo.getAngles(), 1.0);
    expectMatrixNear(rotationPart(trafo), rotationPart(again), 1e-12);
  }
}

TEST(RotationOrder, OrderOutsideTheSixLeavesTheUnitRotation)
{
  Transformation trafo;
  trafo.set(Vec(1, 2, 3), Vec(0.5, 0.6, 0.7), static_cast<Transformation::RotationOrder_t>(6), 2.0);
  expectMatrixNear(Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, rotationPart(trafo), 0.0);
  EXPECT_EQ(Vec(1, 2, 3), trafo.getTranslation());
  EXPECT_EQ(2.0, trafo.getScale());
}

TEST(RotationOrder, TransformAnglesExpressesAnOrientationAfterTheTransformation)
{
  const Vec angles(0.3, -0.4, 1.1);
  expectVecNear(angles, Transformation::identity().transformAngles(angles), EPS);
  expectVecNear(angles, Transformation(Vec(4, 5, 6), Vec(0, 0, 0), 1.0).transformAngles(angles), EPS);
  // A = this: the orientation of the transformation itself becomes the identity.
  const Transformation trafo(Vec(1, 2, 3), angles, 1.0);
  expectVecNear(Vec(0, 0, 0), trafo.transformAngles(angles), EPS);
  // Rotating z by b first: expressing z-angle c after it leaves c - b.
  expectVecNear(Vec(0, 0, 0.5), Transformation(Vec(0, 0, 0), Vec(0, 0, 0.2), 1.0).transformAngles(Vec(0, 0, 0.7)), EPS);
}
} // namespace

namespace
{
TEST(Transformation, BoxAroundTheTransformedCorners)
{
  const Kyb::Box3d box(Vec(0, 0, 0), Vec(1, 1, 1));
  const Kyb::Box3d turned = Transformation(Vec(0, 0, 0), Vec(0, 0, PI / 4), 1.0).transformBox(box);
  const double r = std::sqrt(0.5);
  expectVecNear(Vec(0, -r, 0), turned.min, EPS);
  expectVecNear(Vec(2 * r, r, 1), turned.max, EPS);
  const Kyb::Box3d scaled = Transformation(Vec(1, 0, 0), Vec(0, 0, 0), 2.0).transformBox(box);
  expectVecNear(Vec(2, 0, 0), scaled.min, 0.0);
  expectVecNear(Vec(4, 2, 2), scaled.max, 0.0);
}

TEST(Transformation, MatrixCopyKeepsRowByRowOrder)
{
  const double rows[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  const Kyb::BaMatrix4x4<double> matrix = Transformation(rows).getMatrix();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(rows[r][c], matrix(r, c));
}
} // namespace
