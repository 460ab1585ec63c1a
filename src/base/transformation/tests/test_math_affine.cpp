#include "math_affine.h"

#include <gtest/gtest.h>

using Kyb::Affine;
using V = Kyb::BaVec2d<double>;

namespace
{
const std::vector<V> unitSquare{{0, 0}, {1, 0}, {1, 1}, {0, 1}};

void expectCoefficients(const double (&a)[4], const double (&b)[4], const Affine& affine)
{
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_NEAR(a[k], affine.a[k], 1e-12) << "a" << k;
    EXPECT_NEAR(b[k], affine.b[k], 1e-12) << "b" << k;
  }
}

struct QuadCase
{
  const char* name;
  std::vector<V> target;
  double a[4];
  double b[4];
};

TEST(Affine, FourPointsGiveTheBilinearMap)
{
  const QuadCase cases[] = {
      {"identity", unitSquare, {0, 1, 0, 0}, {0, 0, 1, 0}},
      {"doubled", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {0, 2, 0, 0}, {0, 0, 2, 0}},
      {"x*y term", {{0, 0}, {1, 0}, {2, 1}, {0, 1}}, {0, 1, 0, 1}, {0, 0, 1, 0}},
      {"shifted and sheared", {{3, -1}, {4, -1}, {5, 0}, {4, 0}}, {3, 1, 1, 0}, {-1, 0, 1, 0}},
  };
  for (const QuadCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    Affine affine;
    ASSERT_TRUE(affine.computeTransformationRec(unitSquare, test.target));
    expectCoefficients(test.a, test.b, affine);
    for (std::size_t i = 0; i < 4; ++i)
    {
      EXPECT_NEAR(test.target[i].x, affine.transform(unitSquare[i]).x, 1e-12);
      EXPECT_NEAR(test.target[i].y, affine.transform(unitSquare[i]).y, 1e-12);
    }
  }
}

TEST(Affine, IndexedPointsUseOnlyTheirCoordinates)
{
  const std::vector<Kyb::BaPoint2d<double>> source{{0, 0, 7}, {1, 0, 8}, {1, 1, 9}, {0, 1, 10}};
  const std::vector<Kyb::BaPoint2d<double>> target{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}};
  Affine affine;
  ASSERT_TRUE(affine.computeTransformationRec(source, target));
  expectCoefficients({0, 2, 0, 0}, {0, 0, 2, 0}, affine);
}

TEST(Affine, DegenerateQuadrilateralFailsAndKeepsTheMap)
{
  const std::vector<V> collapsed{{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  const std::vector<V> collinear{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  for (const auto& source : {collapsed, collinear})
  {
    Affine affine;
    affine.a[0] = 5;
    EXPECT_FALSE(affine.computeTransformationRec(source, unitSquare));
    expectCoefficients({5, 1, 0, 0}, {0, 0, 1, 0}, affine);
  }
}

TEST(Affine, WrongPointCountIsAProgramError)
{
  Affine affine;
  const std::vector<V> three{{0, 0}, {1, 0}, {1, 1}};
  const std::vector<V> five{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 2}};
  EXPECT_DEATH(affine.computeTransformationRec(three, unitSquare),
               "Internal program error: Vectors have not the size 4!");
  EXPECT_DEATH(affine.computeTransformationRec(unitSquare, five),
               "Internal program error: Vectors have not the size 4!");
}

// Appending composes this map first. Affine maps compose exactly; with x*y
// terms the composition stays bilinear (and so exact) when the first map
// scales the axes separately or the second one is affine.
TEST(Affine, AppendComposesThisFirst)
{
  Affine first;
  first.a[0] = 1, first.a[1] = 2, first.a[2] = 0.5, first.b[0] = -3, first.b[1] = 0.25, first.b[2] = 1.5;
  Affine second;
  second.a[0] = 0.5, second.a[1] = -1, second.a[2] = 2, second.b[0] = 4, second.b[1] = 3, second.b[2] = -0.5;
  Affine axisScaling;
  axisScaling.a[0] = 1.5, axisScaling.a[1] = -2, axisScaling.b[0] = 0.25, axisScaling.b[2] = 3;
  Affine bilinear;
  bilinear.a[0] = 0.5, bilinear.a[1] = -1, bilinear.a[2] = 2, bilinear.a[3] = 0.75;
  bilinear.b[0] = 4, bilinear.b[1] = 3, bilinear.b[2] = -0.5, bilinear.b[3] = -1.25;
  const std::pair<Affine, Affine> cases[] = {{first, second}, {axisScaling, bilinear}, {bilinear, first}};
  for (const auto& [inner, outer] : cases)
  {
    Affine composed = inner;
    composed.append(outer);
    for (const V p : {V(0.3, -2), V(5, 7), V(-1, 0.5)})
    {
      const V expected = outer.transform(inner.transform(p));
      EXPECT_NEAR(expected.x, composed.transform(p).x, 1e-12);
      EXPECT_NEAR(expected.y, composed.transform(p).y, 1e-12);
    }
  }
}

TEST(Affine, AppendWithIdentityOnEitherSide)
{
  Affine bilinear;
  ASSERT_TRUE(bilinear.computeTransformationRec(unitSquare, {{0, 0}, {1, 0}, {2, 1}, {0, 1}}));
  bilinear.b[3] = 0.5;
  Affine left = bilinear;
  left.append(Affine::identity());
  expectCoefficients(bilinear.a, bilinear.b, left);
  Affine right = Affine::identity();
  right.append(bilinear);
  expectCoefficients(bilinear.a, bilinear.b, right);
}
} // namespace
