#include "../image8.h"

#include <gtest/gtest.h>

using namespace Kyb;

TEST(Image8, ReferencedMemoryIsShownNotCopied)
{
  unsigned char pixels[6] = {1, 2, 3, 4, 5, 6};
  Image8 image(true);
  EXPECT_TRUE(image.hasReferencedMemory());
  image.setReferencedMemory(3, 2, pixels);
  EXPECT_EQ(image.getWidth(), 3u);
  EXPECT_EQ(image.getHeight(), 2u);
  EXPECT_EQ(image.getRawData(), pixels);
  EXPECT_EQ(image.getPixel(2, 1), 6);
  pixels[0] = 9;
  EXPECT_EQ(image.getPixel(0, 0), 9);

  // A copy owns its pixels.
  const std::unique_ptr<Image8> copy(image.copy(true));
  EXPECT_FALSE(copy->hasReferencedMemory());
  EXPECT_EQ(copy->getPixel(2, 1), 6);
}

TEST(Image8DeathTest, ReferencedAndOwnedImagesRefuseTheOtherMode)
{
  Image8 owned(2, 2);
  unsigned char pixel = 0;
  EXPECT_DEATH(owned.setReferencedMemory(1, 1, &pixel), "StorageMatrix is not set as referenceddata");
  Image8 referenced(true);
  EXPECT_DEATH(referenced.resize(2, 2), "StorageMatrix is set as referenceddata");
  EXPECT_DEATH(referenced.setMatrix(*owned.getMatrix()), "Data is only referenced");
}
