#include "../wx_element.h"
#include "../wx_objects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using namespace D3D;
using std::numbers::pi;

TEST(WxElement, ConstructionGivesDefaults)
{
  FElement e(&kugel_obj);
  EXPECT_EQ(e.anz_mp, 0u);
  EXPECT_EQ(e.fabw, -1.0);
  EXPECT_EQ(e.max_it, 1000u);
  EXPECT_EQ(e.par[0], 330.0);
  EXPECT_EQ(e.par_frei[0], 1);
  EXPECT_EQ(e.pos_frei, 7u);
  EXPECT_EQ(e.rot_frei, 7u);
  EXPECT_EQ(e.bereich[1][1], pi / 2);
  ASSERT_NE(e.messpunkte, nullptr);
  EXPECT_EQ(e.messpunkte->anzahl, 0u);
}

TEST(WxElement, AllocationRaisesPositiveCountsToTheMinimum)
{
  struct Case
  {
    objekt_t* type;
    int32_t anz;
    uint32_t expected;
  };
  // sphere: 1 + 3 + 0 unknowns, one equation per point; line: 0 + 2 + 2, two per point
  const Case cases[] = {
      {&kugel_obj, 2, 4}, {&kugel_obj, -2, 2}, {&kugel_obj, 9, 9}, {&gerade_obj, 1, 2}, {&kegel_obj, 0, 0}};
  for (const Case& c : cases)
  {
    FElement e;
    e.Ealloc(c.type, static_cast<uint32_t>(c.anz), 0, 0);
    EXPECT_EQ(e.anz_mp, c.expected) << c.anz;
    EXPECT_EQ(e.messpunkte->anzahl, c.expected);
    if (c.expected)
    {
      EXPECT_EQ(e.mp[c.expected - 1][3], 400.0);
    }
  }
}

TEST(WxElement, SecondAllocationIsIgnoredUntilReleased)
{
  FElement e(&kugel_obj);
  e.Ealloc(&ebene_obj, 5, 0, 0);
  EXPECT_EQ(e.objekt, &kugel_obj);
  e.Efree();
  EXPECT_EQ(e.belegt, 0);
  e.Ealloc(&ebene_obj, static_cast<uint32_t>(-5), 0, 0);
  EXPECT_EQ(e.objekt, &ebene_obj);
  EXPECT_EQ(e.anz_mp, 5u);
}

TEST(WxElement, ResizingKeepsExistingPoints)
{
  FElement e(&zylinder_obj);
  ASSERT_EQ(e.MpAnzAendern(5), 1);
  for (uint32_t i = 0; i < 5; ++i)
  {
    e.mp[i][0] = i;
    e.fp[2 * i] = 10.0 + i;
    e.fp_frei[2 * i] = 0;
  }
  ASSERT_EQ(e.MpAnzAendern(3), 1);
  ASSERT_EQ(e.Empaend(6), 1);
  EXPECT_EQ(e.messpunkte->anzahl, 6u);
  EXPECT_EQ(e.messpunkte->mp, e.mp);
  for (uint32_t i = 0; i < 3; ++i)
  {
    EXPECT_EQ(e.mp[i][0], i);
    EXPECT_EQ(e.fp[2 * i], 10.0 + i);
  }
  for (uint32_t i = 3; i < 6; ++i)
  {
    EXPECT_EQ(e.mp[i][0], 0.0);
    EXPECT_EQ(e.mp[i][3], 400.0);
    EXPECT_EQ(e.fp[2 * i], 0.0);
    EXPECT_EQ(e.fp_frei[2 * i], 1);
  }
}

TEST(WxElement, EliminationAndReorderMoveAllPerPointData)
{
  FElement e(&kreis_obj);
  ASSERT_EQ(e.MpAnzAendern(3), 1);
  for (uint32_t i = 0; i < 3; ++i)
  {
    e.mp[i][0] = 1.0 + i;
    e.normale[i][2] = 10.0 + i;
    e.abw[i] = 20.0 + i;
    e.fp[i] = 30.0 + i;
  }
  const uint32_t order[3] = {2, 0, 1};
  e.Empord(order);
  EXPECT_EQ(e.mp[0][0], 3.0);
  EXPECT_EQ(e.abw[1], 20.0);
  EXPECT_EQ(e.fp[2], 31.0);
  e.Empelim(0);
  ASSERT_EQ(e.anz_mp, 2u);
  EXPECT_EQ(e.mp[0][0], 1.0);
  EXPECT_EQ(e.normale[1][2], 11.0);
  EXPECT_EQ(e.abw[1], 21.0);
  EXPECT_EQ(e.fp[0], 30.0);
  EXPECT_EQ(e.messpunkte->anzahl, 2u);
}

TEST(WxElement, FootPointPatternOnCurve)
{
  FElement e(&kreis_obj);
  ASSERT_EQ(e.MpAnzAendern(4), 1);
  e.Set_messp(1);
  const double expected[4] = {-3 * pi / 4, -pi / 4, pi / 4, 3 * pi / 4};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(e.fp[i], expected[i], 1e-15);
  EXPECT_EQ(e.raster_u, 4u);
  EXPECT_EQ(e.raster_v, 1u);
}

TEST(WxElement, FootPointPatternsOnSurface)
{
  FElement e(&zylinder_obj);
  e.bereich[1][0] = 0;
  e.bereich[1][1] = 1;
  ASSERT_EQ(e.MpAnzAendern(5), 1);
  e.Set_messp(2);
  const double ur = 2 * pi, du = ur / 3, dv = 1 - 0.1;
  const double expected[5][2] = {{-pi + du / 2, 0.05},
                                 {-pi + du / 2, 0.05 + dv},
                                 {-pi + 1.5 * du, 0.05 + dv},
                                 {-pi + 1.5 * du, 0.05},
                                 {-pi + 2.5 * du, 0.05}};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_NEAR(e.fp[2 * i], expected[i][0], 1e-15) << i;
    EXPECT_NEAR(e.fp[2 * i + 1], expected[i][1], 1e-15) << i;
  }
  EXPECT_EQ(e.raster_u, 3u);
  EXPECT_EQ(e.raster_v, 2u);

  ASSERT_EQ(e.MpAnzAendern(10), 1);
  e.Set_messp(0);
  EXPECT_EQ(e.raster_u, 4u);
  EXPECT_EQ(e.raster_v, 3u);
  // serpentine: the second column starts at the top of v
  EXPECT_NEAR(e.fp[2 * 3 + 1], 1.0 - 1.0 / 6, 1e-15);
  EXPECT_NEAR(e.fp[2 * 3], -pi + ur / 8 * 3, 1e-15);
}

TEST(WxElement, EmptyRangeWritesNothing)
{
  FElement e(&ebene_obj);
  ASSERT_EQ(e.MpAnzAendern(2), 1);
  e.bereich[1][0] = e.bereich[1][1] = 3.0;
  e.Set_messp(0);
  EXPECT_EQ(e.raster_u, 0u);
  EXPECT_EQ(e.fp[0], 0.0);
}

TEST(WxElement, PlacementAndTransferIntoObjectFrame)
{
  FElement e(&ebene_obj);
  ASSERT_EQ(e.MpAnzAendern(1), 1);
  const double p[3] = {1, 2, 3};
  std::copy(p, p + 3, e.pos);
  double m[4][4];
  e.TraMat(m);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(m[i][3], p[i]);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(m[i][j], i == j ? 1.0 : 0.0);
  }
  EXPECT_EQ(m[3][3], 1.0);

  e.rot[2] = -pi / 2; // local x is global y
  e.mp[0][0] = 1;
  e.mp[0][1] = 5;
  e.mp[0][2] = 3;
  double t[3];
  e.tra0(t);
  EXPECT_NEAR(t[0], 2, 1e-15);
  EXPECT_NEAR(t[1], -1, 1e-15);
  e.Emprot();
  EXPECT_NEAR(e.mp[0][0], 3, 1e-15);
  EXPECT_NEAR(e.mp[0][1], 0, 1e-15);
  EXPECT_NEAR(e.mp[0][2], 0, 1e-15);
  e.TraMat(m);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(m[i][3], 0.0);
  EXPECT_EQ(m[0][0], 1.0);
}

TEST(WxElement, NameAlwaysTerminated)
{
  FElement e(&ebene_obj);
  e.SetName("abcdefghijkl");
  EXPECT_STREQ(e.name, "abcdefgh");
  e.SetName("ab");
  EXPECT_STREQ(e.name, "ab");
}

TEST(WxElement, FormDeviationSignsFollowTheNormal)
{
  FElement e(&ebene_obj); // plane z = 0, normal +z
  ASSERT_EQ(e.MpAnzAendern(2), 1);
  e.mp[0][2] = 0.5;
  e.mp[1][2] = -0.25;
  EXPECT_NEAR(e.Fabw(), std::sqrt(0.25 + 0.0625), 1e-15);
  EXPECT_EQ(e.abw[0], 0.5);
  EXPECT_EQ(e.abw[1], -0.25);
  EXPECT_EQ(e.normale[0][2], 1.0);
  e.normalenrichtung = 0;
  e.Fabw();
  EXPECT_EQ(e.abw[0], -0.5);
  EXPECT_EQ(e.normale[0][2], -1.0);
  // one point: divisor 1; a curve deviation is unsigned
  FElement c(&gerade_obj);
  ASSERT_EQ(c.MpAnzAendern(1), 1);
  c.mp[0][0] = -2;
  EXPECT_EQ(c.Fabw(), 2.0);
  EXPECT_EQ(c.abw[0], 2.0);
  EXPECT_EQ(c.Nfkt(1, nullptr, nullptr, nullptr, 0), nullptr);
}

TEST(WxElement, StartRoutineOfElementOverridesTypeSlot)
{
  FElement e(&kegel_obj);
  static bool called = false;
  e.grob_start = [](FElement*) { called = true; };
  e.Grob();
  EXPECT_TRUE(called);
}
