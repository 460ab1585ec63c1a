#include "../wx_element.h"
#include "../wx_objects.h"
#include "../wx_rotation.h"
#include "fit_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace D3D;
using namespace fit_shapes;

namespace
{

// Sphere element of radius 10 at (1, 2, 3) with n spread foot points.
void makeSphere(FElement& e, uint32_t n)
{
  ASSERT_EQ(e.MpAnzAendern(n), 1);
  e.par[0] = 10.0;
  e.pos[0] = 1;
  e.pos[1] = 2;
  e.pos[2] = 3;
  for (uint32_t i = 0; i < n; ++i)
  {
    e.fp[2 * i] = spread(i, n, -3, 3);
    e.fp[2 * i + 1] = spread(3 * i + 1, n, -1.2, 1.2);
  }
}

double radiusOffset(const FElement& e, uint32_t i, const Vec& centre, double r)
{
  const Vec p = {e.mp[i][0], e.mp[i][1], e.mp[i][2]};
  const Vec d = add(p, centre, -1.0);
  return std::sqrt(dot(d, d)) - r;
}

} // namespace

TEST(WxSim, WithoutOffsetsOrNoisePointsAreNominal)
{
  FElement e(&kugel_obj);
  makeSphere(e, 20);
  double result = -1;
  e.Sim(nullptr, nullptr, nullptr, 0.0, 0.0, &result);
  EXPECT_EQ(result, 0.0);
  for (uint32_t i = 0; i < 20; ++i)
  {
    double F[3];
    e.Npkt(i, nullptr, nullptr, F, 0);
    // The foot point search stops at a residual of 1e-8 per component.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(e.mp[i][k], F[k], 1e-7);
    const Vec n = {e.normale[i][0], e.normale[i][1], e.normale[i][2]};
    EXPECT_NEAR(dot(n, unit(add({F[0], F[1], F[2]}, {1, 2, 3}, -1.0))), 1.0, 1e-12);
  }
}

TEST(WxSim, TranslatedPlane)
{
  FElement e(&ebene_obj);
  ASSERT_EQ(e.MpAnzAendern(5), 1);
  e.korrart = 0;
  for (uint32_t i = 0; i < 5; ++i)
  {
    e.fp[2 * i] = i;
    e.fp[2 * i + 1] = -2.0 * i;
  }
  const double shift[3] = {0, 0, 1};
  double result = -1;
  e.Sim(shift, nullptr, nullptr, 0.0, 0.0, &result);
  EXPECT_EQ(result, 0.0);
  for (uint32_t i = 0; i < 5; ++i)
  {
    EXPECT_NEAR(e.mp[i][0], i, 1e-7); // foot point search tolerance
    EXPECT_NEAR(e.mp[i][1], -2.0 * i, 1e-7);
    EXPECT_NEAR(e.mp[i][2], 1.0, 1e-12);
  }
}

TEST(WxSim, NormalDeviationsMatchTheReportedSize)
{
  const Vec centre = {1, 2, 3};
  FElement least(&kugel_obj);
  makeSphere(least, 2000);
  double result = 0;
  least.Sim(nullptr, nullptr, nullptr, 0.05, 0.1, &result);
  EXPECT_NEAR(result, 0.1, 0.01);
  double sum = 0;
  for (uint32_t i = 0; i < 2000; ++i)
    sum += std::pow(radiusOffset(least, i, centre, 10), 2);
  EXPECT_NEAR(std::sqrt(sum / 1999), result, 1e-9);

  FElement zone(&kugel_obj);
  makeSphere(zone, 500);
  zone.gauss = 0;
  zone.Sim(nullptr, nullptr, nullptr, 0.0, 0.1, &result);
  double largest = 0;
  for (uint32_t i = 0; i < 500; ++i)
  {
    const double c = radiusOffset(zone, i, centre, 10);
    EXPECT_LE(std::fabs(c), 0.1 + 1e-9);
    largest = std::max(largest, std::fabs(c));
  }
  EXPECT_NEAR(largest, result, 1e-9);
  EXPECT_GT(result, 0.09);

  FElement single(&kugel_obj);
  makeSphere(single, 1);
  single.Sim(nullptr, nullptr, nullptr, 0.0, 0.1, &result);
  EXPECT_NEAR(std::fabs(radiusOffset(single, 0, centre, 10)), result, 1e-9);
}

TEST(WxSim, FitRecoversTheDeviatingObject)
{
  FElement e(&zylinder_obj);
  ASSERT_EQ(e.MpAnzAendern(300), 1);
  e.par[0] = 4.0;
  for (uint32_t i = 0; i < 300; ++i)
  {
    e.fp[2 * i] = spread(i, 300, -3.1, 3.1);
    e.fp[2 * i + 1] = spread(7 * i + 2, 300, -5, 5);
  }
  const double dTrans[3] = {0.2, -0.1, 0}, dRot[3] = {0.05, -0.03, 0}, dPar[1] = {0.3};
  double result = 0;
  e.Sim(dTrans, dRot, dPar, 0.0, 0.0, &result);
  FElement fit(&zylinder_obj);
  ASSERT_EQ(fit.MpAnzAendern(300), 1);
  for (uint32_t i = 0; i < 300; ++i)
    std::copy(e.mp[i], e.mp[i] + 3, fit.mp[i]);
  fit.Grob();
  EXPECT_GT(fit.Bestfit(1e-12), 0);
  EXPECT_NEAR(fit.par[0], 4.3, 1e-8);
  Vec axis, expected;
  richtv_z(axis.data(), fit.rot);
  richtv_z(expected.data(), dRot);
  EXPECT_NEAR(std::fabs(dot(axis, expected)), 1.0, 1e-12);
  EXPECT_LT(fit.fabw, 1e-8);
}
