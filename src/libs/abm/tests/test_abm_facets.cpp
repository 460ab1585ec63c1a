#include "../abm_facets.h"
#include "abm_test_facets.h"
#include "abm_test_stream.h"

#include "kyb_error.h"
#include "kyb_progress.h"

#include <gtest/gtest.h>

#include <set>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
FacetID at(std::uint32_t x, std::uint32_t y)
{
  return FacetID{x, y};
}

void expectSameCorners(const Facet& a, const Facet& b, double tol = 1e-9)
{
  for (unsigned int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(a[i].x, b[i].x, tol) << "corner " << i;
    EXPECT_NEAR(a[i].y, b[i].y, tol) << "corner " << i;
  }
}

std::uint32_t flagWord(const Facet& f)
{
  return f.isUseable() | f.isInterpolated() << 1 | f.isBad() << 2 | f.isInvalid() << 3 | f.isMasked() << 4 |
         f.isDeleted() << 5 | f.isBlocked() << 6 | f.isReduced() << 7;
}

bool loadInto(Facets& grid, const std::string& bytes, QString* log = nullptr)
{
  std::istringstream in(bytes);
  IO::InStream stream(&in);
  ErrorLog errors(true);
  const bool ok = grid.load(&stream, &errors);
  if (log)
    *log = errors.getLog();
  return ok;
}
} // namespace

TEST(FacetsTest, FacetIDCompareOrdersRowByRow)
{
  const FacetIDCompare less;
  EXPECT_TRUE(less({5, 0}, {0, 1}));
  EXPECT_TRUE(less({1, 1}, {2, 1}));
  EXPECT_FALSE(less({2, 1}, {2, 1}));
  std::set<FacetID, FacetIDCompare> ids = {{3, 2}, {0, 2}, {9, 0}};
  EXPECT_EQ(ids.begin()->x, 9u);
}

TEST(FacetsTest, WholeFieldInterpolationRestoresTheCentre)
{
  struct Case
  {
    double size, step, factor;
  };
  for (const Case& c : {Case{10, 10, 1.0}, Case{20, 10, 0.5}})
  {
    Facets grid = AbmTest::squareGrid(3, 3, 10, 20, c.size, c.step);
    const Facet expected = grid[at(1, 1)];
    grid[at(1, 1)] = Facet();
    grid[at(1, 1)].setBad(true);
    ErrorLog log;
    EXPECT_TRUE(grid.interpolate(c.factor, c.factor, &log));
    expectSameCorners(grid[at(1, 1)], expected);
    EXPECT_EQ(flagWord(grid[at(1, 1)]), 0x01u);
  }
}

TEST(FacetsTest, BorderCellsNeedExtrapolation)
{
  Facets grid = AbmTest::squareGrid(3, 3, 10, 20, 10, 10);
  const Facet expected = grid[at(0, 1)];
  grid[at(0, 1)] = Facet();
  ErrorLog log;
  EXPECT_TRUE(grid.interpolate(1, 1, &log));
  EXPECT_FALSE(grid[at(0, 1)].isUseable());
  expectSameCorners(grid.extrapolate(at(0, 1), 1, 1), expected);
  expectSameCorners(grid.interpolate(at(0, 1), 1, 1), expected);

  // A single matched edge neighbour suffices for extrapolation only.
  Facets lone = AbmTest::squareGrid(2, 1, 10, 20, 10, 10);
  lone[at(1, 0)] = Facet();
  const Facet estimate = lone.extrapolate(at(1, 0), 1, 1);
  EXPECT_FALSE(estimate.isInvalid());
  expectSameCorners(estimate, AbmTest::squareGrid(2, 1, 10, 20, 10, 10)[at(1, 0)]);
  EXPECT_TRUE(lone.interpolate(at(1, 0), 1, 1).isInvalid());
}

TEST(FacetsTest, EstimateWithoutSourcesIsInvalidOnly)
{
  Facets grid = AbmTest::squareGrid(3, 3, 10, 20, 10, 10);
  for (Facet& f : grid)
    f.setInterpolated(true); // estimates are no sources, although useable
  const Facet r = grid.interpolate(at(1, 1), 1, 1);
  EXPECT_EQ(flagWord(r), 0x08u);
  for (unsigned int i = 0; i < 4; ++i)
    EXPECT_EQ(r[i], (BaVec2d<double>(0, 0)));
  EXPECT_TRUE(grid.extrapolate(at(1, 1), 1, 1).isInvalid());
}

TEST(FacetsTest, MaskedAndDeletedCellsStayUnfilled)
{
  Facets grid = AbmTest::squareGrid(3, 3, 10, 20, 10, 10);
  grid[at(1, 1)].setMasked(true);
  const Facet masked = grid[at(1, 1)];
  ErrorLog log;
  grid.interpolate(1, 1, &log);
  EXPECT_EQ(flagWord(grid[at(1, 1)]), flagWord(masked));
  grid[at(1, 1)].setDeleted(true);
  grid.interpolate(1, 1, &log);
  EXPECT_TRUE(grid[at(1, 1)].isDeleted());
}

TEST(FacetsTest, AbortKeepsTheCellsDoneSoFar)
{
  Facets grid = AbmTest::squareGrid(5, 3, 10, 20, 10, 10);
  const Facets full = grid;
  grid[at(1, 1)] = Facet();
  grid[at(3, 1)] = Facet();
  ErrorLog log(true);
  Kyb::Progress::setAbortFlag(true);
  EXPECT_FALSE(grid.interpolate(1, 1, &log));
  Kyb::Progress::setAbortFlag(false);
  EXPECT_EQ(log.getLog(), QStringLiteral("Interpolating aborted"));
  EXPECT_TRUE(grid[at(1, 1)].isUseable());
  EXPECT_FALSE(grid[at(3, 1)].isUseable());
  EXPECT_TRUE(grid.interpolate(1, 1, &log));
  expectSameCorners(grid[at(3, 1)], full[at(3, 1)]);
}

TEST(FacetsTest, CopyAndSelfAssignment)
{
  Facets grid = AbmTest::squareGrid(4, 2, 10, 20, 10, 10);
  grid[at(3, 1)].setBlocked(true);
  Facets copy(grid);
  EXPECT_EQ(copy.getWidth(), 4u);
  EXPECT_TRUE(copy[at(3, 1)].isBlocked());
  const Facets& alias = copy;
  copy = alias;
  EXPECT_EQ(copy[at(2, 1)][0], grid[at(2, 1)][0]);
}

TEST(FacetsTest, SaveAndLoad)
{
  Facets grid = AbmTest::squareGrid(3, 2, 10, 20, 10, 12);
  grid[at(0, 0)].setCenterFactor({0.3, 0.7});
  grid[at(1, 0)].setInvalid(true);
  grid[at(2, 1)] = Facet();
  grid[at(2, 1)].setMasked(true);
  ErrorLog log;
  const std::string bytes = AbmTest::writeStream([&](IO::OutStream& out) { ASSERT_TRUE(grid.save(&out, &log)); });
  Facets back;
  ASSERT_TRUE(loadInto(back, bytes));
  ASSERT_EQ(back.getWidth(), 3u);
  ASSERT_EQ(back.getHeight(), 2u);
  for (unsigned int i = 0; i < 6; ++i)
    EXPECT_EQ(flagWord(back.begin()[i]), flagWord(grid.begin()[i])) << i;
  EXPECT_EQ(back[at(0, 0)].getCenterFactor(), (BaVec2d<double>(0.3, 0.7)));
  expectSameCorners(back[at(1, 1)], grid[at(1, 1)], 0);
  EXPECT_EQ(back[at(1, 0)][2], (BaVec2d<double>(0, 0))) << "invalid facets are not stored";

  // No useable facet: an empty data block.
  Facets empty(2, 2);
  empty[at(1, 1)].setMasked(true);
  const std::string none = AbmTest::writeStream([&](IO::OutStream& out) { ASSERT_TRUE(empty.save(&out, &log)); });
  Facets loaded;
  ASSERT_TRUE(loadInto(loaded, none));
  EXPECT_TRUE(loaded[at(1, 1)].isMasked());
  EXPECT_EQ(loaded[at(0, 1)].getR1(), 1.0);
}

TEST(FacetsTest, LoadsVersionOneDataAndRefusesBadBlocks)
{
  const auto stream = [](std::uint32_t w, std::uint32_t h, std::uint32_t stateVersion, std::uint32_t stateSize,
                         std::uint32_t dataVersion) {
    return AbmTest::writeStream([&](IO::OutStream& out) {
      out.beginBlock(8, 1);
      out.writeUInt(w);
      out.writeUInt(h);
      out.endBlock();
      out.beginBlock(stateSize, stateVersion);
      for (std::uint32_t i = 0; i < stateSize / 4; ++i)
        out.writeUInt(i == 0 ? 0x01 : 0x00);
      out.endBlock();
      out.beginBlock(96, dataVersion);
      for (int i = 0; i < 12; ++i)
        out.writeDouble(i + 1);
      out.endBlock();
    });
  };
  Facets grid;
  ASSERT_TRUE(loadInto(grid, stream(2, 1, 1, 8, 1)));
  EXPECT_EQ(grid[at(0, 0)].getCenterFactor(), (BaVec2d<double>(0.5, 0.5)));
  EXPECT_EQ(grid[at(0, 0)][1], (BaVec2d<double>(3, 4)));

  struct Case
  {
    std::uint32_t w, h, stateVersion, stateSize, dataVersion;
    const char* message;
    std::uint32_t widthAfter;
  };
  const Case cases[] = {
      {2, 1, 2, 8, 1, "unknown state block version", 2},
      {2, 1, 1, 8, 3, "unknown data block version", 2},
      {3, 1, 1, 8, 1, "invalid facet grid size", 3},
      {65536, 65536, 1, 0, 1, "invalid facet grid size", 0},
  };
  for (const Case& c : cases)
  {
    Facets target;
    QString log;
    EXPECT_FALSE(loadInto(target, stream(c.w, c.h, c.stateVersion, c.stateSize, c.dataVersion), &log));
    EXPECT_EQ(log, QString::fromLatin1(c.message));
    EXPECT_EQ(target.getWidth(), c.widthAfter) << c.message;
  }
}
