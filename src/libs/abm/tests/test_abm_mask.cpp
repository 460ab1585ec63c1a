#include "../abm_facets.h"
#include "../abm_mask.h"
#include "abm_test_facets.h"
#include "abm_test_images.h"

#include "image16.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Kyb;
using namespace Kyb::ABM;

namespace
{
std::size_t countTrue(const std::vector<bool>& bits)
{
  return std::size_t(std::count(bits.begin(), bits.end(), true));
}
} // namespace

TEST(MaskTest, LimitsDecideValidity)
{
  const auto image = AbmTest::texture(96, 96, 0, 0);
  const Facets grid = AbmTest::squareGrid(4, 4, 8, 8, 16, 16);
  ABMMaskInfo mask(4, 4, 15, 15);
  EXPECT_FALSE(mask.isValid());
  mask.setMaskLimit(100, 99);
  EXPECT_TRUE(mask.calcMask(grid, image.get()));
  EXPECT_FALSE(mask.isValid());
  mask.setMaskLimit(0, 99);
  EXPECT_TRUE(mask.calcMask(grid, image.get()));
  EXPECT_TRUE(mask.isValid());
  ASSERT_EQ(mask.getItem(1, 2).size(), 225u);
  const std::vector<bool> before = mask.getItem(FacetID{3, 3});

  Parameter param;
  param.setMaskLimits(10, -1);
  mask.setMaskLimit(param);
  EXPECT_TRUE(mask.calcMask(grid, image.get()));
  EXPECT_FALSE(mask.isValid());
  EXPECT_EQ(mask.getItem(3, 3), before) << "items of the earlier run stay";
}

TEST(MaskTest, EvenTextureKeepsAllPointsAndUnusableFacetsNone)
{
  const auto image = AbmTest::texture(96, 96, 0, 0);
  Facets grid = AbmTest::squareGrid(5, 5, 8, 8, 16, 16);
  grid(1, 1).setMasked(true);
  grid(0, 4)[1].x = 95; // beyond the interpolable area
  ABMMaskInfo mask(5, 5, 15, 15);
  mask.calcMask(grid, image.get());
  ASSERT_TRUE(mask.isValid());
  EXPECT_EQ(countTrue(mask.getItem(1, 1)), 0u);
  EXPECT_EQ(countTrue(mask.getItem(4, 0)), 0u);
  std::size_t kept = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      kept += countTrue(mask.getItem(x, y));
  EXPECT_GT(kept, 20u * 225 / 2);

  for (Facet& f : grid)
    f.setMasked(true);
  mask.calcMask(grid, image.get());
  EXPECT_TRUE(mask.isValid());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(countTrue(mask.getItem(x, y)), 0u);
}

TEST(MaskTest, LopsidedFacetKeepsOnlyItsContrastBand)
{
  // Texture on the left half of every facet of the right column only.
  auto image = AbmTest::texture(96, 96, 0, 0);
  for (unsigned int y = 0; y < 96; ++y)
    for (unsigned int x = 0; x < 96; ++x)
      if (x >= 40 && (x < 56 || x >= 64))
        image->setPixel(x, y, 128);
  Facets grid = AbmTest::squareGrid(3, 3, 8, 8, 16, 16);
  ABMMaskInfo mask(3, 3, 15, 15);
  mask.setMaskLimit(0, 0);
  mask.calcMask(grid, image.get());
  ASSERT_TRUE(mask.isValid());
  EXPECT_EQ(countTrue(mask.getItem(0, 1)), 225u) << "evenly textured";
  const std::size_t lopsided = countTrue(mask.getItem(2, 1));
  EXPECT_GT(lopsided, 0u);
  EXPECT_LT(lopsided, 225u);
}

TEST(MaskTest, SixteenBitImagesAreConverted)
{
  Image16 image(96, 96);
  const auto texture = AbmTest::texture(96, 96, 0, 0);
  for (unsigned int y = 0; y < 96; ++y)
    for (unsigned int x = 0; x < 96; ++x)
      image.setPixel(x, y, std::uint16_t(texture->getPixel(x, y) * 16));
  ABMMaskInfo mask(4, 4, 9, 9);
  mask.setMaskLimit(1, 99);
  mask.calcMask(AbmTest::squareGrid(4, 4, 8, 8, 16, 16), &image);
  EXPECT_TRUE(mask.isValid());
  EXPECT_EQ(mask.getItem(0, 0).size(), 81u);
}

TEST(MaskTest, BadPixels)
{
  Image8 image(8, 6);
  for (unsigned int y = 0; y < 6; ++y)
    for (unsigned int x = 0; x < 8; ++x)
      image.setPixel(x, y, (x + y) % 2 ? 200 : 0);
  ABMMaskInfo mask(1, 1, 3, 3);
  Facets grid(1, 1);
  Image8* bad = nullptr;
  EXPECT_TRUE(mask.calcBadPixel(grid, &image, &bad, true, 100));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->getPixel(0, 0), 255);
  EXPECT_EQ(bad->getPixel(6, 4), 255);
  EXPECT_EQ(bad->getPixel(7, 2), 0) << "last column";
  EXPECT_EQ(bad->getPixel(3, 5), 0) << "last row";
  delete bad;

  mask.calcBadPixel(grid, &image, &bad, true, 255);
  EXPECT_EQ(*std::max_element(bad->getMatrix()->begin(), bad->getMatrix()->end()), 0);
  delete bad;

  grid(0, 0).setMasked(true);
  mask.calcBadPixel(grid, &image, &bad, false, 10);
  EXPECT_EQ(*std::max_element(bad->getMatrix()->begin(), bad->getMatrix()->end()), 0) << "no unmasked facet";
  delete bad;

  EXPECT_TRUE(mask.calcBadPixel(grid, &image, nullptr, true, 10));
}

TEST(MaskDeathTest, ItemsOutsideTheTable)
{
  ABMMaskInfo mask(2, 2, 3, 3);
  EXPECT_DEATH(mask.getItem(0, 0), "Internal program error: Facet mask index out of range");
  const auto image = AbmTest::texture(64, 64, 0, 0);
  mask.calcMask(AbmTest::squareGrid(2, 2, 8, 8, 16, 16), image.get());
  EXPECT_DEATH(mask.getGrey(0, 0), "Internal program error: Facet mask index out of range");
  EXPECT_DEATH(mask.getItem(2, 0), "Internal program error: Facet mask index out of range");
}
