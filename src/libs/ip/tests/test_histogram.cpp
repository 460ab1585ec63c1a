#include "opencv_mats.h"

#include "kyb_ip.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace Kyb;
using namespace Kyb::IP;
using namespace Kyb::ImageTest;

namespace
{
using Table = std::vector<unsigned int>;

std::unique_ptr<Table> own(Table* table)
{
  return std::unique_ptr<Table>(table);
}

TEST(Histogram, EqualizeAndLightenFromCumulativeCounts)
{
  const auto image = makeImage<Image8>({{0, 0}, {128, 255}});
  const auto equalize = own(createEqualizeHistogram(image.get()));
  ASSERT_EQ(equalize->size(), 256u);
  for (unsigned i : {0u, 127u})
    EXPECT_EQ((*equalize)[i], 127u) << i;
  for (unsigned i : {128u, 254u})
    EXPECT_EQ((*equalize)[i], 191u) << i;
  EXPECT_EQ((*equalize)[255], 255u);

  const auto lighten = own(createLightenHistogram(image.get()));
  const std::pair<unsigned, unsigned> expected[] = {{0, 63},    {1, 64},    {127, 127}, {128, 159},
                                                    {200, 195}, {254, 222}, {255, 255}};
  for (const auto& [index, value] : expected)
    EXPECT_EQ((*lighten)[index], value) << index;
}

TEST(Histogram, StretchFromTheValuesPresent)
{
  Values rows{{10, 61}};
  for (std::uint32_t v = 20; v < 40; ++v)
    rows[0].push_back(v);
  const auto image = makeImage<Image8>(rows);
  const auto stretch = own(createScaleHistogram(image.get()));
  const std::pair<unsigned, unsigned> expected[] = {{10, 0}, {11, 5}, {35, 125}, {61, 255}, {100, 450}};
  for (const auto& [index, value] : expected)
    EXPECT_EQ((*stretch)[index], value) << index;
  EXPECT_EQ((*stretch)[3], 0u);

  const auto flat = makeImage<Image16>({{9, 9}}, 12);
  const auto identity = own(createScaleHistogram(flat.get()));
  ASSERT_EQ(identity->size(), 4096u);
  for (unsigned i = 0; i < identity->size(); ++i)
    ASSERT_EQ((*identity)[i], i);
}

TEST(Histogram, EmptyImagesGiveZeroTablesAndAnIdentityStretch)
{
  const Image8 empty(0, 0);
  EXPECT_EQ(*own(createEqualizeHistogram(&empty)), Table(256, 0));
  EXPECT_EQ(*own(createLightenHistogram(&empty)), Table(256, 0));
  EXPECT_EQ((*own(createScaleHistogram(&empty)))[200], 200u);
}

TEST(Histogram, ReplaceGrayInterval)
{
  const auto image = makeImage<Image16>({{1}}, 10);
  const auto table = own(createReplaceGrayInterval(image.get(), 10, 20, 0));
  ASSERT_EQ(table->size(), 1024u);
  for (unsigned i = 0; i < table->size(); ++i)
    ASSERT_EQ((*table)[i], i >= 10 && i <= 20 ? 0 : i) << i;
  const auto reversed = own(createReplaceGrayInterval(image.get(), 20, 10, 0));
  EXPECT_EQ((*reversed)[15], 15u);
}

TEST(Histogram, ColourPixelsCountAtTheirGreyValue)
{
  ImageColor image(2, 1);
  image.setPixel(0, 0, Color(255, 0, 0, 17));
  image.setPixel(1, 0, Color(0, 255, 0));
  const auto table = own(createEqualizeHistogram(&image));
  ASSERT_EQ(table->size(), 256u);
  EXPECT_EQ((*table)[74], 0u);
  EXPECT_EQ((*table)[75], 127u);  // red counts at 75
  EXPECT_EQ((*table)[134], 255u); // green at 134
}

TEST(Histogram, UseLooksEachPixelUpAndKeepsTheLowBits)
{
  auto image = makeImage<Image8>({{0, 1, 2}});
  image->setComment("view");
  Table table(256);
  for (unsigned i = 0; i < 256; ++i)
    table[i] = 300 + i;
  const std::unique_ptr<Image> result(useHistogram(image.get(), table));
  EXPECT_EQ(pixelsOf<Image8>(result.get()), (Values{{44, 45, 46}}));
  EXPECT_EQ(result->getComment(), "view");
  EXPECT_EQ(result->getFileName(), "source.tif");
}

TEST(Histogram, UseMatchesOpenCVLookUpTable)
{
  const auto image = noiseImage<Image8>(300, 200, 255, 18);
  Table table(256);
  cv::Mat lut(1, 256, CV_8U);
  for (unsigned i = 0; i < 256; ++i)
  {
    table[i] = (i * 37 + 11) % 256;
    lut.at<std::uint8_t>(0, static_cast<int>(i)) = static_cast<std::uint8_t>(table[i]);
  }
  const std::unique_ptr<Image> result(useHistogram(image.get(), table));
  cv::Mat expected;
  cv::LUT(toMat(*image), lut, expected);
  EXPECT_EQ(pixelsOf<Image8>(result.get()), valuesOf<std::uint8_t>(expected));
}

TEST(Histogram, UseOnColourLooksChannelsUpAtTheirGreyShare)
{
  ImageColor image(1, 1);
  image.setPixel(0, 0, Color(255, 255, 255, 9));
  Table table(256, 0);
  table[75] = 1;
  table[134] = 2;
  table[44] = 3;
  const std::unique_ptr<Image> result(useHistogram(&image, table));
  const auto* color = dynamic_cast<const ImageColor*>(result.get());
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->getPixel(0, 0), Color(1, 2, 3, 9));
}

TEST(Histogram, ValuesAboveTheDepthUseTheLastEntry)
{
  const auto image = makeImage<Image16>({{4095, 5000}}, 12);
  const auto equalize = own(createEqualizeHistogram(image.get()));
  EXPECT_EQ((*equalize)[4095], 4095u);
  Table table(4096, 1);
  table[4095] = 7;
  const std::unique_ptr<Image> result(useHistogram(image.get(), table));
  EXPECT_EQ(pixelsOf<Image16>(result.get()), (Values{{7, 7}}));
}

TEST(HistogramDeathTest, TableSizeDepthAndClass)
{
  const auto depth12 = makeImage<Image16>({{1}}, 12);
  const Image32 deep(1, 1);
  const ImageColor color(1, 1);
  const Table wide(65536);
  EXPECT_DEATH(delete useHistogram(depth12.get(), wide),
               report("img und hist passen nicht zueinander", "Kyb::IP::useHistogram", "histogram"));
  EXPECT_DEATH(delete useHistogram(&deep, wide),
               report("img und hist passen nicht zueinander", "Kyb::IP::useHistogram", "histogram"));
  EXPECT_DEATH(delete useHistogram(nullptr, wide),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::useHistogram", "histogram"));
  EXPECT_DEATH(delete createEqualizeHistogram(&deep),
               report("BPP to high", "Kyb::IP::createEqualizeHistogram", "histogram"));
  EXPECT_DEATH(delete createScaleHistogram(&deep), report("BPP to high", "Kyb::IP::createScaleHistogram", "histogram"));
  EXPECT_DEATH(delete createLightenHistogram(nullptr),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::createLightenHistogram", "histogram"));
  EXPECT_DEATH(delete createReplaceGrayInterval(&color, 1, 2, 3),
               report("Image8, Image16 or Image32 needed for img", "Kyb::IP::createReplaceGrayInterval", "histogram"));
  EXPECT_DEATH(delete createReplaceGrayInterval(&deep, 1, 2, 3),
               report("BPP to high", "Kyb::IP::createReplaceGrayInterval", "histogram"));
}

} // namespace
