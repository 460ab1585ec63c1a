#include "../image16.h"
#include "../image32.h"
#include "../image8.h"
#include "../imagecolor.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

using namespace Kyb;

namespace
{
template <class I>
typename I::Pixel pixel(unsigned value)
{
  using T = typename I::Pixel;
  if constexpr (std::is_same_v<T, Color>)
    return Color(std::uint8_t(value), std::uint8_t(value + 1), std::uint8_t(value + 2), std::uint8_t(value + 3));
  else
    return T(value);
}

template <class I>
void fillPattern(I& image)
{
  for (std::uint32_t y = 0; y < image.getHeight(); ++y)
    for (std::uint32_t x = 0; x < image.getWidth(); ++x)
      image.setPixel(x, y, pixel<I>(10 * y + x + 1));
}

template <class I>
struct Expected;
template <>
struct Expected<Image8>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE8;
  static constexpr std::uint32_t bpp = 8, maxValidGray = 254;
  static constexpr const char* magicKey = "KYB-IMAGE-8";
};
template <>
struct Expected<Image16>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE16;
  static constexpr std::uint32_t bpp = 16, maxValidGray = 65000;
  static constexpr const char* magicKey = "KYB-IMAGE-16";
};
template <>
struct Expected<Image32>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE32;
  static constexpr std::uint32_t bpp = 32, maxValidGray = 4294965296u;
  static constexpr const char* magicKey = "KYB-IMAGE-32";
};
template <>
struct Expected<ImageColor>
{
  static constexpr Image::Type type = Image::TYPE_IMAGE_COLOR;
  static constexpr std::uint32_t bpp = 32, maxValidGray = 254;
  static constexpr const char* magicKey = "KYB-IMAGE-COLOR";
};

template <class I>
class ImageClass : public testing::Test
{};
using ImageClasses = testing::Types<Image8, Image16, Image32, ImageColor>;
TYPED_TEST_SUITE(ImageClass, ImageClasses);
} // namespace

TYPED_TEST(ImageClass, NewImageHasTheClassDefaults)
{
  const TypeParam image(4, 3, QStringLiteral("a.tif"));
  EXPECT_EQ(image.getType(), Expected<TypeParam>::type);
  EXPECT_EQ(image.getBpp(), Expected<TypeParam>::bpp);
  EXPECT_EQ(image.getMaxValidGray(), Expected<TypeParam>::maxValidGray);
  EXPECT_STREQ(image.getMagicKey(), Expected<TypeParam>::magicKey);
  EXPECT_EQ(image.getShutter(), -1.0);
  EXPECT_EQ(image.getAperture(), -1.0);
  EXPECT_EQ(image.getTime(), Time(0, 0));
  EXPECT_FALSE(image.getCompressed());
  EXPECT_FALSE(image.getCorruptedData());
  EXPECT_FALSE(image.hasAlphaChannel());
  EXPECT_TRUE(image.getComment().isEmpty());
  EXPECT_EQ(image.getFileName(), QStringLiteral("a.tif"));
  EXPECT_EQ(image.getFileNameExtension(), QStringLiteral(".tif"));
  EXPECT_EQ(image.getRawSize(), 12 * sizeof(typename TypeParam::Pixel));
  EXPECT_EQ(image.getRawData(), image.getMatrix()->begin());

  const TypeParam empty;
  EXPECT_EQ(empty.getWidth(), 0u);
  EXPECT_EQ(empty.getHeight(), 0u);
  const TypeParam mapped(2, 2, true, QString());
  EXPECT_TRUE(mapped.getMatrix()->isMapped());
}

TYPED_TEST(ImageClass, GrowingResizeKeepsOldPixelsAndFillsTheRest)
{
  TypeParam image(2, 2);
  fillPattern(image);
  const auto fill = pixel<TypeParam>(99);
  image.resize(3, 3, fill);
  ASSERT_EQ(image.getWidth(), 3u);
  ASSERT_EQ(image.getHeight(), 3u);
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 3; ++x)
      EXPECT_EQ(image.getPixel(x, y), x < 2 && y < 2 ? pixel<TypeParam>(10 * y + x + 1) : fill) << x << "," << y;
}

TYPED_TEST(ImageClass, NarrowingResizeKeepsTheSharedRectangleAndFillsNewRows)
{
  TypeParam image(3, 3);
  fillPattern(image);
  const auto fill = pixel<TypeParam>(77);
  image.resize(2, 4, fill);
  ASSERT_EQ(image.getWidth(), 2u);
  ASSERT_EQ(image.getHeight(), 4u);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 2; ++x)
      EXPECT_EQ(image.getPixel(x, y), y < 3 ? pixel<TypeParam>(10 * y + x + 1) : fill) << x << "," << y;
}

TYPED_TEST(ImageClass, ResizeToTheSameSizeKeepsEveryPixel)
{
  TypeParam image(3, 2);
  fillPattern(image);
  image.resize(3, 2);
  EXPECT_EQ(image.getPixel(2, 1), pixel<TypeParam>(13));
}

TYPED_TEST(ImageClass, CopyTakesAttributesButNotApertureOrAlpha)
{
  TypeParam image(10, 10, QStringLiteral("source.tif"));
  fillPattern(image);
  image.setComment(QStringLiteral("comment"));
  image.setTime(Time(100, 25));
  image.setShutter(0.5);
  image.setAperture(8.0);
  image.setMaxValidGray(200);
  image.setCompressed(true);
  image.setCorruptedData(true);

  const std::unique_ptr<TypeParam> copy(image.copy(false));
  EXPECT_EQ(copy->getWidth(), 10u);
  EXPECT_EQ(copy->getHeight(), 10u);
  EXPECT_EQ(copy->getFileName(), QStringLiteral("source.tif"));
  EXPECT_EQ(copy->getComment(), QStringLiteral("comment"));
  EXPECT_EQ(copy->getTime(), Time(100, 25));
  EXPECT_EQ(copy->getShutter(), 0.5);
  EXPECT_EQ(copy->getMaxValidGray(), 200u);
  EXPECT_TRUE(copy->getCompressed());
  EXPECT_TRUE(copy->getCorruptedData());
  EXPECT_EQ(copy->getAperture(), -1.0);
  EXPECT_NE(copy->getRawData(), image.getRawData());

  const std::unique_ptr<Image> withData(static_cast<const Image&>(image).copy(true));
  ASSERT_TRUE(withData->sameType(image));
  EXPECT_EQ(static_cast<TypeParam&>(*withData).getPixel(9, 9), pixel<TypeParam>(100));
}

TYPED_TEST(ImageClass, ConstructionFromAMatrixCopiesIt)
{
  StorageMatrix<typename TypeParam::Pixel> matrix(2, 3, true);
  matrix[2][1] = pixel<TypeParam>(5);
  TypeParam image(matrix);
  EXPECT_EQ(image.getWidth(), 2u);
  EXPECT_EQ(image.getHeight(), 3u);
  EXPECT_TRUE(image.getMatrix()->isMapped());
  EXPECT_NE(image.getRawData(), matrix.begin());
  EXPECT_EQ(image.getPixel(1, 2), pixel<TypeParam>(5));
  EXPECT_TRUE(image.getFileName().isEmpty());

  StorageMatrix<typename TypeParam::Pixel> other(4, 1);
  other[0][3] = pixel<TypeParam>(9);
  image.setMatrix(other);
  EXPECT_EQ(image.getWidth(), 4u);
  EXPECT_EQ(image.getHeight(), 1u);
  EXPECT_EQ(image.getPixel(3, 0), pixel<TypeParam>(9));
}

TYPED_TEST(ImageClass, OutOfMemoryLeavesAnEmptyImage)
{
  TypeParam image(2, 2);
  EXPECT_THROW(image.newsize(0xFFFFFFFFu, 0xFFFFFFFFu), std::bad_alloc);
  EXPECT_EQ(image.getWidth(), 0u);
  EXPECT_EQ(image.getHeight(), 0u);
  EXPECT_EQ(image.getRawSize(), 0u);
}

TYPED_TEST(ImageClass, SizeAndTypeComparisons)
{
  const TypeParam a(3, 2), b(3, 2), c(2, 3);
  const Image8 gray(3, 2);
  EXPECT_TRUE(a.sameSize(b));
  EXPECT_FALSE(a.sameSize(c));
  EXPECT_TRUE(a.sameSize(gray));
  EXPECT_TRUE(a.sameType(c));
  EXPECT_TRUE(a.sameTypeAndBpp(b));
  EXPECT_EQ(a.sameType(gray), a.getType() == Image::TYPE_IMAGE8);
}

TEST(ImagePixels, ValidityIsBoundedByMaxValidGray)
{
  const Image8 gray(1, 1);
  EXPECT_TRUE(gray.isPixelValid(254));
  EXPECT_FALSE(gray.isPixelValid(255));

  ImageColor colour(1, 1);
  EXPECT_TRUE(colour.isPixelValid(Color(254, 254, 254, 255)));
  for (const Color& c : {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255)})
    EXPECT_FALSE(colour.isPixelValid(c));

  Image32 deep(1, 1);
  EXPECT_TRUE(deep.isPixelValid(4294965296u));
  EXPECT_FALSE(deep.isPixelValid(4294965297u));
}

TEST(ImagePixels, BitDepthTakesPartInTheTypeComparison)
{
  Image16 twelve(2, 2), sixteen(2, 2);
  twelve.setBpp(12);
  EXPECT_TRUE(twelve.sameType(sixteen));
  EXPECT_FALSE(twelve.sameTypeAndBpp(sixteen));
  const std::unique_ptr<Image16> copy(twelve.copy(false));
  EXPECT_EQ(copy->getBpp(), 12u);
}

TEST(ImagePixels, ColourCopyKeepsTheAlphaFlag)
{
  ImageColor image(1, 1);
  image.setHasAlphaChannel(true);
  const std::unique_ptr<ImageColor> copy(image.copy(false));
  EXPECT_TRUE(copy->hasAlphaChannel());
}
