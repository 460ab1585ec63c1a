#include "../ABMSubgray.h"
#include "abm_test_images.h"

#include "image16.h"
#include "image32.h"
#include "image8.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
const Interpolation_t ALL_METHODS[] = {INTERPOLATION_BILINEAR, INTERPOLATION_BSPLINE, INTERPOLATION_MITCHELL,
                                       INTERPOLATION_CATMULL};
} // namespace

TEST(SubgrayTest, PixelCentreWeights)
{
  // A single bright pixel shows each method's weights at a pixel centre.
  Image8 image(9, 9);
  std::fill_n(image.getMatrix()->begin(), 81, 0);
  image.setPixel(4, 4, 180);
  struct Case
  {
    Interpolation_t method;
    double centre, neighbour;
  };
  const Case cases[] = {{INTERPOLATION_BILINEAR, 1, 0},
                        {INTERPOLATION_CATMULL, 1, 0},
                        {INTERPOLATION_MITCHELL, 8.0 / 9, 1.0 / 18},
                        {INTERPOLATION_BSPLINE, 2.0 / 3, 1.0 / 6}};
  for (const Case& c : cases)
  {
    EXPECT_NEAR(findSubgray(&image, {4.5, 4.5}, nullptr, nullptr, c.method), 180 * c.centre * c.centre, 1e-9)
        << c.method;
    // Sampling at the centre of pixel (3, 4) reads pixel (4, 4) with the weight of the right neighbour.
    EXPECT_NEAR(findSubgray(&image, {3.5, 4.5}, nullptr, nullptr, c.method), 180 * c.neighbour * c.centre, 1e-9)
        << c.method;
    // The pixel two columns to the left gets no weight: (0, .., 0) at offset +2.
    EXPECT_NEAR(findSubgray(&image, {2.5, 4.5}, nullptr, nullptr, c.method), 0.0, 1e-12) << c.method;
  }
}

TEST(SubgrayTest, RampGradientIsExact)
{
  Image16 image(12, 10);
  for (unsigned int y = 0; y < 10; ++y)
    for (unsigned int x = 0; x < 12; ++x)
      image.setPixel(x, y, std::uint16_t(1000 + 3 * x));
  for (Interpolation_t method : ALL_METHODS)
    for (const BaVec2d<double>& p : {BaVec2d<double>(2, 2), BaVec2d<double>(5.3, 4.71), BaVec2d<double>(9.99, 7.99)})
    {
      double dx = 0, dy = 7;
      const double value = findSubgray(&image, p, &dx, &dy, method);
      EXPECT_NEAR(dx, 3, 1e-9) << method;
      EXPECT_NEAR(dy, 0, 1e-9) << method;
      EXPECT_NEAR(value, 1000 + 3 * (p.x - 0.5), 1e-9) << method;
    }
}

TEST(SubgrayTest, InsideArea)
{
  Image8 image(20, 10);
  const SubpixelBilinear interpolator(&image);
  EXPECT_FALSE(interpolator.isInside({1.999, 5}));
  EXPECT_TRUE(interpolator.isInside({2, 5}));
  EXPECT_TRUE(interpolator.isInside({17.999, 5}));
  EXPECT_FALSE(interpolator.isInside({18, 5}));
  EXPECT_FALSE(interpolator.isInside({5, 8}));
  EXPECT_TRUE(interpolator.isInside({5, 7.999}));
  Image8 tiny(3, 3);
  EXPECT_FALSE(SubpixelCatmull(&tiny).isInside({2, 2})) << "width - 2 taken unsigned";
}

TEST(SubgrayTest, DampingFactors)
{
  Image8 image(8, 8);
  for (Interpolation_t method : ALL_METHODS)
  {
    const std::unique_ptr<Interpolator> interpolator(createInterpolator(&image, method));
    EXPECT_EQ(interpolator->getDampingFactor(), method == INTERPOLATION_BILINEAR ? 1.5 : 1.0);
  }
  EXPECT_EQ(createInterpolator(&image, Interpolation_t(7)), nullptr);
}

TEST(SubgrayTest, UnknownMethodLeavesGradientAlone)
{
  Image8 image(8, 8);
  double dx = 4, dy = 5;
  EXPECT_EQ(findSubgray(&image, {4, 4}, &dx, &dy, Interpolation_t(7)), 0.0);
  EXPECT_EQ(dx, 4);
  EXPECT_EQ(dy, 5);
}

TEST(SubgrayTest, GradientMatchesDifferenceQuotientOfCubicKernels)
{
  const auto image = AbmTest::texture(40, 40, 0, 0);
  for (Interpolation_t method : {INTERPOLATION_BSPLINE, INTERPOLATION_MITCHELL, INTERPOLATION_CATMULL})
  {
    const BaVec2d<double> p(17.37, 21.81);
    double dx = 0, dy = 0;
    findSubgray(image.get(), p, &dx, &dy, method);
    const double h = 1e-6;
    const double nx = (findSubgray(image.get(), {p.x + h, p.y}, nullptr, nullptr, method) -
                       findSubgray(image.get(), {p.x - h, p.y}, nullptr, nullptr, method)) /
                      (2 * h);
    const double ny = (findSubgray(image.get(), {p.x, p.y + h}, nullptr, nullptr, method) -
                       findSubgray(image.get(), {p.x, p.y - h}, nullptr, nullptr, method)) /
                      (2 * h);
    EXPECT_NEAR(dx, nx, 1e-4) << method;
    EXPECT_NEAR(dy, ny, 1e-4) << method;
  }
}

TEST(SubgrayDeathTest, ThirtyTwoBitImageIsRefused)
{
  Image32 image(8, 8);
  EXPECT_DEATH(findSubgray(&image, {4, 4}, nullptr, nullptr, INTERPOLATION_BILINEAR),
               "Internal program error: Invalid image type");
  EXPECT_DEATH(findSubgray(&image, {4, 4}, nullptr, nullptr, INTERPOLATION_CATMULL),
               "Internal program error: Invalid image type");
}
