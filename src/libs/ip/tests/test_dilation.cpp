#include "kyb_ip.h"
#include "opencv_mats.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <array>
#include <map>
#include <random>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

// One background pixel in the middle of a 3x3 image with the given neighbours.
Rows<Image8> around(std::uint8_t upLeft, std::uint8_t up, std::uint8_t upRight, std::uint8_t left, std::uint8_t right,
                    std::uint8_t downLeft, std::uint8_t down, std::uint8_t downRight)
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
      {"plane: left 10, right 20, above 30, below 0", around(0, 30, 0, 10, 20, 0, 0, 0), NEIGHBOURS_4, 1, FILTER_PLANE,
       15},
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
  for (const Filter_t filter : {FILTER_MEAN, FILTER_MOST_FREQUENT, FILTER_PLANE})
  {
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
  for (const auto& [width, height] : {std::pair{31u, 19u}, {1u, 9u}, {9u, 1u}, {2u, 2u}, {3u, 3u}, {40u, 2u}})
  {
    Rows<Image8> rows(height, std::vector<std::uint8_t>(width));
    for (auto& row : rows)
      for (auto& value : row)
        value = foreground(random) ? 255 : 0;
    const cv::Mat mat = matOf<Image8>(rows);
    const auto image = imageFromRows<Image8>(rows);
    for (const Filter_t filter : {FILTER_MEAN, FILTER_MOST_FREQUENT, FILTER_PLANE})
      for (const Neighbours_t neighbours : {NEIGHBOURS_4, NEIGHBOURS_8})
      {
        cv::Mat expected;
        const int shape = neighbours == NEIGHBOURS_8 ? cv::MORPH_RECT : cv::MORPH_CROSS;
        cv::dilate(mat, expected, cv::getStructuringElement(shape, cv::Size(3, 3)));
        const Owned result(dilation(image.get(), neighbours, 1, filter));
        EXPECT_EQ(rowsOf<Image8>(result.get()), rowsOfMat<Image8>(expected))
            << filter << " " << neighbours << " " << width << "x" << height;
      }
  }
}

// Every background pixel gathered with explicit bounds checks and its fill
// value worked out from the neighbours in order.
Rows<Image16> literalDilation(const Rows<Image16>& in, bool eight, unsigned minimum, Filter_t filter)
{
  const int order[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const int h = int(in.size()), w = int(in[0].size());
  Rows<Image16> out = in;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      if (in[y][x] != 0)
        continue;
      std::vector<std::array<int, 3>> found; // u, v, z
      for (int i = 0; i < (eight ? 8 : 4); ++i)
      {
        const int nx = x + order[i][0], ny = y + order[i][1];
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && in[ny][nx] != 0)
          found.push_back({order[i][0], order[i][1], in[ny][nx]});
      }
      if (found.empty() || found.size() < minimum)
        continue;
      if (filter == FILTER_MEAN)
      {
        unsigned sum = 0;
        for (const auto& f : found)
          sum += f[2];
        out[y][x] = std::uint16_t(sum / found.size());
      }
      else if (filter == FILTER_MOST_FREQUENT)
      {
        std::map<int, int> counts;
        int winner = found[0][2];
        for (const auto& f : found)
          if (++counts[f[2]] > counts[winner])
            winner = f[2];
        out[y][x] = std::uint16_t(winner);
      }
      else
      {
        double n = double(found.size()), su = 0, sv = 0, suu = 0, svv = 0, suv = 0, sz = 0, suz = 0, svz = 0;
        for (const auto& f : found)
        {
          su += f[0], sv += f[1], suu += f[0] * f[0], svv += f[1] * f[1], suv += f[0] * f[1];
          sz += f[2], suz += f[0] * f[2], svz += f[1] * f[2];
        }
        const double d = n * suu * svv - n * suv * suv - su * su * svv + 2 * su * sv * suv - sv * sv * suu;
        const double na =
            sz * suu * svv - sz * suv * suv - su * suz * svv + su * suv * svz + sv * suz * suv - sv * suu * svz;
        const double a = d != 0 ? na / d : na == 0 ? sz / n : 0;
        out[y][x] = std::uint16_t(std::int64_t(a));
      }
    }
  return out;
}

TEST(Dilation, SparseGreyImagesFillAsGatheredPixelByPixel)
{
  std::mt19937 random(12);
  std::bernoulli_distribution foreground(0.35);
  std::uniform_int_distribution<unsigned> value(1, 3);
  Rows<Image16> rows(23, std::vector<std::uint16_t>(37));
  for (auto& row : rows)
    for (auto& pixel : row)
      pixel = std::uint16_t(foreground(random) ? 1000 * value(random) : 0);
  const auto image = imageFromRows<Image16>(rows, 12);
  for (const Filter_t filter : {FILTER_MEAN, FILTER_MOST_FREQUENT, FILTER_PLANE})
    for (const Neighbours_t neighbours : {NEIGHBOURS_4, NEIGHBOURS_8})
      for (const unsigned minimum : {0u, 2u, 3u})
      {
        const Owned result(dilation(image.get(), neighbours, minimum, filter));
        EXPECT_EQ(rowsOf<Image16>(result.get()), literalDilation(rows, neighbours == NEIGHBOURS_8, minimum, filter))
            << filter << " " << neighbours << " " << minimum;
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
