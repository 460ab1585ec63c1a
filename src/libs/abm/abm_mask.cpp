#include "abm_mask.h"

#include "ABMSubgray.h"
#include "abm_facets.h"

#include "image8.h"
#include "kyb_error.h"
#include "kyb_ip.h"

#include <cmath>
#include <limits>
#include <memory>

namespace Kyb::ABM
{

namespace
{
constexpr double NO_QUALITY = std::numeric_limits<double>::max();

// The image as 8 bits: the image itself or a converted copy held in `owned`.
const Image8* workingImage(const Image* image, std::unique_ptr<Image8>& owned)
{
  if (image->getType() == Image::TYPE_IMAGE8)
    return static_cast<const Image8*>(image);
  owned.reset(IP::convertTo8Bit(image));
  return owned.get();
}

// (|gx| + |gy|) / 2 of 3 x 3 column and row differences, capped at 255;
// border pixels 0. Also returns the mean grey of the interior.
std::unique_ptr<Image8> gradientImage(const Image8& s, double* meanGrey)
{
  const int w = int(s.getWidth()), h = int(s.getHeight());
  auto g = std::make_unique<Image8>(w, h);
  std::fill(g->getMatrix()->begin(), g->getMatrix()->end(), 0);
  const StorageMatrix<unsigned char>& m = *s.getMatrix();
  double sum = 0.0;
  for (int y = 1; y + 1 < h; ++y)
    for (int x = 1; x + 1 < w; ++x)
    {
      const int gx =
          (m[y - 1][x - 1] + m[y][x - 1] + m[y + 1][x - 1]) - (m[y - 1][x + 1] + m[y][x + 1] + m[y + 1][x + 1]);
      const int gy =
          (m[y - 1][x - 1] + m[y - 1][x] + m[y - 1][x + 1]) - (m[y + 1][x - 1] + m[y + 1][x] + m[y + 1][x + 1]);
      g->setPixel(x, y, (unsigned char)std::min((std::abs(gx) + std::abs(gy)) / 2, 255));
      sum += m[y][x];
    }
  *meanGrey = w > 2 && h > 2 ? sum / (double(w - 2) * (h - 2)) : 0.0;
  return g;
}

bool cornersInside(const Facet& f, const Interpolator& interpolator)
{
  for (unsigned int i = 0; i < 4; ++i)
    if (!interpolator.isInside(f[i]))
      return false;
  return true;
}

// Offset of the centroid of weights sum (sx, sy) / s from the grid centre.
double centroidOffset(double sx, double sy, double s, int hx, int hy)
{
  return std::hypot(sx / s - hx, sy / s - hy);
}

using Greys = std::vector<std::vector<double>>;
using Positions = std::vector<Facet::RelPosition>;

// Facets that are not masked and whose corners lie inside the image.
std::vector<bool> usableFacets(const Facets& grid, const Interpolator& sampler, int gridWidth, int gridHeight)
{
  std::vector<bool> usable(std::size_t(std::max(gridWidth, 0)) * std::max(gridHeight, 0), false);
  for (int y = 0; y < gridHeight; ++y)
    for (int x = 0; x < gridWidth; ++x)
    {
      const Facet& f = grid[FacetID{std::uint32_t(x), std::uint32_t(y)}];
      usable[std::size_t(y) * gridWidth + x] = !f.isMasked() && cornersInside(f, sampler);
    }
  return usable;
}

// Pass 1: histogram of the gradient at all sample points of the usable
// facets, whose gradient greys it stores; count receives the points counted.
std::vector<long long> gradientHistogram(const Facets& grid, const std::vector<bool>& usable,
                                         const Positions& positions, const Interpolator& sampler, Greys& greys,
                                         long long* count)
{
  std::vector<long long> histogram(256, 0);
  long long n = 0;
  for (std::size_t k = 0; k < usable.size(); ++k)
  {
    if (!usable[k])
      continue;
    grid.begin()[k].getGrayvalues(greys[k], positions, &sampler);
    for (double v : greys[k])
    {
      const long long bin = (long long)v;
      if (bin >= 0 && bin <= 255)
        ++histogram[bin], ++n;
    }
  }
  *count = n;
  return histogram;
}

// Pass 2: how far the contrast of each facet is pulled from its centre,
// NO_QUALITY where it was not evaluated; mean receives the mean of the
// evaluated facets.
std::vector<double> centreOffsets(const Facets& grid, const std::vector<bool>& usable, const Positions& positions,
                                  const Interpolator& sampler, Greys& greys, int pointsX, int pointsY, double* mean)
{
  std::vector<double> quality(usable.size(), NO_QUALITY);
  const int hx = (pointsX - 1) / 2, hy = (pointsY - 1) / 2;
  double qualitySum = 0.0;
  int evaluated = 0;
  std::vector<BaVec2d<double>> gradient;
  for (std::size_t k = 0; k < usable.size(); ++k)
  {
    if (!usable[k])
      continue;
    grid.begin()[k].getGrayvalues(greys[k], gradient, positions, &sampler);
    double s1 = 0, s1x = 0, s1y = 0, s2 = 0, s2x = 0, s2y = 0;
    for (std::size_t p = 0; p < positions.size(); ++p)
    {
      const int i = int(p % pointsX), j = int(p / pointsX);
      const double m = std::hypot(gradient[p].x, gradient[p].y);
      s1 += m, s1x += i * m, s1y += j * m;
      if (greys[k][p] > 0.001)
      {
        const double w = m / greys[k][p];
        s2 += w, s2x += i * w, s2y += j * w;
      }
    }
    // Without weighted gradient the second centroid does not exist: such a
    // facet counts as not centred and stays out of the mean.
    if (s2 == 0.0)
      continue;
    const double e1 = s1 >= 0.001 ? centroidOffset(s1x, s1y, s1, hx, hy) : std::hypot(hx, hy);
    quality[k] = centroidOffset(s2x, s2y, s2, hx, hy) + e1 / 20;
    qualitySum += quality[k];
    ++evaluated;
  }
  *mean = qualitySum / evaluated;
  return quality;
}

// The grey below which the lowest `percent` percent of the n counted points lie.
int lowContrastLevel(const std::vector<long long>& histogram, long long n, int percent)
{
  int level = 0;
  const double share = double(n) * percent / 100;
  if (share > 0)
  {
    long long sum = 0;
    while (level < 256 && sum < share)
      sum += histogram[level++];
  }
  return level;
}

// The grey above which the top percent of the n counted points lie.
int highContrastLevel(const std::vector<long long>& histogram, long long n)
{
  const long long share = n / 100;
  if (share == 0)
    return 255;
  long long sum = 0;
  int added = 0;
  while (added < 256 && sum < share)
    sum += histogram[255 - added++];
  return 255 - added;
}

// Radius of the local mean grey: twice the sample points along both facet
// sides, less than the grid in either direction.
int averageRadius(int pointsX, int pointsY, int gridWidth, int gridHeight)
{
  int r = 2 * (pointsX + pointsY);
  if (r >= gridWidth)
    r = gridWidth - 1;
  if (r >= gridHeight)
    r = gridHeight - 1;
  return std::max(r, 0);
}
} // namespace

ABMMaskInfo::ABMMaskInfo(int gridWidth, int gridHeight, int pointsX, int pointsY)
    : gridWidth(gridWidth),
      gridHeight(gridHeight),
      pointsX(pointsX),
      pointsY(pointsY)
{}

void ABMMaskInfo::setMaskLimit(const Parameter& param)
{
  param.getMaskLimits(maskLimit1, maskLimit2);
}

std::size_t ABMMaskInfo::index(int x, int y, std::size_t tableSize) const
{
  const long long i = (long long)gridWidth * y + x;
  if (x < 0 || y < 0 || x >= gridWidth || i >= (long long)tableSize)
    KYB_PROG_ERROR("Facet mask index out of range");
  return std::size_t(i);
}

ABMMaskInfo::Item& ABMMaskInfo::getItem(int x, int y)
{
  return items[index(x, y, items.size())];
}

const ABMMaskInfo::Item& ABMMaskInfo::getItem(int x, int y) const
{
  return items[index(x, y, items.size())];
}

const ABMMaskInfo::Item& ABMMaskInfo::getItem(FacetID id) const
{
  return getItem(int(id.x), int(id.y));
}

std::vector<double>& ABMMaskInfo::getGrey(int x, int y)
{
  return greys[index(x, y, greys.size())];
}

bool ABMMaskInfo::calcMask(const Facets& grid, const Image* image)
{
  if (maskLimit1 < 0 || maskLimit1 > 99 || maskLimit2 < 0 || maskLimit2 > 99)
  {
    valid = false;
    return true;
  }
  const std::size_t facetCount = std::size_t(std::max(gridWidth, 0)) * std::max(gridHeight, 0);
  const std::size_t pointCount = std::size_t(std::max(pointsX, 0)) * std::max(pointsY, 0);
  items.resize(facetCount);
  for (Item& item : items)
    item.resize(pointCount, false);
  greys.resize(facetCount);
  for (auto& grey : greys)
    grey.resize(pointCount, 0.0);

  std::unique_ptr<Image8> converted;
  const Image8* s = workingImage(image, converted);
  double meanGrey = 0.0;
  const std::unique_ptr<Image8> g = gradientImage(*s, &meanGrey);
  const SubpixelBilinear sampler(g.get());
  Positions positions;
  Facet::getPointPositions(positions, pointsX, pointsY);
  const std::vector<bool> usable = usableFacets(grid, sampler, gridWidth, gridHeight);

  long long n = 0;
  const std::vector<long long> histogram = gradientHistogram(grid, usable, positions, sampler, greys, &n);
  double meanQuality = 0.0;
  const std::vector<double> quality =
      centreOffsets(grid, usable, positions, sampler, greys, pointsX, pointsY, &meanQuality);
  const double threshold = 0.5 * meanQuality + (pointsX + pointsY) * (maskLimit2 / 100.0) * 0.125;
  for (std::size_t k = 0; k < facetCount; ++k)
    items[k].assign(pointCount, quality[k] < threshold);

  // Pass 3: in facets that are not centred, the points within the band of
  // contrast levels, scaled by the local mean grey.
  const int lowLevel = lowContrastLevel(histogram, n, maskLimit1);
  const int highLevel = highContrastLevel(histogram, n);
  const std::unique_ptr<Image> average(
      IP::averageFilter(s, std::uint32_t(averageRadius(pointsX, pointsY, gridWidth, gridHeight))));
  const Image8* a = static_cast<const Image8*>(average.get());
  for (std::size_t k = 0; k < facetCount; ++k)
  {
    if (!usable[k] || quality[k] < threshold)
      continue;
    Item& item = items[k];
    if (meanGrey <= 0.0)
    {
      item.assign(pointCount, false);
      continue;
    }
    const BaVec2d<double> c = grid.begin()[k].getCenter();
    const double p = a->getPixel(std::uint32_t(c.x), std::uint32_t(c.y));
    const unsigned int lowT = (unsigned int)(p * lowLevel / meanGrey);
    const unsigned int highT = (unsigned int)(p * highLevel / meanGrey);
    for (std::size_t i = 0; i < pointCount; ++i)
    {
      const long long v = (long long)greys[k][i];
      item[i] = v >= (long long)lowT && v <= (long long)highT;
    }
  }

  greys.clear();
  valid = true;
  return true;
}

bool ABMMaskInfo::calcBadPixel(const Facets& grid, const Image* image, Image8** result, bool wholeImage, int threshold)
{
  std::unique_ptr<Image8> converted;
  const Image8* s = workingImage(image, converted);
  const long long w = s->getWidth(), h = s->getHeight();
  auto bad = std::make_unique<Image8>(std::uint32_t(w), std::uint32_t(h));
  std::fill(bad->getMatrix()->begin(), bad->getMatrix()->end(), 0);

  long long x0 = 0, x1 = w - 2, y0 = 0, y1 = h - 2;
  if (!wholeImage)
  {
    long long minX = std::numeric_limits<long long>::max(), maxX = std::numeric_limits<long long>::min();
    long long minY = minX, maxY = maxX;
    for (const Facet& f : grid)
    {
      if (f.isMasked())
        continue;
      for (unsigned int i = 0; i < 4; ++i)
      {
        minX = std::min(minX, (long long)f[i].x);
        maxX = std::max(maxX, (long long)(f[i].x + 1.0));
        minY = std::min(minY, (long long)f[i].y);
        maxY = std::max(maxY, (long long)(f[i].y + 1.0));
      }
    }
    if (minX > maxX)
      x1 = -1; // no unmasked facet: an empty region
    else
    {
      x0 = std::max(minX - (maxX - minX), 0LL);
      x1 = std::min(maxX + (maxX - minX), w - 2);
      y0 = std::max(minY - (maxY - minY), 0LL);
      y1 = std::min(maxY + (maxY - minY), h - 2);
    }
  }
  const StorageMatrix<unsigned char>& m = *s->getMatrix();
  for (long long y = y0; y <= y1; ++y)
    for (long long x = x0; x <= x1; ++x)
    {
      const int d = std::min(std::abs(m[y][x] - m[y + 1][x]) + std::abs(m[y][x] - m[y][x + 1]), 255);
      bad->setPixel(std::uint32_t(x), std::uint32_t(y), d > threshold ? 255 : 0);
    }
  if (result)
    *result = bad.release();
  return true;
}

} // namespace Kyb::ABM
