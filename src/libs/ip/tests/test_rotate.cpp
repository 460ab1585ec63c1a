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
void expectLikeRotate(unsigned bpp)
{
  const struct
  {
    Angle_t angle;
    cv::RotateFlags flags;
  } angles[] = {
      {ANGLE_90, cv::ROTATE_90_COUNTERCLOCKWISE}, {ANGLE_180, cv::ROTATE_180}, {ANGLE_270, cv::ROTATE_90_CLOCKWISE}};
  unsigned seed = 21;
  // Sizes across the tiles of the quarter turn, and thin images.
  for (const auto& [width, height] : {std::pair{131u, 70u}, {1u, 5u}, {6u, 1u}, {64u, 128u}})
    for (const auto& a : angles)
    {
      const Rows<Img> rows = noiseRows<Img>(width, height, seed++);
      const auto image = imageFromRows<Img>(rows, bpp);
      const Owned result(rotateImage(image.get(), a.angle));
      cv::Mat expected;
      cv::rotate(matOf<Img>(rows), expected, a.flags);
      EXPECT_EQ(rowsOf<Img>(result.get()), rowsOfMat<Img>(expected)) << a.angle << " " << width << "x" << height;
    }
}

TEST(Rotate, EqualsQuarterTurnsForEveryClass)
{
  expectLikeRotate<Image8>(0);
  expectLikeRotate<Image16>(10);
  expectLikeRotate<Image32>(32);
  expectLikeRotate<ImageColor>(0);
}

TEST(Rotate, QuarterTurnsOfThreeByTwo)
{
  const auto image = imageFromRows<Image8>({{'a', 'b', 'c'}, {'d', 'e', 'f'}});
  const Owned left(rotateImage(image.get(), ANGLE_90));
  EXPECT_EQ(rowsOf<Image8>(left.get()), (Rows<Image8>{{'c', 'f'}, {'b', 'e'}, {'a', 'd'}}));
  const Owned right(rotateImage(image.get(), ANGLE_270));
  EXPECT_EQ(rowsOf<Image8>(right.get()), (Rows<Image8>{{'d', 'a'}, {'e', 'b'}, {'f', 'c'}}));
  const Owned back(rotateImage(left.get(), ANGLE_270));
  EXPECT_EQ(rowsOf<Image8>(back.get()), rowsOf<Image8>(image.get()));
}

TEST(Rotate, HalfTurnEqualsThePointMirrorAndKeepsBitDepth)
{
  const auto image = imageFromRows<Image32>(noiseRows<Image32>(5, 4, 2), 24);
  const Owned turned(rotateImage(image.get(), ANGLE_180));
  const Owned mirrored(mirrorImage(image.get(), AXIS_XY));
  EXPECT_EQ(rowsOf<Image32>(turned.get()), rowsOf<Image32>(mirrored.get()));
  EXPECT_EQ(dynamic_cast<const Image32&>(*turned).getBpp(), 24u);
}

TEST(RotateDeath, RejectsUnknownImagesAndAngles)
{
  EXPECT_DEATH(
      rotateImage(nullptr, ANGLE_90),
      "Image8, Image16, Image32 or ImageColor needed for img\nin function Kyb::IP::rotateImage\nin file rotate");
  const auto image = filledImage<Image8>(3, 3, 1);
  EXPECT_DEATH(rotateImage(image.get(), Angle_t(3)), "angle must be ANGLE_90, ANGLE_180 or ANGLE_270");
}

} // namespace
} // namespace Kyb::IP::Test
