#include "../multi_ellipse_finder.h"
#include "target_generator.h"

#include "image8.h"

#include <gtest/gtest.h>

namespace Kyb
{
namespace
{
std::unique_ptr<Image8> imageWith(std::vector<ImageTest::TargetMark> marks)
{
  ImageTest::Scene scene;
  scene.width = scene.height = 160;
  scene.blurSigma = 0.6;
  scene.marks = std::move(marks);
  return ImageTest::renderImage8(scene);
}

EllipseParameter darkMarks()
{
  EllipseParameter parameter;
  parameter.setWhiteOnBlack(false);
  return parameter;
}

TEST(MultiEllipseFinder, OneListPerImageInImageOrder)
{
  const auto a = imageWith({{40, 40, 5, 5, 0, -1}});
  const auto b = imageWith({{40, 40, 5, 5, 0, -1}, {110, 110, 6, 4, 1, -1}});
  const auto c = imageWith({});
  MultiEllipseFinder finder;
  finder.findEllipses(false, darkMarks());
  EXPECT_TRUE(finder.getEllipses().empty());

  finder.setImages({a.get(), b.get(), c.get()});
  finder.findEllipses(false, darkMarks());
  const auto lists = finder.getEllipses();
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[1].size(), 2u);
  EXPECT_EQ(lists[2].size(), 0u);
  // A second search replaces the lists.
  finder.findEllipses(false, darkMarks());
  EXPECT_EQ(finder.getEllipses()[1].size(), 2u);
}

TEST(MultiEllipseFinder, AdditionalMarksAreAppendedOnce)
{
  const auto image = imageWith({{40, 40, 5, 5, 0, -1}, {110, 110, 6, 4, 1, -1}});
  MultiEllipseFinder finder;
  finder.setImages({image.get()});
  finder.findEllipses(false, darkMarks());
  ASSERT_EQ(finder.getEllipses()[0].size(), 2u);
  Ellipse found;
  EXPECT_TRUE(finder.findAdditionalEllipse(0, {41.0, 40.0}, &found));
  EXPECT_EQ(finder.getEllipses()[0].size(), 2u) << "within 1 pixel of a listed mark";
  Ellipse untouched(BaPoint2d<double>(1.0, 1.0, 3), 2.0, 2.0, 0.0);
  EXPECT_FALSE(finder.findAdditionalEllipse(0, {80.0, 20.0}, &untouched));
  EXPECT_EQ(untouched.getCenter(), BaPoint2d<double>(1.0, 1.0, 3));

  // The whole-image search drops the mark of small radius 4; the single-mark search does not.
  EllipseParameter strict = darkMarks();
  strict.setMinRadius(4.5);
  finder.findEllipses(false, strict);
  ASSERT_EQ(finder.getEllipses()[0].size(), 1u);
  EXPECT_TRUE(finder.findAdditionalEllipse(0, {110.5, 110.0}, &found));
  EXPECT_NEAR(found.getCenter().x, 110.0, 0.05);
  EXPECT_EQ(finder.getEllipses()[0].size(), 2u);
}

TEST(MultiEllipseFinder, ImageIndexOutsideTheListsIsAProgrammingError)
{
  const auto image = imageWith({{40, 40, 5, 5, 0, -1}});
  EXPECT_DEATH(
      {
        MultiEllipseFinder finder;
        finder.setImages({image.get()});
        finder.findEllipses(false, darkMarks());
        finder.reset();
        Ellipse e;
        finder.findAdditionalEllipse(0, {40.0, 40.0}, &e);
      },
      "Internal program error: Wrong image index!");
}

} // namespace
} // namespace Kyb
