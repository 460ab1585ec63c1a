#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

TEST(Pyramid, BlockMeansRoundedDownWithoutTheIncompleteBlocks)
{
  const auto image = imageFromRows<Image8>(
      {{1, 2, 3, 4, 99}, {5, 6, 7, 9, 99}, {10, 10, 0, 0, 99}, {10, 11, 0, 1, 99}, {99, 99, 99, 99, 99}});
  const Owned result(createImagePyramid(image.get(), 2));
  EXPECT_EQ(rowsOf<Image8>(result.get()), (Rows<Image8>{{3, 5}, {10, 0}}));
}

TEST(Pyramid, FactorOneCopiesAndLargeFactorsGiveEmptyImages)
{
  const Rows<Image16> rows = noiseRows<Image16>(6, 4, 9);
  const auto image = imageFromRows<Image16>(rows, 16);
  const Owned same(createImagePyramid(image.get(), 1));
  EXPECT_EQ(rowsOf<Image16>(same.get()), rows);
  const Owned none(createImagePyramid(image.get(), 7));
  EXPECT_EQ(none->getWidth(), 0u);
  EXPECT_EQ(none->getHeight(), 0u);
  const Owned flat(createImagePyramid(image.get(), 5));
  EXPECT_EQ(flat->getWidth(), 1u);
  EXPECT_EQ(flat->getHeight(), 0u);
}

TEST(Pyramid, LargeSixteenBitBlocksDoNotWrap)
{
  // 300 x 300 pixels of 65535 sum to more than 2^32.
  const auto image = filledImage<Image16>(300, 300, 65535, 16);
  const Owned result(createImagePyramid(image.get(), 300));
  EXPECT_EQ(rowsOf<Image16>(result.get()), (Rows<Image16>{{65535}}));
}

TEST(PyramidDeath, RejectsFactorZeroFirstAndThenOtherClasses)
{
  const auto wide = filledImage<Image32>(4, 4, 1);
  EXPECT_DEATH(
      createImagePyramid(wide.get(), 0),
      "Internal program error: factor muß grösser 0 sein\nin function Kyb::IP::createImagePyramid\nin file pyramid");
  EXPECT_DEATH(createImagePyramid(wide.get(), 2), "Image8 or Image16 needed for img");
  const auto color = filledImage<ImageColor>(4, 4, Color(1, 1, 1));
  EXPECT_DEATH(createImagePyramid(color.get(), 2), "Image8 or Image16 needed for img");
}

} // namespace
} // namespace Kyb::IP::Test
