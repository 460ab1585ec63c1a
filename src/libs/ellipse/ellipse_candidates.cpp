#include "ellipse_candidates.h"

#include <cmath>
#include <cstring>

namespace Kyb::EllipseFinderNS
{
void blankSquare(BinaryMatrix* image, double x, double y, double r)
{
  const int width = int(image->getWidth());
  const int height = int(image->getHeight());
  for (int j = int(y - r - 1.0); j < y + r + 1.0; ++j)
  {
    if (j < 0 || j >= height)
      continue;
    std::uint8_t* row = (*image)[std::uint32_t(j)];
    for (int i = int(x - r - 1.0); i < x + r + 1.0; ++i)
      if (i >= 0 && i < width)
        row[i] = 0;
  }
}

BaVec2d<double> seedCentroid(const BinaryMatrix& image, int x, int y, int size)
{
  const int width = int(image.getWidth());
  const int height = int(image.getHeight());
  double sumX = 0.0, sumY = 0.0;
  unsigned int count = 0;
  for (int j = std::max(y, 0); j < y + size && j < height; ++j)
    for (int i = std::max(x, 0); i < x + size && i < width; ++i)
      if (image[std::uint32_t(j)][i])
      {
        sumX += i;
        sumY += j;
        ++count;
      }
  if (count == 0)
    return {0.0, 0.0};
  return {sumX / count, sumY / count};
}

namespace
{
// The fill window around a seed; an unlimited window fills the whole blob.
struct FillWindow
{
  bool limited;
  int x0;
  int y0;
  bool mayGoLeft(int x) const { return !limited || x + 8 > x0; }
  bool mayContinueRun(int x) const { return !limited || x < x0 + 8; }
  bool mayGoUp(int y) const { return !limited || y + 8 > y0; }
  bool mayGoDown(int y) const { return !limited || y < y0 + 8; }
};

// Scanline flood fill over set pixels, 4-connected, first in first out.
unsigned int fill(BinaryMatrix* image, int x0, int y0, const FillWindow& window)
{
  const int width = int(image->getWidth());
  const int height = int(image->getHeight());
  const auto isSet = [image](int x, int y) { return (*image)[std::uint32_t(y)][x] != 0; };
  // First in, first out; one buffer per thread serves every blob.
  thread_local std::vector<std::pair<int, int>> queue;
  queue.assign(1, {x0, y0});
  unsigned int count = 0;
  for (std::size_t head = 0; head < queue.size(); ++head)
  {
    auto [x, y] = queue[head];
    if (!isSet(x, y))
      continue;
    while (x > 0 && window.mayGoLeft(x) && isSet(x - 1, y))
      --x;
    if (y > 0 && window.mayGoUp(y) && isSet(x, y - 1))
      queue.emplace_back(x, y - 1);
    if (y < height - 1 && window.mayGoDown(y) && isSet(x, y + 1))
      queue.emplace_back(x, y + 1);
    while (x < width && window.mayContinueRun(x) && isSet(x, y))
    {
      if (x > 0 && window.mayGoLeft(x))
      {
        if (y > 0 && window.mayGoUp(y) && !isSet(x - 1, y - 1) && isSet(x, y - 1))
          queue.emplace_back(x, y - 1);
        if (y < height - 1 && window.mayGoDown(y) && !isSet(x - 1, y + 1) && isSet(x, y + 1))
          queue.emplace_back(x, y + 1);
      }
      ++count;
      (*image)[std::uint32_t(y)][x] = 0;
      ++x;
    }
  }
  return count;
}
} // namespace

unsigned int fillBlob(BinaryMatrix* image, int x, int y)
{
  return fill(image, x, y, {false, x, y});
}

unsigned int fillBlobWindow(BinaryMatrix* image, int x, int y)
{
  return fill(image, x, y, {true, x, y});
}

namespace
{
// The first set pixel of the row from x on, or width; clear runs go eight pixels at a time.
int nextSetPixel(const std::uint8_t* row, int x, int width)
{
  for (std::uint64_t eight = 0; x + 8 <= width; x += 8)
  {
    std::memcpy(&eight, row + x, 8);
    if (eight)
      break;
  }
  while (x < width && !row[x])
    ++x;
  return x;
}
} // namespace

void scanBlobs(BinaryMatrix* image, unsigned int minPixels, bool windowed, Candidates* candidates)
{
  const int width = int(image->getWidth());
  const int height = int(image->getHeight());
  for (int y = 0; y < height; ++y)
  {
    const std::uint8_t* row = (*image)[std::uint32_t(y)];
    for (int x = nextSetPixel(row, 0, width); x < width; x = nextSetPixel(row, x + 1, width))
    {
      const BaVec2d<double> seed = seedCentroid(*image, x, y, 5);
      const unsigned int n = windowed ? fillBlobWindow(image, x, y) : fillBlob(image, x, y);
      if (n < minPixels)
        continue;
      candidates->points.emplace_back(seed.x, seed.y, UNMEASURED_SEED);
      candidates->pixelCounts.push_back(n);
    }
  }
}

} // namespace Kyb::EllipseFinderNS
