#include "image_rows.h"
#include "kyb_ip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <queue>
#include <random>
#include <set>

using namespace Kyb::ImageTest;

namespace Kyb::IP::Test
{
namespace
{

// The edge detector written out step by step, plain and slow: double mask
// sums, integer division, a candidate set and a first-in first-out trace.
template <class T>
std::vector<std::vector<T>> literalCanny(const std::vector<std::vector<T>>& in, std::uint32_t maxGray, int n,
                                         double sigma, std::uint32_t low, std::uint32_t high)
{
  const int H = int(in.size()), W = int(in[0].size()), h = (n - 1) / 2;
  std::vector<std::vector<T>> result(H, std::vector<T>(W, 0));
  if (W < 2 * h + 3 || H < 2 * h + 3)
    return result;
  const double f = 1 / (6.283185307179586 * sigma), c = (sigma + sigma) * sigma;
  std::vector<std::vector<std::int32_t>> K(n, std::vector<std::int32_t>(n));
  std::int32_t S = 0;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b)
    {
      K[a][b] = std::int32_t(std::exp(-double((a - h) * (a - h) + (b - h) * (b - h)) / c) * f * 100);
      S += std::abs(K[a][b]);
    }
  auto smoothed = result, magnitude = result;
  for (int y = h; y < H - h; ++y)
    for (int x = h; x < W - h; ++x)
    {
      std::uint32_t acc = 0;
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
          acc += std::uint32_t(in[y - h + a][x - h + b]) * std::uint32_t(K[a][b]);
      const std::int32_t v = std::int32_t(acc) / S;
      smoothed[y][x] = v < 0 ? T(0) : T(std::min<std::uint32_t>(std::uint32_t(v), maxGray));
    }
  const int gxMask[3][3] = {{-1, 0, 1}, {-2, 0, 2}, {-1, 0, 1}};
  const int gyMask[3][3] = {{1, 2, 1}, {0, 0, 0}, {-1, -2, -1}};
  const double T6[7] = {
      -std::tan(1.1780972450961724), -std::tan(0.7853981633974483), -std::tan(0.39269908169872414), std::tan(0.0),
      std::tan(0.39269908169872414), std::tan(0.7853981633974483),  std::tan(1.1780972450961724)};
  std::vector<std::vector<int>> dir(H, std::vector<int>(W, 0));
  auto inner = [&](int x, int y) { return y >= h + 1 && y < H - h - 1 && x >= h + 1 && x < W - h - 1; };
  for (int y = h + 1; y < H - h - 1; ++y)
    for (int x = h + 1; x < W - h - 1; ++x)
    {
      double A = 0, B = 0;
      for (int r = 0; r < 3; ++r)
        for (int q = 0; q < 3; ++q)
        {
          A += gxMask[r][q] * double(smoothed[y - 1 + r][x - 1 + q]);
          B += gyMask[r][q] * double(smoothed[y - 1 + r][x - 1 + q]);
        }
      const double gx = A * 0.25, gy = B * 0.25;
      double g = std::trunc(std::sqrt(gy * gy + gx * gx));
      g = std::min(g, double(maxGray));
      if (g < low)
        continue;
      magnitude[y][x] = T(g);
      int s = 0;
      if (std::fabs(gx) >= 1e-5)
        for (double bound : T6)
          s += bound <= -gy / gx;
      dir[y][x] = s;
    }
  const int accepted[3][3] = {{0x0F, 0x3C, 0xF0}, {0xC3, 0, 0xC3}, {0xF0, 0x3C, 0x0F}};
  for (int y = h + 1; y < H - h - 1; ++y)
    for (int x = h + 1; x < W - h - 1; ++x)
    {
      const T m = magnitude[y][x];
      if (m < low)
        continue;
      bool suppressed = false;
      for (int dy = -1; dy <= 1 && !suppressed; ++dy)
        for (int dx = -1; dx <= 1 && !suppressed; ++dx)
          if ((dx || dy) && magnitude[y + dy][x + dx] > m && !((accepted[dy + 1][dx + 1] >> dir[y + dy][x + dx]) & 1))
            suppressed = true;
      result[y][x] = suppressed ? T(0) : m;
    }
  const int steps[8][2] = {{1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {1, -1}, {1, -1}, {1, 0}};
  std::set<std::pair<unsigned, unsigned>> candidates;
  for (int y = h + 1; y < H - h - 1; ++y)
    for (int x = h + 1; x < W - h - 1; ++x)
    {
      if (result[y][x] < low || dir[y][x] >= 8)
        continue;
      if (result[y][x] < high)
      {
        candidates.insert({unsigned(x), unsigned(y)});
        continue;
      }
      std::queue<std::pair<int, int>> queue;
      const int* step = steps[dir[y][x]];
      dir[y][x] += 8;
      queue.push({x + step[0], y + step[1]});
      queue.push({x - step[0], y - step[1]});
      while (!queue.empty())
      {
        const auto [px, py] = queue.front();
        queue.pop();
        if (!inner(px, py) || result[py][px] < low || dir[py][px] >= 8)
          continue;
        if (result[py][px] < high)
          candidates.erase({unsigned(px), unsigned(py)});
        const int* next = steps[dir[py][px]];
        queue.push({px + next[0], py + next[1]});
        queue.push({px - next[0], py - next[1]});
        dir[py][px] += 8;
      }
    }
  for (const auto& [x, y] : candidates)
    result[y][x] = 0;
  return result;
}

template <class Img>
Rows<Img> noisyDisc(unsigned width, unsigned height, std::uint32_t maxGray, unsigned seed)
{
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::uint32_t> noise(0, maxGray / 8);
  Rows<Img> rows(height, std::vector<Pixel<Img>>(width));
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
    {
      const double dx = x - width / 2.0, dy = y - height / 3.0;
      const bool inside = dx * dx + dy * dy < width * height / 10.0 || x > width - width / 4;
      rows[y][x] = Pixel<Img>((inside ? maxGray - maxGray / 4 : maxGray / 8) + noise(random));
    }
  return rows;
}

struct Case
{
  unsigned size;
  double sigma;
  std::uint32_t low, high; // as fractions of 256 of the largest grey value
};

template <class Img>
void expectLikeLiteral(unsigned bpp, std::uint32_t maxGray)
{
  const Case cases[] = {{3, 1.0, 10, 40}, {5, 1.4, 5, 20}, {5, 0.8, 0, 30}, {7, 2.0, 12, 12}, {3, 0.6, 30, 5}};
  unsigned seed = 1;
  for (const Case& c : cases)
  {
    const Rows<Img> rows = noisyDisc<Img>(41, 29, maxGray, seed++);
    const auto image = imageFromRows<Img>(rows, bpp);
    const std::uint32_t low = std::uint32_t(std::uint64_t(maxGray) * c.low / 256);
    const std::uint32_t high = std::uint32_t(std::uint64_t(maxGray) * c.high / 256);
    const Owned result(canny(image.get(), c.size, c.sigma, low, high));
    EXPECT_EQ(rowsOf<Img>(result.get()), literalCanny(rows, maxGray, int(c.size), c.sigma, low, high))
        << "size " << c.size << " sigma " << c.sigma;
  }
}

TEST(Canny, AgreesWithTheStepByStepFormForEveryGreyClass)
{
  expectLikeLiteral<Image8>(0, 255);
  expectLikeLiteral<Image16>(12, 4095);
  expectLikeLiteral<Image16>(16, 65535);
  expectLikeLiteral<Image32>(32, 0xFFFFFFFFu);
  expectLikeLiteral<Image32>(20, (1u << 20) - 1);
}

// Step from 0 to 200 at column 6 with the 3x3 kernel of sigma 1 (weights
// 5 9 5 / 9 15 9 / 5 9 5, sum 71): smoothed columns ... 0 53 146 200 ...,
// gradients 53 146 147 54, and only the 147 at the step survives.
TEST(Canny, VerticalStepKeepsTheStrongestColumnWithItsMagnitude)
{
  Rows<Image8> rows(12, std::vector<std::uint8_t>(14, 0));
  for (auto& row : rows)
    std::fill(row.begin() + 6, row.end(), 200);
  const auto image = imageFromRows<Image8>(rows);
  const Owned result(canny(image.get(), 3, 1.0, 100, 147));
  Rows<Image8> expected(12, std::vector<std::uint8_t>(14, 0));
  for (unsigned y = 2; y < 10; ++y)
    expected[y][6] = 147;
  EXPECT_EQ(rowsOf<Image8>(result.get()), expected);

  const Owned noStrong(canny(image.get(), 3, 1.0, 100, 148));
  EXPECT_EQ(rowsOf<Image8>(noStrong.get()), Rows<Image8>(12, std::vector<std::uint8_t>(14, 0)));
}

TEST(Canny, WeakPixelsStayOnlyWhereATraceAlongTheEdgeReachesThem)
{
  // A step whose contrast fades from 200 at the top to 105 at the bottom:
  // magnitudes 139 down to 85 along column 6.
  Rows<Image8> rows(20, std::vector<std::uint8_t>(14, 0));
  for (unsigned y = 0; y < 20; ++y)
    std::fill(rows[y].begin() + 6, rows[y].end(), std::uint8_t(200 - 5 * y));
  const auto image = imageFromRows<Image8>(rows);

  const Owned traced(canny(image.get(), 3, 1.0, 50, 130));
  const Rows<Image8> out = rowsOf<Image8>(traced.get());
  EXPECT_EQ(out[2][6], 139);
  EXPECT_EQ(out[17][6], 85) << "weak end reached from the strong top";
  for (unsigned y = 2; y < 18; ++y)
    EXPECT_NE(out[y][6], 0) << "row " << y;

  // Nothing strong: no trace starts, every weak pixel is cleared.
  const Owned cleared(canny(image.get(), 3, 1.0, 50, 140));
  EXPECT_EQ(rowsOf<Image8>(cleared.get()), Rows<Image8>(20, std::vector<std::uint8_t>(14, 0)));
}

TEST(Canny, UniformAndTooSmallImagesAndNegativeSigmaGiveZeros)
{
  const auto uniform = filledImage<Image16>(20, 20, 3000, 12);
  const Owned flat(canny(uniform.get(), 5, 1.4, 0, 0));
  EXPECT_EQ(rowsOf<Image16>(flat.get()), Rows<Image16>(20, std::vector<std::uint16_t>(20, 0)));

  // Kernel 5 needs at least 7 pixels per side for one inner pixel.
  Rows<Image8> tiny(6, std::vector<std::uint8_t>(30, 0));
  tiny[2][10] = 255;
  const auto small = imageFromRows<Image8>(tiny);
  const Owned none(canny(small.get(), 5, 1.4, 0, 0));
  ASSERT_NE(dynamic_cast<const Image8*>(none.get()), nullptr);
  EXPECT_EQ(rowsOf<Image8>(none.get()), Rows<Image8>(6, std::vector<std::uint8_t>(30, 0)));
  // A kernel far larger than the image is never built.
  const Owned huge(canny(small.get(), 4294967295u, 1.4, 0, 0));
  EXPECT_EQ(rowsOf<Image8>(huge.get()), Rows<Image8>(6, std::vector<std::uint8_t>(30, 0)));

  // Negative weights smooth every pixel to 0.
  Rows<Image8> step(12, std::vector<std::uint8_t>(14, 0));
  for (auto& row : step)
    std::fill(row.begin() + 6, row.end(), 200);
  const auto stepImage = imageFromRows<Image8>(step);
  const Owned negative(canny(stepImage.get(), 3, -1.0, 0, 0));
  EXPECT_EQ(rowsOf<Image8>(negative.get()), Rows<Image8>(12, std::vector<std::uint8_t>(14, 0)));
}

TEST(Canny, MagnitudeIsLimitedToTheLargestGreyValue)
{
  // A sharp diagonal edge of contrast 255 (sigma 0.1 leaves it unsmoothed)
  // has magnitude 270: kept in 16 bits, limited to 255 in 8 bits.
  Rows<Image16> wideRows(16, std::vector<std::uint16_t>(16, 0));
  Rows<Image8> narrowRows(16, std::vector<std::uint8_t>(16, 0));
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 16; ++x)
      if (x + y >= 16)
        wideRows[y][x] = narrowRows[y][x] = 255;
  const auto wide = imageFromRows<Image16>(wideRows, 16);
  const auto narrow = imageFromRows<Image8>(narrowRows);
  const Owned wideResult(canny(wide.get(), 3, 0.1, 1, 1));
  const Owned narrowResult(canny(narrow.get(), 3, 0.1, 1, 1));
  const Rows<Image16> wideOut = rowsOf<Image16>(wideResult.get());
  const Rows<Image8> narrowOut = rowsOf<Image8>(narrowResult.get());
  EXPECT_EQ(wideOut[8][8], 270);
  EXPECT_EQ(narrowOut[8][8], 255);
}

TEST(Canny, ResultCarriesTheInputsAttributes)
{
  const auto image = filledImage<Image16>(9, 9, 7, 12);
  image->setComment("plate 4");
  const Owned result(canny(image.get(), 3, 1.0, 1, 2));
  const auto* out = dynamic_cast<const Image16*>(result.get());
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getBpp(), 12u);
  EXPECT_EQ(out->getComment(), "plate 4");
}

TEST(CannyDeath, RejectsKernelSizeBeforeTheImageType)
{
  const auto color = filledImage<ImageColor>(9, 9, Color(1, 2, 3));
  const auto grey = filledImage<Image8>(9, 9, 0);
  for (unsigned size : {1u, 2u, 4u})
  {
    EXPECT_DEATH(canny(nullptr, size, 1.0, 1, 2), "Internal program error: gauss_size muss ungerade und >= 3 sein");
    EXPECT_DEATH(canny(color.get(), size, 1.0, 1, 2), "gauss_size muss ungerade und >= 3 sein");
    EXPECT_DEATH(canny(grey.get(), size, 1.0, 1, 2), "gauss_size muss ungerade und >= 3 sein");
  }
  EXPECT_DEATH(canny(color.get(), 3, 1.0, 1, 2), "Internal program error: Image8, Image16 or Image32 needed for img");
  EXPECT_DEATH(canny(nullptr, 3, 1.0, 1, 2), "Image8, Image16 or Image32 needed for img\nin function Kyb::IP::canny");
}

TEST(CannyDeath, RejectsSigmaWithoutUsableWeights)
{
  const auto grey = filledImage<Image8>(9, 9, 0);
  for (double sigma : {0.0, 20.0, -20.0, 1e-12, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_DEATH(canny(grey.get(), 3, sigma, 1, 2), "sigma gives no usable Gaussian weights") << sigma;
}

} // namespace
} // namespace Kyb::IP::Test
