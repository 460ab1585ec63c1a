#include "image_rows.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
const char* const GREY = "Image8, Image16 or Image32 needed for img";
const char* const SAME = "Image8, Image16 or Image32 needed for img, and img1 and img2 must be of the same type";

TEST(IPFrameDeathTest, NullAndColourImagesGetTheTypeMessageOfTheOperation)
{
  const auto color = std::make_unique<ImageColor>(2, 2);
  EXPECT_DEATH(delete addConstant(nullptr, 1, CONSTADD_CLIP), report(GREY, "Kyb::IP::addConstant", "add_constant"));
  EXPECT_DEATH(delete invert(color.get()), report(GREY, "Kyb::IP::invert", "invert"));
  EXPECT_DEATH(delete phaseCorrectMultiplication(color.get(), 2.0),
               report(GREY, "Kyb::IP::phaseCorrectMultiplication", "multiply"));
  EXPECT_DEATH(delete powerByConstant(nullptr, 2), report(GREY, "Kyb::IP::powerByConstant", "pow"));
  EXPECT_DEATH(delete convertTo8Bit(nullptr), report("Image8, Image16, Image32 or ImageColor needed for img",
                                                     "Kyb::IP::convertTo8Bit", "convert_8bit"));
}

TEST(IPFrameDeathTest, PairsOfDifferentClassesAreRefusedBeforeDepthAndSize)
{
  const auto small8 = makeImage<Image8>({{1}});
  const auto large16 = makeImage<Image16>({{1, 2}}, 12);
  EXPECT_DEATH(delete addImages(small8.get(), large16.get(), ADD_CLIP), report(SAME, "Kyb::IP::addImages", "add_img"));
  EXPECT_DEATH(delete logicalOperation(small8.get(), nullptr, LOGICAL_OR),
               report(SAME, "Kyb::IP::logicalOperation", "log_operation"));
  EXPECT_DEATH(delete subtractImages(small8.get(), large16.get(), SUB_ABS),
               report(SAME, "Kyb::IP::subtractImages", "subtract_img"));
}

TEST(IPFrameDeathTest, TheWorkersCheckDepthBeforeSize)
{
  const auto depth12 = makeImage<Image16>({{1}}, 12);
  const auto depth16 = makeImage<Image16>({{1, 2}}, 16);
  const auto other16 = makeImage<Image16>({{1}, {2}}, 16);
  EXPECT_DEATH(delete addImages(depth12.get(), depth16.get(), ADD_CLIP),
               report("img1 and img2 must have the same bit-depth", "Kyb::IP::IPNS::_addImages", "add_img"));
  EXPECT_DEATH(delete addImages(depth16.get(), other16.get(), ADD_CLIP),
               report("img1 and img2 must have the same size", "Kyb::IP::IPNS::_addImages", "add_img"));
  EXPECT_DEATH(
      delete logicalOperation(depth12.get(), depth16.get(), LOGICAL_AND),
      report("img1 and img2 must have the same bit-depth", "Kyb::IP::IPNS::_logicalOperation", "log_operation"));
  EXPECT_DEATH(delete logicalOperation(depth16.get(), other16.get(), LOGICAL_AND),
               report("img1 and img2 must have the same size", "Kyb::IP::IPNS::_logicalOperation", "log_operation"));
}

TEST(IPFrame, ResultsCarryTheInputsAttributesAndDepth)
{
  auto source = makeImage<Image16>({{1, 2}, {3, 4}}, 12);
  source->setComment("comment");
  source->setShutter(0.25);
  source->setMaxValidGray(4000);
  const std::unique_ptr<Image> results[] = {
      std::unique_ptr<Image>(addConstant(source.get(), 1, CONSTADD_CLIP)),
      std::unique_ptr<Image>(invert(source.get())),
      std::unique_ptr<Image>(addImages(source.get(), source.get(), ADD_MEAN)),
      std::unique_ptr<Image>(medianFilter(source.get(), 3)),
  };
  for (const auto& result : results)
  {
    ASSERT_NE(dynamic_cast<Image16*>(result.get()), nullptr);
    EXPECT_EQ(result->getFileName(), "source.tif");
    EXPECT_EQ(result->getComment(), "comment");
    EXPECT_EQ(result->getShutter(), 0.25);
    EXPECT_EQ(result->getMaxValidGray(), 4000u);
    EXPECT_EQ(result->getBpp(), 12u);
    EXPECT_EQ(result->getWidth(), 2u);
    EXPECT_EQ(result->getHeight(), 2u);
  }
}

TEST(IPFrame, EmptyImagesGiveEmptyResults)
{
  const auto empty = std::make_unique<Image16>(0, 5);
  const std::unique_ptr<Image> results[] = {
      std::unique_ptr<Image>(addImages(empty.get(), empty.get(), ADD_SCALE)),
      std::unique_ptr<Image>(subtractImages(empty.get(), empty.get(), SUB_SCALE)),
      std::unique_ptr<Image>(convertTo8Bit(empty.get())),
      std::unique_ptr<Image>(averageFilter(empty.get(), 3)),
      std::unique_ptr<Image>(medianFilter(empty.get(), 3)),
      std::unique_ptr<Image>(LLSFilter(empty.get(), 3)),
      std::unique_ptr<Image>(localBinarization(empty.get(), 15, 15, 0.5, 0, 7)),
  };
  for (const auto& result : results)
  {
    EXPECT_EQ(result->getWidth(), 0u);
    EXPECT_EQ(result->getHeight(), 5u);
  }
}

} // namespace
