#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

template <class Img>
void expectLikeFlip(unsigned bpp)
{
  const struct
  {
    Axis_t axis;
    int flipCode;
  } axes[] = {{AXIS_X, 0}, {AXIS_Y, 1}, {AXIS_XY, -1}};
  unsigned seed = 11;
  for (const auto& [width, height] : {std::pair{37u, 23u}, {1u, 5u}, {6u, 1u}, {64u, 64u}})
    for (const auto& a : axes)
    {
      const Rows<Img> rows = noiseRows<Img>(width, height, seed++);
      const auto image = imageFromRows<Img>(rows, bpp);
      const Owned result(mirrorImage(image.get(), a.axis));
      cv::Mat expected;
      cv::flip(matOf<Img>(rows), expected, a.flipCode);
      EXPECT_EQ(rowsOf<Img>(result.get()), rowsOfMat<Img>(expected)) << a.axis << " " << width << "x" << height;
    }
}

TEST(Mirror, EqualsFlipForEveryClass)
{
  expectLikeFlip<Image8>(0);
  expectLikeFlip<Image16>(12);
  expectLikeFlip<Image32>(32);
  expectLikeFlip<ImageColor>(0);
}

TEST(Mirror, TwiceAtTheSameAxisRestoresTheImageAndKeepsAttributes)
{
  const Rows<Image16> rows = noiseRows<Image16>(9, 7, 5);
  const auto image = imageFromRows<Image16>(rows, 16);
  image->setComment("left camera");
  for (const Axis_t axis : {AXIS_X, AXIS_Y, AXIS_XY})
  {
    const Owned once(mirrorImage(image.get(), axis));
    EXPECT_EQ(once->getComment(), "left camera");
    const Owned twice(mirrorImage(once.get(), axis));
    EXPECT_EQ(rowsOf<Image16>(twice.get()), rows);
  }
}

TEST(MirrorDeath, RejectsUnknownImagesAndAxes)
{
  EXPECT_DEATH(
      mirrorImage(nullptr, AXIS_X),
      "Image8, Image16, Image32 or ImageColor needed for img\nin function Kyb::IP::mirrorImage\nin file mirror");
  const auto image = filledImage<Image8>(3, 3, 1);
  EXPECT_DEATH(mirrorImage(image.get(), Axis_t(3)), "axis must be AXIS_X, AXIS_Y or AXIS_XY");
}

} // namespace
} // namespace Kyb::IP::Test
