#include "../wx_surf2.h"

#include "../wx_rotation.h"
#include "fit_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace D3D;
using namespace fit_shapes;

namespace
{

Vec spherePoint(int i)
{
  const double lam = spread(i, 0, -M_PI, M_PI), beta = spread(3 * i + 1, 0, -1.3, 1.3);
  return {std::cos(beta) * std::cos(lam), std::cos(beta) * std::sin(lam), std::sin(beta)};
}

// Radius 2 around the axis through (1, 0, 0) with direction (1, 1, 1)/sqrt 3.
Vec cylinderPoint(int i)
{
  const Frame f(unit({1, 1, 1}));
  const double t = spread(i, 0, -M_PI, M_PI), h = spread(5 * i + 2, 0, -3, 3);
  return f.at({1, 0, 0}, 2 * std::cos(t), 2 * std::sin(t), h);
}

template <typename Gen>
Surf2 fromNine(Gen gen)
{
  double nine[27];
  for (int k = 0; k < 9; ++k)
  {
    const Vec p = gen(k);
    for (int c = 0; c < 3; ++c)
      nine[3 * k + c] = p[c];
  }
  return Surf2(nine);
}

} // namespace

TEST(WxSurf2, NinePointsOfUnitSphere)
{
  Surf2 q = fromNine(spherePoint);
  const double expected[9] = {1, 1, 0, 0, 0, 0, 0, 0, -1};
  EXPECT_EQ(q.a, 1.0);
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(q.coef[k], expected[k], 1e-10) << k;
  for (int i = 9; i < 30; ++i)
    EXPECT_NEAR(q.addPoint(spherePoint(i).data()), 0.0, 1e-10);
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(q.coef[k], expected[k], 1e-10) << k;
}

TEST(WxSurf2, CylinderGivesAxisAndCentreOnIt)
{
  Surf2 q = fromNine(cylinderPoint);
  for (int i = 9; i < 40; ++i)
    EXPECT_NEAR(q.addPoint(cylinderPoint(i).data()), 0.0, 1e-8);
  const double expected[9] = {1, 1, -1, -1, -1, -2, 1, 1, -5};
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(q.coef[k], expected[k], 1e-8) << k;
  q.principalAxes();
  EXPECT_NEAR(q.principal[0], -0.25, 1e-8);
  EXPECT_NEAR(q.principal[1], -0.25, 1e-8);
  EXPECT_NEAR(q.principal[2], 0.0, 1e-8);
  Vec axis;
  richtv_z(axis.data(), q.frameAngles);
  EXPECT_NEAR(std::fabs(dot(axis, unit({1, 1, 1}))), 1.0, 1e-10);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(q.frame[k][2], axis[k], 1e-10);
  const Vec r = add({q.centre[0], q.centre[1], q.centre[2]}, {1, 0, 0}, -1.0);
  const Vec c = cross(r, unit({1, 1, 1}));
  EXPECT_NEAR(dot(c, c), 0.0, 1e-8);
}

TEST(WxSurf2, RemovingAnAddedPointRestoresTheFit)
{
  Surf2 q = fromNine(cylinderPoint);
  for (int i = 9; i < 20; ++i)
    q.addPoint(cylinderPoint(i).data());
  const Vec outlier = {3, -1, 4};
  Surf2 before = q;
  q.addPoint(outlier.data());
  EXPECT_GT(q.residualSums[2], before.residualSums[2]);
  q.removePoint(outlier.data());
  for (int k = 0; k < 9; ++k)
    EXPECT_NEAR(q.coef[k], before.coef[k], 1e-8) << k;
  EXPECT_NEAR(q.residualSums[2], before.residualSums[2], 1e-10);
}

TEST(WxSurf2, CoplanarPointsStayFinite)
{
  Surf2 q = fromNine([](int i) { return Vec{spread(i, 0, -1, 1), spread(2 * i, 0, -1, 1), 0.0}; });
  for (double c : q.coef)
    EXPECT_TRUE(std::isfinite(c));
}
