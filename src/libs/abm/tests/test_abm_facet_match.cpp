#include "../ABMSubgray.h"
#include "../abm_facet.h"
#include "abm_test_facets.h"
#include "abm_test_images.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
std::vector<int> selected(const std::vector<bool>& mask)
{
  std::vector<int> indices;
  for (std::size_t i = 0; i < mask.size(); ++i)
    if (mask[i])
      indices.push_back(int(i));
  return indices;
}

struct Scene
{
  std::unique_ptr<Image8> ref = AbmTest::texture(96, 96, 0, 0);
  std::unique_ptr<Image8> search;
  Facet reference = AbmTest::squareFacet(40, 40, 16);
  Scene(double sx, double sy) : search(AbmTest::texture(96, 96, sx, sy)) {}
};

// What the list forms of matching take: B-spline interpolators on both
// images and the reference grey values on a 15 x 15 sample grid.
struct ListScene : Scene
{
  Parameter param;
  std::unique_ptr<Interpolator> refI{createInterpolator(ref.get(), INTERPOLATION_BSPLINE)};
  std::unique_ptr<Interpolator> searchI{createInterpolator(search.get(), INTERPOLATION_BSPLINE)};
  std::vector<Facet::RelPosition> positions;
  std::vector<double> refGray;
  Facet::NnEquation equation;

  ListScene(double sx, double sy) : Scene(sx, sy)
  {
    param.setInterpolationMethod(INTERPOLATION_BSPLINE);
    param.setAccuracy(0.01);
    Facet::getPointPositions(positions, 15, 15);
    reference.getGrayvalues(refGray, positions, refI.get());
  }
};
} // namespace

TEST(FacetMatchTest, RecoversSubPixelShiftWithEveryInterpolator)
{
  const BaVec2d<double> shift(0.3, -0.45);
  const Scene scene(shift.x, shift.y);
  for (Interpolation_t method :
       {INTERPOLATION_BILINEAR, INTERPOLATION_BSPLINE, INTERPOLATION_MITCHELL, INTERPOLATION_CATMULL})
  {
    Parameter param;
    param.setInterpolationMethod(method);
    param.setAccuracy(0.01);
    Facet f = scene.reference;
    EXPECT_TRUE(f.match(scene.reference, 15, 15, param, scene.ref.get(), scene.search.get())) << method;
    const BaVec2d<double> moved = f.getCenter() - scene.reference.getCenter();
    EXPECT_NEAR(moved.x, shift.x, 0.01) << method;
    EXPECT_NEAR(moved.y, shift.y, 0.01) << method;
    EXPECT_GE(f.getResidual(), 0.0);
    EXPECT_LE(f.getAccuracy(), 0.001);
    EXPECT_NEAR(f.getR1(), 1.0, 0.05);
  }
}

TEST(FacetMatchTest, RadiometricOffsetAndGainAreEstimated)
{
  const auto ref = AbmTest::texture(96, 96, 0, 0);
  auto search = AbmTest::texture(96, 96, 1.2, 0.7);
  // Search image darker and with less contrast: g' = 20 + 0.8 g.
  for (unsigned int y = 0; y < 96; ++y)
    for (unsigned int x = 0; x < 96; ++x)
      search->setPixel(x, y, (unsigned char)std::lround(20 + 0.8 * search->getPixel(x, y)));
  Parameter param;
  param.setInterpolationMethod(INTERPOLATION_CATMULL);
  param.setAccuracy(0.01);
  const Facet reference = AbmTest::squareFacet(40, 40, 16);
  Facet f = reference;
  EXPECT_TRUE(f.match(reference, 15, 15, param, ref.get(), search.get()));
  EXPECT_NEAR(f.getCenter().x - reference.getCenter().x, 1.2, 0.02);
  EXPECT_NEAR(f.getCenter().y - reference.getCenter().y, 0.7, 0.02);
  // ref = r0 + r1 * search
  EXPECT_NEAR(f.getR1(), 1 / 0.8, 0.02);
  EXPECT_NEAR(f.getR0(), -20 / 0.8, 1.5);
}

TEST(FacetMatchTest, FlatRegionFailsAsInvalid)
{
  Image8 flat(64, 64);
  std::fill_n(flat.getMatrix()->begin(), 64 * 64, 100);
  Parameter param;
  const Facet reference = AbmTest::squareFacet(20, 20, 16);
  Facet f = reference;
  EXPECT_FALSE(f.match(reference, 9, 9, param, &flat, &flat));
  EXPECT_EQ(f.getResidual(), -1.0);
  EXPECT_EQ(f.getAccuracy(), -1.0);
  EXPECT_TRUE(f.isInvalid());
}

TEST(FacetMatchTest, ZeroIterationsLeaveTheFacetBadButNotInvalid)
{
  const Scene scene(0.3, 0.2);
  Parameter param;
  param.setMaxIter(0);
  Facet f = scene.reference;
  EXPECT_FALSE(f.match(scene.reference, 9, 9, param, scene.ref.get(), scene.search.get()));
  EXPECT_EQ(f.getAccuracy(), std::numeric_limits<double>::max());
  EXPECT_GE(f.getResidual(), 0.0);
  EXPECT_TRUE(f.isBad());
  EXPECT_FALSE(f.isInvalid());
  EXPECT_EQ(f[0], scene.reference[0]);
}

TEST(FacetMatchTest, ReferenceOutsideLeavesFacetUntouched)
{
  const Scene scene(0, 0);
  const Facet reference = AbmTest::squareFacet(1, 40, 16);
  Facet f = AbmTest::squareFacet(40, 40, 16);
  f.setBad(true);
  EXPECT_FALSE(f.match(reference, 9, 9, Parameter(), scene.ref.get(), scene.search.get()));
  EXPECT_TRUE(f.isBad());
  EXPECT_EQ(f.getResidual(), -1.0);
  EXPECT_EQ(f[0], (BaVec2d<double>(40, 40)));

  Parameter unknown;
  unknown.setInterpolationMethod(Interpolation_t(9));
  EXPECT_FALSE(f.match(scene.reference, 9, 9, unknown, scene.ref.get(), scene.search.get()));
}

TEST(FacetMatchTest, SearchFacetLeavingTheImageFails)
{
  const Scene scene(0, 0);
  Facet f = AbmTest::squareFacet(80, 40, 16); // P1 at x = 96 lies outside
  EXPECT_FALSE(f.match(scene.reference, 9, 9, Parameter(), scene.ref.get(), scene.search.get()));
  EXPECT_TRUE(f.isInvalid());
  EXPECT_EQ(f.getAccuracy(), -1.0);
}

TEST(FacetMatchTest, DeletedFacetKeepsItsFlags)
{
  const Scene scene(0.4, 0.1);
  Facet f = scene.reference;
  f.setDeleted(true);
  f.match(scene.reference, 15, 15, Parameter(), scene.ref.get(), scene.search.get());
  EXPECT_TRUE(f.isDeleted());
  EXPECT_FALSE(f.isInvalid());
  EXPECT_FALSE(f.isBad());
  EXPECT_NEAR(f.getCenter().x - scene.reference.getCenter().x, 0.4, 0.05);
}

TEST(FacetMatchTest, WeightedMatchWithSampleMasks)
{
  ListScene scene(-0.6, 0.35);
  const Parameter& param = scene.param;
  const Interpolator* refI = scene.refI.get();
  const Interpolator* searchI = scene.searchI.get();
  const std::vector<Facet::RelPosition>& positions = scene.positions;
  const std::vector<double>& refGray = scene.refGray;
  Facet::NnEquation& equation = scene.equation;

  std::vector<bool> reduceMask;
  const int reduced = Facet::calcReduceMask(15, 15, 120, reduceMask);
  std::vector<bool> sampleMask(positions.size(), true);
  for (std::size_t i = 0; i < sampleMask.size(); i += 3)
    sampleMask[i] = false;
  Facet f = scene.reference;
  EXPECT_TRUE(f.match_weighted(refGray, positions, param, searchI, &sampleMask, true, reduceMask, reduced, equation));
  EXPECT_NEAR(f.getCenter().x - scene.reference.getCenter().x, -0.6, 0.01);
  EXPECT_NEAR(f.getCenter().y - scene.reference.getCenter().y, 0.35, 0.01);

  // Exactly half of the samples is not enough.
  std::vector<Facet::RelPosition> four;
  Facet::getPointPositions(four, 2, 2);
  std::vector<double> fourGray;
  scene.reference.getGrayvalues(fourGray, four, refI);
  const std::vector<bool> half = {true, false, true, false};
  Facet g = scene.reference;
  EXPECT_FALSE(g.match_weighted(fourGray, four, param, searchI, &half, true, {}, 0, equation));
  EXPECT_TRUE(g.isInvalid());
}

TEST(FacetMatchTest, EarlyBreakLimitsDifferBetweenForms)
{
  // Started 3 px from its match, the mean first corner correction is above one
  // pixel: with no iteration before the early break the plain form gives up,
  // the weighted form (limit 10 px) goes on and converges.
  ListScene scene(2.2, 2.0);
  Parameter& param = scene.param;
  param.setEarlyBreakIter(0);
  const Interpolator* searchI = scene.searchI.get();
  const std::vector<Facet::RelPosition>& positions = scene.positions;
  const std::vector<double>& refGray = scene.refGray;
  Facet::NnEquation& equation = scene.equation;
  Facet plain = scene.reference;
  Facet weighted = scene.reference;
  EXPECT_FALSE(plain.match(refGray, positions, param, searchI, equation));
  EXPECT_EQ(plain.getAccuracy(), -1.0);
  EXPECT_TRUE(plain.isInvalid());
  EXPECT_TRUE(weighted.match_weighted(refGray, positions, param, searchI, nullptr, false, {}, 0, equation));
  EXPECT_NEAR(weighted.getCenter().x - scene.reference.getCenter().x, 2.2, 0.01);

  param.setEarlyBreakIter(3);
  plain = scene.reference;
  EXPECT_TRUE(plain.match(refGray, positions, param, searchI, equation));
}

TEST(FacetMatchTest, PointPositions)
{
  std::vector<Facet::RelPosition> positions;
  Facet::getPointPositions(positions, 2, 2);
  ASSERT_EQ(positions.size(), 4u);
  const double expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}, {0, 0, 1, 0}};
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_EQ(positions[k].w0, expected[k][0]);
    EXPECT_EQ(positions[k].w1, expected[k][1]);
    EXPECT_EQ(positions[k].w2, expected[k][2]);
    EXPECT_EQ(positions[k].w3, expected[k][3]);
  }
  Facet::getPointPositions(positions, 3, 2);
  EXPECT_EQ(positions[1].w0, 0.5);
  EXPECT_EQ(positions[1].w1, 0.5);
  Facet::getPointPositions(positions, 1, 5);
  EXPECT_TRUE(positions.empty()) << "a single column has no spacing";
}

TEST(FacetMatchTest, ReduceMask)
{
  struct Case
  {
    unsigned int nx, ny;
    int count;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {4, 4, 4, {3, 5, 10}},
      {4, 4, 8, {1, 3, 4, 6, 9, 11, 12, 14}},
      {4, 4, 3, {6, 13}},
      {4, 4, 1, {}},
      {4, 4, 16, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
  };
  for (const Case& c : cases)
  {
    std::vector<bool> mask;
    EXPECT_EQ(Facet::calcReduceMask(c.nx, c.ny, c.count, mask), int(c.indices.size())) << c.count;
    EXPECT_EQ(selected(mask), c.indices) << c.count;
  }
  std::vector<bool> mask(5, true);
  EXPECT_EQ(Facet::calcReduceMask(15, 15, 225, mask), 210);
  EXPECT_EQ(Facet::calcReduceMask(4, 4, 0, mask), 0);
  EXPECT_TRUE(mask.empty());
}

TEST(FacetMatchTest, NormalEquationsMirrorTheLowerTriangle)
{
  Facet::NnEquation equation;
  equation.clear();
  double row[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  double other[10] = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5};
  equation.addObservation(row, 2.0);
  equation.addObservation(other, -1.0);
  for (int i = 0; i < 10; ++i)
  {
    double extra[10] = {};
    extra[i] = 1.0;
    equation.addObservation(extra, 0.0);
  }
  equation.completeSymmetric();
  ASSERT_TRUE(equation.solve());
  // The solution of the full normal equations satisfies them.
  double residual = 0;
  for (int i = 0; i < 10; ++i)
  {
    double lhs = 0;
    for (int j = 0; j < 10; ++j)
      lhs += (row[i] * row[j] + other[i] * other[j] + (i == j)) * equation.getXValue(j);
    residual += std::fabs(lhs - (row[i] * 2.0 - other[i] * 1.0));
  }
  EXPECT_LT(residual, 1e-9);
}
