#include "../wx_element.h"
#include "../wx_objects.h"
#include "../wx_rotation.h"
#include "../wx_start.h"
#include "fit_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace D3D;
using namespace fit_shapes;
using std::numbers::pi;

namespace
{

void load(FElement& e, const std::vector<Vec>& pts)
{
  ASSERT_EQ(e.MpAnzAendern(static_cast<uint32_t>(pts.size())), 1);
  for (size_t i = 0; i < pts.size(); ++i)
    for (int k = 0; k < 3; ++k)
      e.mp[i][k] = pts[i][k];
}

// Every foot point reproduces its measuring point through the element.
void expectFootPointsReproducePoints(FElement& e, double tol)
{
  std::vector<std::array<double, 3>> dp(e.objekt->npar + 1);
  for (uint32_t i = 0; i < e.anz_mp; ++i)
  {
    double F[3];
    e.Npkt(i, nullptr, nullptr, F, 0);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(F[k], e.mp[i][k], tol) << i;
  }
}

} // namespace

TEST(WxStart, CircleStartOnExactCircle)
{
  FElement e(&kreis_obj);
  std::vector<Vec> pts;
  for (int i = 0; i < 12; ++i)
  {
    const double t = spread(i, 12, -pi, pi);
    pts.push_back({1 + 5 * std::cos(t), 1 + 5 * std::sin(t), 2});
  }
  load(e, pts);
  e.Grob();
  EXPECT_NEAR(e.pos[0], 1, 1e-12);
  EXPECT_NEAR(e.pos[1], 1, 1e-12);
  EXPECT_NEAR(e.pos[2], 2, 1e-12);
  EXPECT_NEAR(e.par[0], 5, 1e-12);
  Vec n;
  richtv_z(n.data(), e.rot);
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-12);
  expectFootPointsReproducePoints(e, 1e-11);
}

TEST(WxStart, ExactShapesAreReproducedByTheirStart)
{
  const Frame f(unit({0.2, -0.5, 1}));
  const Vec o = {2, -1, 0.5};
  std::vector<Vec> sphere, cylinder, plane, line;
  for (int i = 0; i < 40; ++i)
  {
    const double t = spread(i, 40, -pi, pi), h = spread(3 * i + 1, 40, -4, 4);
    sphere.push_back(
        f.at(o, 3 * std::cos(t) * std::cos(h / 5), 3 * std::sin(t) * std::cos(h / 5), 3 * std::sin(h / 5)));
    cylinder.push_back(f.at(o, 2 * std::cos(t), 2 * std::sin(t), h));
    plane.push_back(f.at(o, t, h, 0));
    line.push_back(f.at(o, 0, 0, h));
  }
  struct Case
  {
    objekt_t* type;
    const std::vector<Vec>* pts;
  };
  for (const Case& c : {Case{&kugel_obj, &sphere}, Case{&zylinder_obj, &cylinder}, Case{&ebene_obj, &plane},
                        Case{&gerade_obj, &line}, Case{&konus_obj, &cylinder}})
  {
    FElement e(c.type);
    load(e, *c.pts);
    e.Grob();
    expectFootPointsReproducePoints(e, 1e-9);
  }
}

TEST(WxStart, PlaneStartSetsCoordinateRanges)
{
  FElement e(&ebene_obj);
  load(e, {{5, 0, 0}, {1, 0, 0}, {3, 0.5, 0}});
  ebene0(&e);
  EXPECT_NEAR(e.bereich[0][1] - e.bereich[0][0], 4.0, 1e-12);
  EXPECT_NEAR(e.bereich[1][1] - e.bereich[1][0], 0.5, 1e-12);
}

TEST(WxStart, SpherePointAboveCentreGetsPoleAngles)
{
  FElement e(&kugel_obj);
  load(e, {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
  kugel0(&e);
  EXPECT_NEAR(e.par[0], 1.0, 1e-12);
  EXPECT_NEAR(e.fp[1], pi / 2, 1e-7);
  EXPECT_NEAR(e.fp[0], -pi / 2, 1e-7); // y = 0 is not positive
  EXPECT_NEAR(e.fp[3], -pi / 2, 1e-7);
}

TEST(WxStart, ConeStartMovesApexBehindAllPoints)
{
  const Frame f(unit({1, 0, 1}));
  const Vec apex = {0, 0, 0};
  std::vector<Vec> pts;
  for (int i = 0; i < 60; ++i)
  {
    const double t = spread(i, 60, -pi, pi), s = spread(2 * i, 60, 1, 8), a = 0.5;
    pts.push_back(f.at(apex, s * std::sin(a) * std::cos(t), s * std::sin(a) * std::sin(t), s * std::cos(a)));
  }
  FElement e(&kegel_obj);
  load(e, pts);
  kegel0(&e);
  Vec axis;
  richtv_z(axis.data(), e.rot);
  double lowest = 1e300;
  for (const Vec& p : pts)
    lowest = std::min(lowest, dot(add(p, {e.pos[0], e.pos[1], e.pos[2]}, -1.0), axis));
  EXPECT_GE(lowest, 0.0);
  EXPECT_GT(e.par[0], 0.0);
  EXPECT_LT(e.par[0], pi / 2);

  FElement none(&kegel_obj);
  kegel0(&none);
  EXPECT_EQ(none.par[0], 330.0);
}

TEST(WxStart, FlatConeStartsAsPlane)
{
  FElement e(&kegel_obj);
  load(e, {{1, 0, 0}, {0, 2, 0}, {-1, 0, 0}, {0, -2, 0}});
  kegel_mit_grossem_oeffnungswinkel(&e);
  EXPECT_EQ(e.par[0], pi / 2);
  for (uint32_t i = 0; i < 4; ++i)
  {
    const double r = std::hypot(e.mp[i][0], e.mp[i][1]);
    EXPECT_NEAR(e.fp[2 * i + 1], r, 1e-12);
  }
  expectFootPointsReproducePoints(e, 1e-12);
}
