#include "../abm_facet.h"
#include "abm_test_facets.h"
#include "abm_test_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Kyb;
using namespace Kyb::ABM;

namespace Kyb::ABM
{
// The stream record is private to the owners of facets.
class FacetStreamAccess
{
public:
  static void save(const Facet& f, IO::OutStream* out) { f.save(out); }
  static void load(Facet& f, IO::InStream* in, unsigned int version) { f.load(in, version); }
  static unsigned int size() { return Facet::getStreamSize(); }
};
} // namespace Kyb::ABM

namespace
{
std::uint32_t flagsOf(Facet f)
{
  std::uint32_t flags = 0;
  const bool bits[] = {f.isUseable(), f.isInterpolated(), f.isBad(),     f.isInvalid(),
                       f.isMasked(),  f.isDeleted(),      f.isBlocked(), f.isReduced()};
  for (unsigned int i = 0; i < 8; ++i)
    flags |= std::uint32_t(bits[i]) << i;
  return flags;
}

Facet withFlags(std::uint32_t flags)
{
  Facet f;
  f.setUseable(flags & 0x01);
  f.setInterpolated(flags & 0x02);
  f.setBad(flags & 0x04);
  f.setInvalid(flags & 0x08);
  f.setMasked(flags & 0x10);
  f.setBlocked(flags & 0x40);
  f.setReduced(flags & 0x80);
  f.setDeleted(flags & 0x20);
  return f;
}
} // namespace

TEST(FacetTest, DefaultFacet)
{
  const Facet f;
  EXPECT_FALSE(f.isUseable());
  EXPECT_FALSE(f.isValid());
  EXPECT_FALSE(f.isComputed());
  EXPECT_EQ(f.getCenter(), (BaVec2d<double>(0, 0)));
  EXPECT_EQ(f.getR1(), 1.0);
  EXPECT_EQ(f.getResidual(), -1.0);
}

TEST(FacetTest, DerivedStates)
{
  Facet f = withFlags(0x01 | 0x40 | 0x80 | 0x02);
  EXPECT_TRUE(f.isValid()) << "blocked, reduced and interpolated keep a facet valid";
  for (std::uint32_t bit : {0x04u, 0x08u, 0x10u})
    EXPECT_FALSE(withFlags(0x01 | bit).isValid()) << bit;
  EXPECT_FALSE(f.isComputed()) << "residual -1";
}

TEST(FacetTest, FlagSetterRules)
{
  Facet deleted = withFlags(0x20);
  EXPECT_FALSE(deleted.setBad(true));
  EXPECT_EQ(flagsOf(deleted), 0x20u);
  EXPECT_FALSE(deleted.setInterpolated(true));
  EXPECT_TRUE(deleted.setUseable(true));
  EXPECT_EQ(flagsOf(deleted), 0x01u) << "useable revives a deleted facet";

  Facet all = withFlags(0xDF);
  EXPECT_EQ(flagsOf(all), 0xDFu);
  EXPECT_TRUE(all.setDeleted(true));
  EXPECT_EQ(flagsOf(all), 0xE0u);
  EXPECT_FALSE(all.setDeleted(true));
  EXPECT_EQ(flagsOf(all), 0xE0u);

  Facet interpolatedBad = withFlags(0x01 | 0x02 | 0x04 | 0x08);
  EXPECT_FALSE(interpolatedBad.setInterpolated(true));
  EXPECT_EQ(flagsOf(interpolatedBad), 0x03u);

  Facet plain;
  EXPECT_TRUE(plain.setMasked(true));
  EXPECT_FALSE(plain.setMasked(true));
  EXPECT_TRUE(plain.setMasked(false));
}

TEST(FacetTest, AnglesAndShapes)
{
  const Facet sq = AbmTest::squareFacet(0, 0, 10);
  for (unsigned int i = 0; i < 4; ++i)
    EXPECT_NEAR(sq.getAngle(i), std::numbers::pi / 2, 1e-15);
  EXPECT_TRUE(sq.isParallelogram(1e-9));
  EXPECT_TRUE(sq.isTrapezoid(1e-9));
  EXPECT_TRUE(sq.isRectangle(1e-9));
  EXPECT_FALSE(sq.isParallelogram(0));
  EXPECT_FALSE(sq.isTrapezoid(0));
  EXPECT_FALSE(sq.isRectangle(0));

  Facet parallelogram = sq;
  parallelogram[2].x += 5;
  parallelogram[3].x += 5;
  EXPECT_TRUE(parallelogram.isParallelogram(1e-9));
  EXPECT_FALSE(parallelogram.isRectangle(0.1));
  EXPECT_NEAR(parallelogram.getAngle(0), std::atan2(10, 5), 1e-12);

  Facet trapezoid;
  trapezoid[0] = {0, 0};
  trapezoid[1] = {10, 0};
  trapezoid[2] = {8, 5};
  trapezoid[3] = {2, 5};
  EXPECT_TRUE(trapezoid.isTrapezoid(1e-9));
  EXPECT_FALSE(trapezoid.isParallelogram(0.1));

  const std::vector<double> a = {1.0, 1.2, 1.5, 1.1};
  EXPECT_DOUBLE_EQ(Facet::errorRhomboid(a), 0.5);
  EXPECT_DOUBLE_EQ(Facet::errorTrapezoid(a), 0.3); // |a0-a3| <= |a0-a1|: max(0.1, 0.3)
  EXPECT_DOUBLE_EQ(Facet::errorRectangle({1.0, std::numbers::pi / 2, 2.0, 1.5, 0.5}), std::numbers::pi / 2 - 0.5);
  EXPECT_EQ(Facet::errorRectangle({}), 0.0);
}

TEST(FacetTest, CenterFactorDrivesCenterAndMoveTo)
{
  Facet f = AbmTest::squareFacet(0, 0, 10);
  f[2] = {14, 12}; // not a parallelogram: the corner mean is not the unit-square centre
  f.setCenterFactor({0.25, 0.5});
  const Facet moved = f.moveTo({100, 50});
  const BaVec2d<double> at = moved.getInterpolatedPoint({0.25, 0.5});
  EXPECT_NEAR(at.x, 100, 1e-12);
  EXPECT_NEAR(at.y, 50, 1e-12);
  EXPECT_EQ(moved[1] - moved[0], f[1] - f[0]);
}

TEST(FacetTest, IsInside)
{
  Facet f = AbmTest::squareFacet(0, 0, 10);
  EXPECT_FALSE(f.isInside({5, 5})) << "not useable";
  f.setUseable(true);
  EXPECT_TRUE(f.isInside({5, 5}));
  EXPECT_FALSE(f.isInside({11, 5}));

  Facet point;
  point.setUseable(true);
  for (unsigned int i = 0; i < 4; ++i)
    point[i] = {3, 3};
  EXPECT_TRUE(point.isInside({3.4, 3}));
  EXPECT_FALSE(point.isInside({3.5, 3}));
}

TEST(FacetTest, StreamRecordVersions)
{
  Facet f = AbmTest::squareFacet(1, 2, 7);
  f.setCenterFactor({0.3, 0.6});
  f.setUseable(true);
  const std::string v2 =
      AbmTest::writeBlock(FacetStreamAccess::size(), 2, [&](IO::OutStream& out) { FacetStreamAccess::save(f, &out); });
  EXPECT_EQ(FacetStreamAccess::size(), 112u);
  {
    std::istringstream in(v2);
    IO::InStream stream(&in);
    stream.openBlock();
    Facet back;
    FacetStreamAccess::load(back, &stream, stream.getBlockVersion());
    EXPECT_EQ(back.getCenterFactor(), f.getCenterFactor());
    for (unsigned int i = 0; i < 4; ++i)
      EXPECT_EQ(back[i], f[i]);
    EXPECT_FALSE(back.isUseable()) << "flags are not part of the record";
  }
  const std::string v1 = AbmTest::writeBlock(96, 1, [&](IO::OutStream& out) {
    for (double v : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 0.5, 2.0, 0.25, 0.125})
      out.writeDouble(v);
  });
  std::istringstream in(v1);
  IO::InStream stream(&in);
  stream.openBlock();
  Facet back;
  back.setCenterFactor({0.1, 0.1});
  FacetStreamAccess::load(back, &stream, 1);
  EXPECT_EQ(back.getCenterFactor(), (BaVec2d<double>(0.5, 0.5)));
  EXPECT_EQ(back[3], (BaVec2d<double>(7, 8)));
  EXPECT_EQ(back.getR0(), 0.5);
  EXPECT_EQ(back.getAccuracy(), 0.125);
}
