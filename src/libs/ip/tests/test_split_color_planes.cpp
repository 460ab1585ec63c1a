#include "kyb_ip.h"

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
      img->setPixel(x, y, Kyb::Color(10 * x + y, 100 + x, 200 - y, 7 * x + 3 * y));
  return img;
}

using Planes = std::vector<std::unique_ptr<Kyb::Image8>>;

Planes take(const std::vector<Kyb::Image*>& images)
{
  Planes planes;
  for (Kyb::Image* img : images)
  {
    planes.emplace_back(dynamic_cast<Kyb::Image8*>(img));
    EXPECT_TRUE(planes.back()) << "planes are 8-bit images";
  }
  return planes;
}

TEST(SplitColorPlanes, OnePlanePerByteInTheOrderRedGreenBlueAlpha)
{
  const auto img = colourImage(3, 2);
  const Planes planes = take(Kyb::IP::splitColorPlanes(img.get()));
  ASSERT_EQ(planes.size(), 4u);
  for (const auto& plane : planes)
  {
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->getWidth(), 3u);
    EXPECT_EQ(plane->getHeight(), 2u);
  }
  for (unsigned y = 0; y < 2; ++y)
    for (unsigned x = 0; x < 3; ++x)
    {
      const Kyb::Color c = img->getPixel(x, y);
      EXPECT_EQ(planes[0]->getPixel(x, y), c.r);
      EXPECT_EQ(planes[1]->getPixel(x, y), c.g);
      EXPECT_EQ(planes[2]->getPixel(x, y), c.b);
      EXPECT_EQ(planes[3]->getPixel(x, y), c.a);
    }
}

TEST(SplitColorPlanes, PlanesCarryDefaultAttributesNotTheColourImages)
{
  auto img = colourImage(2, 2);
  img->setFileName("photo.tif");
  img->setComment("holiday");
  img->setMaxValidGray(100);
  img->setShutter(0.01);
  for (const auto& plane : take(Kyb::IP::splitColorPlanes(img.get())))
  {
    EXPECT_TRUE(plane->getFileName().isEmpty());
    EXPECT_TRUE(plane->getComment().isEmpty());
    EXPECT_EQ(plane->getMaxValidGray(), 254u);
    EXPECT_EQ(plane->getShutter(), -1.0);
  }
}

TEST(SplitColorPlanes, AnEmptyImageGivesEmptyPlanes)
{
  const Kyb::ImageColor img;
  for (const auto& plane : take(Kyb::IP::splitColorPlanes(&img)))
  {
    EXPECT_EQ(plane->getWidth(), 0u);
    EXPECT_EQ(plane->getHeight(), 0u);
  }
}

TEST(SplitColorPlanesDeathTest, NullImageIsRefused)
{
  EXPECT_DEATH(Kyb::IP::splitColorPlanes(nullptr),
               "Internal program error: \\[null\\] specified as image\nin function Kyb::IP::splitColorPlanes"
               "\nin file split_color_planes line");
}

} // namespace
