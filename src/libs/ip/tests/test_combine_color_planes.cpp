#include "kyb_ip.h"

#include "image16.h"
#include "image8.h"
#include "imagecolor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

std::unique_ptr<Kyb::ImageColor> colourImage(unsigned width, unsigned height)
{
  auto img = std::make_unique<Kyb::ImageColor>(width, height);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      img->setPixel(x, y, Kyb::Color(10 * x + y, 100 + x, 200 - y, 1 + 7 * x + 3 * y));
  return img;
}

// Owns the planes of a colour image.
struct Planes
{
  explicit Planes(const Kyb::ImageColor& img) : images(Kyb::IP::splitColorPlanes(&img)) {}
  ~Planes()
  {
    for (Kyb::Image* plane : images)
      delete plane;
  }
  std::vector<Kyb::Image*> first(std::size_t count) const { return {images.begin(), images.begin() + count}; }

  std::vector<Kyb::Image*> images;
};

TEST(CombineColorPlanes, SplitAndCombineGiveBackEveryPixel)
{
  const auto img = colourImage(4, 3);
  const Planes planes(*img);
  const std::unique_ptr<Kyb::ImageColor> combined(Kyb::IP::combineColorPlanes(planes.images));
  ASSERT_EQ(combined->getWidth(), 4u);
  ASSERT_EQ(combined->getHeight(), 3u);
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 4; ++x)
      EXPECT_EQ(combined->getPixel(x, y), img->getPixel(x, y)) << x << ", " << y;
}

TEST(CombineColorPlanes, ThreePlanesGiveAlphaZero)
{
  const auto img = colourImage(4, 3);
  const Planes planes(*img);
  const std::unique_ptr<Kyb::ImageColor> combined(Kyb::IP::combineColorPlanes(planes.first(3)));
  for (unsigned y = 0; y < 3; ++y)
    for (unsigned x = 0; x < 4; ++x)
    {
      Kyb::Color expected = img->getPixel(x, y);
      expected.a = 0;
      EXPECT_EQ(combined->getPixel(x, y), expected) << x << ", " << y;
    }
}

TEST(CombineColorPlanes, TheResultCarriesDefaultAttributes)
{
  const auto img = colourImage(2, 2);
  const Planes planes(*img);
  planes.images[0]->setComment("red");
  planes.images[0]->setFileName("red.tif");
  const std::unique_ptr<Kyb::ImageColor> combined(Kyb::IP::combineColorPlanes(planes.images));
  EXPECT_TRUE(combined->getComment().isEmpty());
  EXPECT_TRUE(combined->getFileName().isEmpty());
  EXPECT_EQ(combined->getMaxValidGray(), 254u);
}

TEST(CombineColorPlanesDeathTest, OnlyThreeOrFourPlanesAreAccepted)
{
  const auto img = colourImage(2, 2);
  const Planes planes(*img);
  for (std::size_t count : {0, 1, 2})
    EXPECT_DEATH(Kyb::IP::combineColorPlanes(planes.first(count)),
                 "Internal program error: not enough images specified\nin function Kyb::IP::combineColorPlanes"
                 "\nin file combine_color_planes line");
  std::vector<Kyb::Image*> five = planes.images;
  five.push_back(planes.images[0]);
  EXPECT_DEATH(Kyb::IP::combineColorPlanes(five), "not enough images specified");
}

TEST(CombineColorPlanesDeathTest, PlanesOfAnotherClassOrSizeAreRefused)
{
  const auto img = colourImage(2, 2);
  const Planes planes(*img);
  Kyb::Image16 deep(2, 2);
  Kyb::Image8 wide(3, 2);
  for (Kyb::Image* odd : {static_cast<Kyb::Image*>(&deep), static_cast<Kyb::Image*>(nullptr)})
  {
    std::vector<Kyb::Image*> list = planes.first(3);
    list[1] = odd;
    EXPECT_DEATH(Kyb::IP::combineColorPlanes(list),
                 "planes must be of type Image8\nin function Kyb::IP::combineColorPlanes");
  }
  std::vector<Kyb::Image*> list = planes.images;
  list[3] = &wide;
  EXPECT_DEATH(Kyb::IP::combineColorPlanes(list),
               "planes have different size\nin function Kyb::IP::combineColorPlanes");
}

} // namespace
