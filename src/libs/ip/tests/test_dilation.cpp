#include "opencv_mats.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <random>

namespace Kyb::IP::Test {
namespace {

// One background pixel in the middle of a 3x3 image with the given neighbours.
Rows<Image8> around(std::uint8_t upLeft, std::uint8_t up, std::uint8_t upRight, std::uint8_t left,
                    std::uint8_t right, std::uint8_t downLeft, std::uint8_t down, std::uint8_t downRight)
{
  return {{upLeft, up, upRight}, {left, 0, right}, {downLeft, down, downRight}};
}

std::uint8_t centreAfter(const Rows<Image8>& rows, Neighbours_t neighbours, unsigned minimum, Filter_t filter)
{
  const auto image = imageFromRows<Image8>(rows);
  const Owned result(dilation(image.get(), neighbours, minimum, filter));
  return rowsOf<Image8>(result.get())[1][1];
}

TEST(Dilation, FillRulesOnOneBackgroundPixel)
{
  struct Case
  {
    const char* what;
    Rows<Image8> rows;
    Neighbours_t neighbours;
    unsigned minimum;
    Filter_t filter;
    std::uint8_t expected;
  };
  const Case cases[] = {
    {"mean, truncated", around(0, 0, 0, 10, 21, 0, 0, 0), NEIGHBOURS_4, 2, FILTER_MEAN, 15},
    {"mean below the minimum count", around(0, 0, 0, 10, 21, 0, 0, 0), NEIGHBOURS_4, 3, FILTER_MEAN, 0},
    {"mean of eight", around(1, 2, 3, 4, 5, 6, 7, 9), NEIGHBOURS_8, 8, FILTER_MEAN, 4},
    {"diagonals ignored with four", around(50, 0, 50, 10, 0, 50, 0, 50), NEIGHBOURS_4, 1, FILTER_MEAN, 10},
    {"only value 1 selects eight", around(50, 0, 0, 0, 0, 0, 0, 0), Neighbours_t(2), 1, FILTER_MEAN, 0},
    // Neighbour order: left, right, above, below, then the diagonals.
    {"first of a tie", around(0, 0, 0, 5, 7, 0, 0, 0), NEIGHBOURS_4, 1, FILTER_MOST_FREQUENT, 5},
    {"most frequent", around(0, 7, 0, 5, 7, 0, 0, 0), NEIGHBOURS_4, 1, FILTER_MOST_FREQUENT, 7},
    {"first to reach the count", around(0, 7, 0, 5, 7, 0, 5, 0), NEIGHBOURS_4, 1, FILTER_MOST_FREQUENT, 7},
    {"diagonals count with eight", around(5, 0, 5, 7, 0, 0, 0, 0), NEIGHBOURS_8, 1, FILTER_MOST_FREQUENT, 5},
    {"plane: left 10, right 20, above 30, below 0", around(0, 30, 0, 10, 20, 0, 0, 0), NEIGHBOURS_4, 1,
     FILTER_PLANE, 15},
    {"plane: single neighbour", around(0, 0, 0, 0, 0, 0, 0, 99), NEIGHBOURS_8, 1, FILTER_PLANE, 99},
    {"plane: one row gives its mean", around(10, 20, 31, 0, 0, 0, 0, 0), NEIGHBOURS_8, 1, FILTER_PLANE, 20},
    {"plane: any value but 0 takes eight", around(50, 0, 0, 0, 0, 0, 0, 0), Neighbours_t(2), 1, FILTER_PLANE, 50},
    {"plane: eight give the mean", around(1, 2, 3, 4, 5, 6, 7, 9), NEIGHBOURS_8, 1, FILTER_PLANE, 4},
    // The plane height -253 keeps its low 8 bits.
    {"plane below 0", around(255, 1, 0, 1, 0, 0, 0, 0), NEIGHBOURS_8, 1, FILTER_PLANE, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(centreAfter(c.rows, c.neighbours, c.minimum, c.filter), c.expected) << c.what;
}

TEST(Dilation, NeverChangesForegroundNorFillsWithoutNeighbours)
{
  const Rows<Image16> rows = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 4000}, {0, 0, 0, 3000, 2000}};
  const auto image = imageFromRows<Image16>(rows, 12);
  for (const Filter_t filter : {FILTER_MEAN, FILTER_MOST_FREQUENT, FILTER_PLANE}) {
    const Owned result(dilation(image.get(), NEIGHBOURS_8, 0, filter));
    const Rows<Image16> out = rowsOf<Image16>(result.get());
    EXPECT_EQ(out[0], rows[0]) << "no neighbour, minimum 0: stays 0";
    EXPECT_EQ(out[2][4], 4000);
    EXPECT_EQ(out[3][3], 3000);
    EXPECT_EQ(out[3][4], 2000);
    EXPECT_NE(out[2][3], 0);
  }
}

TEST(Dilation, BinaryImagesWithMinimumOneEqualTheMaximumFilter)
{
  std::mt19937 random(3);
  std::bernoulli_distribution foreground(0.2);
  Rows<Image8> rows(19, std::vector<std::uint8_t>(31));
  for (auto& row : rows)
    for (auto& value : row)
      value = foreground(random) ? 255 : 0;
  const cv::Mat mat = matOf<Image8>(rows);
  const auto image = imageFromRows<Image8>(rows);
  for (const Filter_t filter : {FILTER_MEAN, FILTER_MOST_FREQUENT, FILTER_PLANE})
    for (const Neighbours_t neighbours : {NEIGHBOURS_4, NEIGHBOURS_8}) {
      cv::Mat expected;
      const int shape = neighbours == NEIGHBOURS_8 ? cv::MORPH_RECT : cv::MORPH_CROSS;
      cv::dilate(mat, expected, cv::getStructuringElement(shape, cv::Size(3, 3)));
      const Owned result(dilation(image.get(), neighbours, 1, filter));
      EXPECT_EQ(rowsOf<Image8>(result.get()), rowsOfMat<Image8>(expected)) << filter << " " << neighbours;
    }
}

TEST(Dilation, MeanOfLargeThirtyTwoBitValuesDoesNotOverflow)
{
  const Rows<Image32> rows = {{0, 0xFFFFFFF0u, 0}, {0xFFFFFFFEu, 0, 0xFFFFFFFCu}, {0, 0xFFFFFFFAu, 0}};
  const auto image = imageFromRows<Image32>(rows);
  const Owned result(dilation(image.get(), NEIGHBOURS_4, 4, FILTER_MEAN));
  EXPECT_EQ(rowsOf<Image32>(result.get())[1][1], 0xFFFFFFF9u);
}

TEST(DilationDeath, RejectsUnknownRuleBeforeTheImageType)
{
  const auto color = filledImage<ImageColor>(3, 3, Color(1, 2, 3));
  EXPECT_DEATH(dilation(color.get(), NEIGHBOURS_8, 1, Filter_t(3)),
               "Internal program error: methode nicht implementiert\nin function Kyb::IP::dilation");
  EXPECT_DEATH(dilation(color.get(), NEIGHBOURS_8, 1, FILTER_MEAN), "Image8, Image16 or Image32 needed for img");
  EXPECT_DEATH(dilation(nullptr, NEIGHBOURS_8, 1, FILTER_PLANE), "Image8, Image16 or Image32 needed for img");
}

} // namespace
} // namespace Kyb::IP::Test
