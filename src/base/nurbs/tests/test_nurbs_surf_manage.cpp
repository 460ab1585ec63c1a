#include "../nurbs_surf.h"
#include "nurbs_test_surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using Kyb::NURBSSurf;
using NurbsTest::expectNear;
using NurbsTest::Vec;
using Table = Kyb::StorageMatrix<Vec>;

TEST(NurbsSurfTest, ConstructionBuildsUniformClampedKnots)
{
  const NURBSSurf surface(2, 3, 5, 4);
  EXPECT_EQ(surface.getKnotsU(), (std::vector<double>{0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1}));
  EXPECT_EQ(surface.getKnotsV(), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
  EXPECT_EQ(surface.getNumKnots(), std::make_pair(8u, 8u));
  EXPECT_EQ(surface.getNumCPoints(), std::make_pair(5u, 4u));
  EXPECT_EQ(surface.getDegree(), std::make_pair(2u, 3u));
  for (const Kyb::BaVecW3d<double>& p : surface.getCNet())
    EXPECT_EQ(p, Kyb::BaVecW3d<double>(0, 0, 0, 0));

  const NURBSSurf smallest(1, 1, 2, 2);
  EXPECT_EQ(smallest.getKnotsU(), (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(smallest.getKnotsV(), (std::vector<double>{0, 0, 1, 1}));
}

TEST(NurbsSurfDeathTest, PreconditionsEndTheProcess)
{
  const NURBSSurf plane = NurbsTest::planeAtZ10();
  Table skl;
  Vec point, normal;
  const struct
  {
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {[] { NURBSSurf(0, 2, 3, 3); }, "degrees must be greater than zero!"},
      {[] { NURBSSurf(2, 2, 2, 3); }, "Number of num_cpoints must be greater than degree!"},
      {[&] { plane.getPoint(1.0000001, 0.5); }, "u or v out of range"},
      {[&] { plane.getPoint(0.5, -0.0001); }, "u or v out of range"},
      {[&] { plane.getPoint(std::nan(""), 0.5); }, "u or v out of range"},
      {[&] { plane.getDerivatives(0.5, 1.5, 1, skl); }, "u or v out of range"},
      {[&] { plane.getDerivatives(0.5, 0.5, 5, skl); }, "To degree of derivative to high \\(max 4\\)"},
      {[&] { plane.getNormal(-0.5, 0.5, point, normal); }, "u or v out of range"},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.call(), std::string("Internal program error: ") + c.message);
}

TEST(NurbsSurfTest, BilinearPatchEvaluatesItsClosedForm)
{
  const Vec p00(0, 0, 0), p10(4, 0, 1), p01(0, 3, 2), p11(5, 4, -1);
  const NURBSSurf patch = NurbsTest::bilinear(p00, p10, p01, p11);
  EXPECT_EQ(patch.getPoint(0, 0), p00);
  EXPECT_EQ(patch.getPoint(1, 0), p10);
  EXPECT_EQ(patch.getPoint(0, 1), p01);
  EXPECT_EQ(patch.getPoint(1, 1), p11);
  const Vec twist = p00 - p10 - p01 + p11;
  Table skl;
  for (double u : {0.0, 0.3, 0.8})
    for (double v : {0.25, 1.0})
    {
      const Vec expected = p00 * ((1 - u) * (1 - v)) + p10 * (u * (1 - v)) + p01 * ((1 - u) * v) + p11 * (u * v);
      expectNear(patch.getPoint(u, v), expected, 1e-14);
      patch.getDerivatives(u, v, 2, skl);
      ASSERT_EQ(skl.getWidth(), 3u);
      ASSERT_EQ(skl.getHeight(), 3u);
      expectNear(skl[0][0], expected, 1e-14);
      expectNear(skl[1][0], (p10 - p00) * (1 - v) + (p11 - p01) * v, 1e-14);
      expectNear(skl[0][1], (p01 - p00) * (1 - u) + (p11 - p10) * u, 1e-14);
      expectNear(skl[1][1], twist, 1e-14);
      for (const auto& [k, l] : {std::pair{2, 0}, {0, 2}, {2, 1}, {1, 2}, {2, 2}})
        EXPECT_EQ(skl[k][l], Vec(0, 0, 0)) << k << ", " << l;
    }
  patch.getDerivatives(0.5, 0.5, 0, skl);
  ASSERT_EQ(skl.getWidth(), 1u);
  expectNear(skl[0][0], patch.getPoint(0.5, 0.5), 1e-15);
}

TEST(NurbsSurfTest, WeightedCornersAreTheStoredPointsDividedByTheirWeights)
{
  NURBSSurf patch = NurbsTest::planeAtZ10();
  NurbsTest::setCPoint(patch, 1, 1, {10, 10, 10}, 3.0);
  EXPECT_EQ(patch.getCNet()[1][1], Kyb::BaVecW3d<double>(30, 30, 30, 3));
  EXPECT_EQ(patch.getPoint(1, 1), Vec(10, 10, 10));
  // At (0.5, 0.5): x = (10 + 3 * 10) / 4 over the weight sum (1 + 1 + 1 + 3) / 4.
  expectNear(patch.getPoint(0.5, 0.5), Vec(20.0 / 3, 20.0 / 3, 10), 1e-14);
}

TEST(NurbsSurfTest, CylinderPatchIsExactAndItsDerivativesMatchFiniteDifferences)
{
  const NURBSSurf cylinder = NurbsTest::quarterCylinder(2.0);
  const double h = 1e-4;
  Table skl;
  for (double u : {0.0, 0.2, 0.5, 0.9})
    for (double v : {0.3, 0.7})
    {
      const Vec p = cylinder.getPoint(u, v);
      EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-14);
      EXPECT_NEAR(p.z, 2.0 * v, 1e-14);

      cylinder.getDerivatives(u, v, 2, skl);
      const double uPlus = std::min(u + h, 1.0), uMinus = std::max(u - h, 0.0);
      const Vec su = (cylinder.getPoint(uPlus, v) - cylinder.getPoint(uMinus, v)) / (uPlus - uMinus);
      expectNear(skl[0][0], p, 1e-14);
      expectNear(skl[1][0], su, 1e-3);
      expectNear(skl[0][1], Vec(0, 0, 2), 1e-13);
      expectNear(skl[1][1], Vec(0, 0, 0), 1e-12);
      expectNear(skl[0][2], Vec(0, 0, 0), 1e-12);
      // Along the arc: S_u orthogonal to the radius, S_uu with an inward part.
      EXPECT_NEAR(skl[1][0].dot(Vec(p.x, p.y, 0)), 0.0, 1e-12);
      EXPECT_LT(skl[2][0].dot(Vec(p.x, p.y, 0)), 0.0);

      Vec point, normal;
      cylinder.getNormal(u, v, point, normal);
      expectNear(point, p, 1e-14);
      expectNear(normal, Vec(p.x / 2, p.y / 2, 0), 1e-14); // outwards, unit length
    }
  // Second derivative along the arc against a central difference.
  cylinder.getDerivatives(0.5, 0.5, 2, skl);
  const Vec suu = (cylinder.getPoint(0.5 + h, 0.5) - skl[0][0] * 2.0 + cylinder.getPoint(0.5 - h, 0.5)) / (h * h);
  expectNear(skl[2][0], suu, 1e-5);
}

TEST(NurbsSurfTest, NormalAtACollapsedEdgeStaysUnscaled)
{
  const NURBSSurf triangle = NurbsTest::bilinear({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0});
  Vec point, normal;
  triangle.getNormal(0.5, 0.0, point, normal);
  EXPECT_EQ(normal, Vec(0, 0, 0));
  triangle.getNormal(0.5, 0.5, point, normal);
  EXPECT_NEAR(normal.length(), 1.0, 1e-15);
}

TEST(NurbsSurfTest, CopiesAreIndependent)
{
  const NURBSSurf source = NurbsTest::quarterCylinder();
  NURBSSurf copy(source);
  NURBSSurf assigned(3, 3, 5, 6);
  assigned = source;
  EXPECT_EQ(assigned.getNumCPoints(), source.getNumCPoints());
  EXPECT_EQ(assigned.getDegree(), source.getDegree());
  EXPECT_EQ(assigned.getKnotsU(), source.getKnotsU());
  for (NURBSSurf* target : {&copy, &assigned})
  {
    EXPECT_EQ(target->getPoint(0.3, 0.6), source.getPoint(0.3, 0.6));
    NurbsTest::setCPoint(*target, 1, 1, {7, 7, 7});
    target->getKnotsV()[0] = 0.0;
  }
  EXPECT_EQ(source.getCNet()[1][1].x, 1.0 * std::numbers::sqrt2 / 2);
}

TEST(NurbsSurfTest, SurfaceWithoutWeightsGivesNoNumbers)
{
  const NURBSSurf unset(2, 2, 4, 4);
  EXPECT_TRUE(std::isnan(unset.getPoint(0.5, 0.5).x));
  Table skl;
  unset.getDerivatives(0.5, 0.5, 2, skl);
  EXPECT_TRUE(std::isnan(skl[1][0].x));
}

} // namespace
