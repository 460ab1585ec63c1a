#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <random>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

Rows<Image8> randomBinary(unsigned width, unsigned height, unsigned seed)
{
  std::mt19937 random(seed);
  std::bernoulli_distribution foreground(0.7);
  Rows<Image8> rows(height, std::vector<std::uint8_t>(width));
  for (auto& row : rows)
    for (auto& value : row)
      value = foreground(random) ? 255 : 0;
  return rows;
}

// With a minimum of one background neighbour, erosion of a binary image is the
// 3x3 minimum over the cross or the square, the outside not counting.
TEST(Erosion, MinimumCountOneOnBinaryImagesEqualsTheMinimumFilter)
{
  const struct
  {
    unsigned width, height;
  } sizes[] = {{37, 23}, {1, 9}, {9, 1}, {2, 2}, {3, 3}, {64, 5}};
  unsigned seed = 7;
  for (const auto& size : sizes)
    for (const Neighbours_t neighbours : {NEIGHBOURS_4, NEIGHBOURS_8})
    {
      const Rows<Image8> rows = randomBinary(size.width, size.height, seed++);
      const auto image = imageFromRows<Image8>(rows);
      const Owned result(erosion(image.get(), neighbours, 1));
      cv::Mat expected;
      const int shape = neighbours == NEIGHBOURS_8 ? cv::MORPH_RECT : cv::MORPH_CROSS;
      cv::erode(matOf<Image8>(rows), expected, cv::getStructuringElement(shape, cv::Size(3, 3)));
      EXPECT_EQ(rowsOf<Image8>(result.get()), rowsOfMat<Image8>(expected)) << size.width << "x" << size.height;
    }
}

TEST(Erosion, CountsBackgroundNeighboursInsideTheImageOnly)
{
  // Foreground values other than 255 are kept as they are. Around the hole
  // each pixel has one background neighbour, but the corners only diagonally.
  const Rows<Image8> ring = {{1, 2, 3}, {4, 0, 5}, {6, 7, 8}};
  // The outside is no background: 3 background neighbours of eight, 2 of four.
  const Rows<Image8> corner = {{9, 0}, {0, 0}};
  const Rows<Image8> lone = {{9}};
  struct Case
  {
    const Rows<Image8>& rows;
    Neighbours_t neighbours;
    unsigned minimum;
    Rows<Image8> expected;
  };
  const Case cases[] = {
      {ring, NEIGHBOURS_8, 1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {ring, NEIGHBOURS_4, 1, {{1, 0, 3}, {0, 0, 0}, {6, 0, 8}}},
      {ring, NEIGHBOURS_8, 2, ring},
      {ring, NEIGHBOURS_4, 5, ring},
      {ring, NEIGHBOURS_8, 0, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      {corner, NEIGHBOURS_8, 3, {{0, 0}, {0, 0}}},
      {corner, NEIGHBOURS_8, 4, corner},
      {corner, NEIGHBOURS_4, 2, {{0, 0}, {0, 0}}},
      {corner, NEIGHBOURS_4, 3, corner},
      {lone, NEIGHBOURS_8, 1, lone},
      {lone, NEIGHBOURS_8, 0, {{0}}},
      // Only the value 1 selects eight neighbours.
      {ring, Neighbours_t(2), 1, {{1, 0, 3}, {0, 0, 0}, {6, 0, 8}}},
  };
  for (const Case& c : cases)
  {
    const auto image = imageFromRows<Image8>(c.rows);
    const Owned result(erosion(image.get(), c.neighbours, c.minimum));
    EXPECT_EQ(rowsOf<Image8>(result.get()), c.expected) << c.neighbours << " " << c.minimum;
    EXPECT_EQ(rowsOf<Image8>(image.get()), c.rows) << "the source stays as it was";
  }
}

TEST(Erosion, MarkerFinderSettingRemovesIsolatedPixelsAndKeepsFilledAreas)
{
  Rows<Image8> rows(8, std::vector<std::uint8_t>(8, 0));
  rows[1][1] = 255; // isolated
  for (unsigned y = 3; y < 8; ++y)
    for (unsigned x = 3; x < 8; ++x)
      rows[y][x] = 255;
  const auto image = imageFromRows<Image8>(rows);
  const Owned result(erosion(image.get(), NEIGHBOURS_8, 2));
  const Rows<Image8> out = rowsOf<Image8>(result.get());
  EXPECT_EQ(out[1][1], 0);
  EXPECT_EQ(out[3][3], 0) << "corner of the area: five background neighbours";
  EXPECT_EQ(out[3][4], 0) << "upper edge: three background neighbours";
  EXPECT_EQ(out[4][4], 255);
  EXPECT_EQ(out[7][7], 255) << "image corner: the outside is not background";
}

TEST(Erosion, EmptyImageGivesAnEmptyImage)
{
  const auto image = std::make_unique<Image8>(0, 0, QString());
  const Owned result(erosion(image.get(), NEIGHBOURS_8, 2));
  EXPECT_EQ(result->getWidth(), 0u);
  EXPECT_EQ(result->getHeight(), 0u);
}

TEST(ErosionDeath, AcceptsEightBitImagesOnly)
{
  const auto wide = filledImage<Image16>(4, 4, 1);
  EXPECT_DEATH(erosion(wide.get(), NEIGHBOURS_8, 2),
               "Internal program error: Image8 needed for src\nin function Kyb::IP::erosion\nin file erosion");
  EXPECT_DEATH(erosion(nullptr, NEIGHBOURS_8, 2), "Image8 needed for src");
}

} // namespace
} // namespace Kyb::IP::Test
