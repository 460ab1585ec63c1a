#include "../abm_guess.h"
#include "abm_test_facets.h"
#include "abm_test_images.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
const BaVec2d<double> SHIFT(7.3, -4.6);

struct Scene
{
  std::unique_ptr<Image8> ref = AbmTest::texture(100, 100, 0, 0);
  std::unique_ptr<Image8> search = AbmTest::texture(100, 100, SHIFT.x, SHIFT.y);
  Facet reference = AbmTest::squareFacet(42, 42, 16);
  Parameter param;
  Scene()
  {
    param.setInterpolationMethod(INTERPOLATION_BSPLINE);
    param.setAccuracy(0.01);
  }
};
} // namespace

TEST(GuessTest, FFTFindsAFarShift)
{
  const Scene s;
  const BaVec2d<double> centre = s.reference.getCenter();
  Facet result;
  EXPECT_EQ(guessFacetFFT(s.ref.get(), s.reference, s.search.get(), centre, s.ref.get(), centre, s.reference, &result,
                          s.param, 15, 15),
            GUESS_MATCHED);
  const BaVec2d<double> moved = result.getCenter() - centre;
  EXPECT_NEAR(moved.x, SHIFT.x, 0.01);
  EXPECT_NEAR(moved.y, SHIFT.y, 0.01);
  EXPECT_TRUE(result.isValid());
}

TEST(GuessTest, FFTOnTinySearchImagesFails)
{
  const Scene s;
  Facet result = AbmTest::squareFacet(1, 1, 1);
  for (const auto& size : {std::pair(1u, 1000u), std::pair(3u, 3u), std::pair(1000u, 2u)})
  {
    Image8 tiny(size.first, size.second);
    EXPECT_EQ(guessFacetFFT(s.ref.get(), s.reference, &tiny, {1, 1}, s.ref.get(), {50, 50}, s.reference, &result,
                            s.param, 9, 9),
              GUESS_FAILED);
  }
  EXPECT_EQ(result[0], (BaVec2d<double>(1, 1))) << "untouched";
}

TEST(GuessTest, LineTriesPointsAroundTheNearestSegment)
{
  const Scene s;
  const BaVec2d<double> truth = s.reference.getCenter() + SHIFT;
  std::vector<BaVec2d<double>> polyline;
  for (int k = -6; k <= 6; ++k)
    polyline.push_back({truth.x + 2.0 * k, truth.y});
  Facet result;
  EXPECT_EQ(guessFacetLine(s.ref.get(), s.reference, s.search.get(), truth + BaVec2d<double>(0.5, 3), s.reference,
                           polyline, &result, s.param, 15, 15, 4),
            GUESS_MATCHED);
  EXPECT_NEAR(result.getCenter().x, truth.x, 0.01);
  EXPECT_NEAR(result.getCenter().y, truth.y, 0.01);

  Facet untouched = AbmTest::squareFacet(1, 1, 1);
  EXPECT_EQ(guessFacetLine(s.ref.get(), s.reference, s.search.get(), truth, s.reference, {truth}, &untouched, s.param,
                           15, 15, 4),
            GUESS_FAILED);
  // A reference point beyond both ends has no foot on any segment.
  EXPECT_EQ(guessFacetLine(s.ref.get(), s.reference, s.search.get(), {0, 0}, s.reference,
                           {truth, truth + BaVec2d<double>(5, 0)}, &untouched, s.param, 15, 15, 4),
            GUESS_FAILED);
  EXPECT_EQ(untouched[0], (BaVec2d<double>(1, 1)));
}
