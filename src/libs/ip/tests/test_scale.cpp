#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

TEST(Scale, OwnSizeCopiesEveryPixel)
{
  const Rows<Image16> rows = noiseRows<Image16>(13, 9, 4);
  const auto image = imageFromRows<Image16>(rows, 16);
  const Owned result(scaleImage(image.get(), 13, 9));
  EXPECT_EQ(rowsOf<Image16>(result.get()), rows);
}

// Steps of 128: cell centres weigh four pixels with 181 each, points between
// two pixels weigh both with 286.
TEST(Scale, TwoByTwoToThreeByThree)
{
  const auto image = imageFromRows<Image8>({{10, 21}, {40, 101}});
  const Owned result(scaleImage(image.get(), 3, 3));
  EXPECT_EQ(rowsOf<Image8>(result.get()), (Rows<Image8>{{10, 15, 21}, {25, 43, 61}, {40, 70, 101}}));
}

TEST(Scale, SamplePointsOffTheCellMiddles)
{
  // Step 256 * 3 / 4 = 192 along x: samples at 0, 0.75, 1.5, 2.25, 3 pixels.
  // At 0.75: weights floor(sqrt(64^2 + 256^2)) = 263 on the left pixel and
  // floor(sqrt(192^2 + 256^2)) = 320 on the right one.
  const auto image = imageFromRows<Image32>({{0, 1000, 2000, 3000}, {0, 1000, 2000, 3000}});
  const Owned result(scaleImage(image.get(), 5, 2));
  const std::uint32_t at075 = (263u * 0 + 320u * 1000) / (263 + 320);
  const std::uint32_t at15 = (286u * 1000 + 286u * 2000) / 572;
  const std::uint32_t at225 = (320u * 2000 + 263u * 3000) / 583;
  const std::vector<std::uint32_t> row = {0, at075, at15, at225, 3000};
  EXPECT_EQ(rowsOf<Image32>(result.get()), (Rows<Image32>{row, row}));
}

TEST(Scale, ColourChannelsAreWeightedAndAlphaBecomesOpaque)
{
  const auto image = imageFromRows<ImageColor>({{Color(10, 0, 200, 0), Color(20, 100, 100, 7)}});
  const Owned result(scaleImage(image.get(), 3, 0));
  EXPECT_EQ(result->getWidth(), 3u);
  EXPECT_EQ(result->getHeight(), 0u);
  const auto tall = imageFromRows<ImageColor>(
      {{Color(10, 0, 200, 0), Color(20, 100, 100, 7)}, {Color(10, 0, 200, 0), Color(20, 100, 100, 7)}});
  const Owned scaled(scaleImage(tall.get(), 3, 2));
  const Rows<ImageColor> out = rowsOf<ImageColor>(scaled.get());
  EXPECT_EQ(out[0][0], Color(10, 0, 200, 255));
  EXPECT_EQ(out[0][1], Color(15, 50, 150, 255));
  EXPECT_EQ(out[1][2], Color(20, 100, 100, 255));
}

TEST(Scale, ReductionSamplesWithoutAveraging)
{
  // 7 -> 4 columns: step 512, samples exactly on columns 0, 2, 4, 6.
  const auto image = imageFromRows<Image8>({{1, 99, 3, 99, 5, 99, 7}, {1, 99, 3, 99, 5, 99, 7}});
  const Owned result(scaleImage(image.get(), 4, 2));
  EXPECT_EQ(rowsOf<Image8>(result.get()), (Rows<Image8>{{1, 3, 5, 7}, {1, 3, 5, 7}}));
}

TEST(ScaleDeath, RejectsTargetsOfOnePixelAndEmptyInputs)
{
  const auto image = filledImage<Image8>(4, 4, 1);
  EXPECT_DEATH(scaleImage(image.get(), 1, 4), "target width and height must not be 1");
  EXPECT_DEATH(scaleImage(image.get(), 0, 1), "target width and height must not be 1");
  const auto empty = std::make_unique<Image8>(0, 4, QString());
  EXPECT_DEATH(scaleImage(empty.get(), 4, 4), "img without pixels can not be scaled");
  EXPECT_DEATH(scaleImage(nullptr, 4, 4),
               "Image8, Image16, Image32 or ImageColor needed for img\nin function Kyb::IP::scaleImage");
}

} // namespace
} // namespace Kyb::IP::Test
