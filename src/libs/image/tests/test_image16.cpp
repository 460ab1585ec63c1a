#include "../image16.h"
#include "../image8.h"

#include <gtest/gtest.h>

using namespace Kyb;

TEST(Image16, FromImage8KeepsValuesAndCaptureAttributes)
{
  Image8 source(3, 1, QStringLiteral("gray.tif"));
  source.setPixel(0, 0, 0);
  source.setPixel(1, 0, 128);
  source.setPixel(2, 0, 255);
  source.setShutter(0.25);
  source.setTime(Time(7, 8));
  source.setMaxValidGray(250);
  source.setComment(QStringLiteral("not taken"));
  source.setAperture(4.0);
  source.setCompressed(true);

  const Image16 image(source);
  EXPECT_EQ(image.getBpp(), 8u);
  EXPECT_EQ(image.getMaxValidGray(), 250u);
  EXPECT_EQ(image.getShutter(), 0.25);
  EXPECT_EQ(image.getTime(), Time(7, 8));
  EXPECT_EQ(image.getFileName(), QStringLiteral("gray.tif"));
  EXPECT_TRUE(image.getComment().isEmpty());
  EXPECT_EQ(image.getAperture(), -1.0);
  EXPECT_FALSE(image.getCompressed());
  EXPECT_EQ(image.getPixel(1, 0), 128);
  EXPECT_EQ(image.getPixel(2, 0), 255);
}

TEST(Image16, BitDepthMovesOnlyToTheSameClass)
{
  Image16 source(1, 1);
  source.setBpp(12);
  Image16 target(1, 1);
  const std::unique_ptr<Image16> copy(source.copy(true));
  EXPECT_EQ(copy->getBpp(), 12u);
  EXPECT_EQ(target.getBpp(), 16u);
}
