#include "../wx_objects.h"

#include "../wx_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace D3D;
using std::numbers::pi;

namespace
{

struct Eval
{
  double F[3];
  std::vector<std::array<double, 3>> dp;
  double du[2][3];
};

Eval evaluate(const objekt_t& t, const std::vector<double>& p, std::vector<double> u)
{
  Eval r;
  r.dp.resize(std::max<size_t>(p.size(), 1));
  std::vector<double*> dpp;
  for (auto& d : r.dp)
    dpp.push_back(d.data());
  double* du[2] = {r.du[0], r.du[1]};
  t.fkt(p.data(), dpp.data(), u.data(), du, r.F, 1);
  return r;
}

} // namespace

// Every analytic shape function's derivatives agree with central differences.
TEST(WxObjects, DerivativesMatchFiniteDifferences)
{
  struct Case
  {
    const char* name;
    objekt_t* type;
    std::vector<double> p, u;
  };
  const Case cases[] = {{"kreis", &kreis_obj, {2.5}, {0.7}},
                        {"ebene", &ebene_obj, {}, {0.3, -1.2}},
                        {"zylinder", &zylinder_obj, {1.5}, {-2.0, 3.0}},
                        {"kugel", &kugel_obj, {4.0}, {1.1, -0.4}},
                        {"kegel", &kegel_obj, {0.35}, {2.2, 5.0}},
                        {"konus", &konus_obj, {0.35, 2.0}, {-0.6, 1.5}},
                        {"gerade", &gerade_obj, {}, {2.0}}};
  const double h = 1e-6;
  for (const Case& c : cases)
  {
    const Eval base = evaluate(*c.type, c.p, c.u);
    for (size_t j = 0; j < c.p.size(); ++j)
    {
      auto plus = c.p, minus = c.p;
      plus[j] += h;
      minus[j] -= h;
      const Eval a = evaluate(*c.type, plus, c.u), b = evaluate(*c.type, minus, c.u);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(base.dp[j][k], (a.F[k] - b.F[k]) / (2 * h), 1e-8) << c.name << " p" << j;
    }
    for (uint32_t j = 0; j < c.type->nfp; ++j)
    {
      auto plus = c.u, minus = c.u;
      plus[j] += h;
      minus[j] -= h;
      const Eval a = evaluate(*c.type, c.p, plus), b = evaluate(*c.type, c.p, minus);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(base.du[j][k], (a.F[k] - b.F[k]) / (2 * h), 1e-8) << c.name << " u" << j;
    }
  }
}

TEST(WxObjects, CurveAuxiliaryDirectionDependsOnParameterOnly)
{
  const Eval a = evaluate(kreis_obj, {2.0}, {0.5});
  const Eval b = evaluate(kreis_obj, {7.0}, {0.5});
  // (g1 cos t, g1 sin t, g2) with the seeded pair of t = 0.5
  EXPECT_DOUBLE_EQ(a.du[1][0], 0.3084224157162981 * std::cos(0.5));
  EXPECT_DOUBLE_EQ(a.du[1][2], 2.071000114459534);
  EXPECT_EQ(a.du[1][1], b.du[1][1]);
  const Eval line = evaluate(gerade_obj, {}, {0.5});
  EXPECT_DOUBLE_EQ(line.du[1][0], 0.3084224157162981);
  EXPECT_EQ(line.du[1][2], 0.0);
}

TEST(WxObjects, SphereNormalisesLatitudeInPlace)
{
  std::vector<double> u = {1.0, 2.0};
  double F[3], G[3];
  kugel_obj.fkt(std::vector<double>{3.0}.data(), nullptr, u.data(), nullptr, F, 0);
  EXPECT_NEAR(u[1], pi - 2.0, 1e-15);
  EXPECT_NEAR(u[0], 1.0 - pi, 1e-15);
  const double p = 3.0;
  double orig[2] = {1.0, 2.0};
  G[0] = p * std::cos(orig[1]) * std::cos(orig[0]);
  G[1] = p * std::cos(orig[1]) * std::sin(orig[0]);
  G[2] = p * std::sin(orig[1]);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(F[k], G[k], 1e-14);
}

TEST(WxObjects, ConeLimits)
{
  // kegel at alpha = pi/2 is the plane with polar coordinates (s, t)
  const Eval flat = evaluate(kegel_obj, {pi / 2}, {0.5, 2.0});
  EXPECT_NEAR(flat.F[0], 2 * std::cos(0.5), 1e-15);
  EXPECT_NEAR(flat.F[2], 0.0, 1e-15);
  // konus at alpha = 0 is the cylinder of radius r with s as height
  const Eval cyl = evaluate(konus_obj, {0.0, 3.0}, {0.5, 2.0});
  const Eval ref = evaluate(zylinder_obj, {3.0}, {0.5, 2.0});
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(cyl.F[k], ref.F[k], 1e-15);
}

TEST(WxObjects, LocalAxesFormRightHandedFrame)
{
  const double angles[3] = {0.3, -1.1, 2.4};
  double x[3], y[3], z[3];
  richtv_x(x, angles);
  richtv_y(y, angles);
  richtv_z(z, angles);
  const double det =
      x[0] * (y[1] * z[2] - y[2] * z[1]) - x[1] * (y[0] * z[2] - y[2] * z[0]) + x[2] * (y[0] * z[1] - y[1] * z[0]);
  EXPECT_NEAR(det, 1.0, 1e-15);
  EXPECT_NEAR(x[0] * y[0] + x[1] * y[1] + x[2] * y[2], 0.0, 1e-15);
}

TEST(WxObjects, CylinderVariantsDifferOnlyInMasks)
{
  EXPECT_EQ(zylinder_obj.fkt, zylinderx_obj.fkt);
  EXPECT_EQ(zylinder_obj.grob, zylinderx_obj.grob);
  EXPECT_EQ(zylinder_obj.tmaske, 3u);
  EXPECT_EQ(zylinderx_obj.tmaske, 6u);
  EXPECT_EQ(kegel_obj.bereich[2], 1.490116119384766e-08);
}
