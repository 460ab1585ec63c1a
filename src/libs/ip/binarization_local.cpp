#include "ip_frame.h"

#include <cmath>
#include <limits>

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Smallest and greatest value per cell, in a grid of cellsX x cellsY cells
// stored row by row.
template <class Pixel>
struct CellRange
{
  std::vector<Pixel> lo;
  std::vector<Pixel> hi;
};

class CellGrid
{
public:
  CellGrid(std::uint32_t width, std::uint32_t height, std::uint32_t cellWidth, std::uint32_t cellHeight)
    : width(width), height(height), cellWidth(cellWidth), cellHeight(cellHeight),
      cellsX(cellCount(width, cellWidth)), cellsY(cellCount(height, cellHeight))
  {
  }

  std::uint32_t firstRow(std::uint32_t cy) const { return cy * cellHeight; }
  std::uint32_t endRow(std::uint32_t cy) const { return cellEnd(cy, cellHeight, height); }
  std::uint32_t firstColumn(std::uint32_t cx) const { return cx * cellWidth; }
  std::uint32_t endColumn(std::uint32_t cx) const { return cellEnd(cx, cellWidth, width); }

  const std::uint32_t width, height, cellWidth, cellHeight, cellsX, cellsY;

private:
  // 64-bit, as the window may be far larger than the image.
  static std::uint32_t cellCount(std::uint64_t length, std::uint64_t cell) { return (length + cell - 1) / cell; }
  static std::uint32_t cellEnd(std::uint64_t index, std::uint64_t cell, std::uint64_t length)
  {
    return std::min((index + 1) * cell, length);
  }
};

// One pass over the pixels: per cell row, the column-wise range over the
// cell's rows first, then each cell's share of those columns.
template <class I>
CellRange<PixelOf<I>> cellRanges(const I& src, const CellGrid& grid, PixelOf<I> largest)
{
  using Pixel = PixelOf<I>;
  CellRange<Pixel> cells{std::vector<Pixel>(std::size_t(grid.cellsX) * grid.cellsY),
                         std::vector<Pixel>(std::size_t(grid.cellsX) * grid.cellsY)};
  std::vector<Pixel> columnLo(grid.width), columnHi(grid.width);
  for (std::uint32_t cy = 0; cy < grid.cellsY; ++cy) {
    std::fill(columnLo.begin(), columnLo.end(), largest);
    std::fill(columnHi.begin(), columnHi.end(), Pixel(0));
    for (std::uint32_t y = grid.firstRow(cy); y < grid.endRow(cy); ++y) {
      const Pixel* row = rowOf(src, y);
      for (std::uint32_t x = 0; x < grid.width; ++x) {
        columnLo[x] = std::min(columnLo[x], row[x]);
        columnHi[x] = std::max(columnHi[x], row[x]);
      }
    }
    for (std::uint32_t cx = 0; cx < grid.cellsX; ++cx) {
      const std::uint32_t first = grid.firstColumn(cx), end = grid.endColumn(cx);
      const std::size_t cell = std::size_t(cy) * grid.cellsX + cx;
      cells.lo[cell] = *std::min_element(columnLo.begin() + first, columnLo.begin() + end);
      cells.hi[cell] = *std::max_element(columnHi.begin() + first, columnHi.begin() + end);
    }
  }
  return cells;
}

// Combines every cell with its neighbours up to reach cells away, cut at the
// border of the grid; rows and columns separately, which gives the same
// extreme as the square block.
template <class Pixel, class Pick>
std::vector<Pixel> windowExtremes(const std::vector<Pixel>& cells, const CellGrid& grid, std::uint32_t reach,
                                  Pick pick)
{
  const std::uint32_t nx = grid.cellsX, ny = grid.cellsY;
  std::vector<Pixel> across(cells.size()), window(cells.size());
  for (std::uint32_t cy = 0; cy < ny; ++cy)
    for (std::uint32_t cx = 0; cx < nx; ++cx) {
      const std::size_t rowStart = std::size_t(cy) * nx;
      Pixel value = cells[rowStart + cx];
      for (std::uint32_t c = cx > reach ? cx - reach : 0, end = std::min(cx + reach, nx - 1); c <= end; ++c)
        value = pick(value, cells[rowStart + c]);
      across[rowStart + cx] = value;
    }
  for (std::uint32_t cy = 0; cy < ny; ++cy)
    for (std::uint32_t cx = 0; cx < nx; ++cx) {
      Pixel value = across[std::size_t(cy) * nx + cx];
      for (std::uint32_t c = cy > reach ? cy - reach : 0, end = std::min(cy + reach, ny - 1); c <= end; ++c)
        value = pick(value, across[std::size_t(c) * nx + cx]);
      window[std::size_t(cy) * nx + cx] = value;
    }
  return window;
}

// The smallest integer pixel value at or above the threshold, clamped to
// 0..(largest pixel + 1), so that p >= t becomes an integer comparison.
template <class Wide>
Wide integerThreshold(double threshold, Wide ceiling)
{
  if (std::isnan(threshold) || threshold > static_cast<double>(ceiling))
    return ceiling;
  if (threshold <= 0.0)
    return 0;
  return static_cast<Wide>(std::ceil(threshold));
}

template <class I>
Image8* binarizeLocally(const I& src, std::uint32_t xSize, std::uint32_t ySize, double factor, std::int32_t offset,
                        std::uint32_t blockSize)
{
  using Pixel = PixelOf<I>;
  using Wide = std::conditional_t<sizeof(Pixel) == 1, std::uint16_t,
                                  std::conditional_t<sizeof(Pixel) == 2, std::uint32_t, std::uint64_t>>;
  auto result = std::make_unique<Image8>(src.getWidth(), src.getHeight(), QString());
  if (src.getWidth() == 0 || src.getHeight() == 0)
    return result.release();
  const Pixel largest = static_cast<Pixel>(largestGray(src));
  const CellGrid grid(src.getWidth(), src.getHeight(), xSize / blockSize, ySize / blockSize);
  const CellRange<Pixel> cells = cellRanges(src, grid, largest);
  const std::uint32_t reach = blockSize / 2;
  const std::vector<Pixel> windowLo =
    windowExtremes(cells.lo, grid, reach, [](Pixel a, Pixel b) { return std::min(a, b); });
  const std::vector<Pixel> windowHi =
    windowExtremes(cells.hi, grid, reach, [](Pixel a, Pixel b) { return std::max(a, b); });

  const Wide ceiling = Wide(std::numeric_limits<Pixel>::max()) + 1;
  std::vector<Wide> thresholds(grid.width);
  for (std::uint32_t cy = 0; cy < grid.cellsY; ++cy) {
    for (std::uint32_t cx = 0; cx < grid.cellsX; ++cx) {
      const std::size_t cell = std::size_t(cy) * grid.cellsX + cx;
      const std::int64_t lo = windowLo[cell];
      const double t = static_cast<double>(windowHi[cell] - lo) * factor + static_cast<double>(lo + offset);
      std::fill(thresholds.begin() + grid.firstColumn(cx), thresholds.begin() + grid.endColumn(cx),
                integerThreshold(t, ceiling));
    }
    for (std::uint32_t y = grid.firstRow(cy); y < grid.endRow(cy); ++y) {
      const Pixel* in = rowOf(src, y);
      std::uint8_t* out = rowOf(*result, y);
      for (std::uint32_t x = 0; x < grid.width; ++x)
        out[x] = Wide(in[x]) >= thresholds[x] ? 255 : 0;
    }
  }
  return result.release();
}

} // namespace

Image8* localBinarization(const Image* src, std::uint32_t xSize, std::uint32_t ySize, double factor,
                          std::int32_t offset, std::uint32_t blockSize)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::localBinarization", "binarization_local");
  if (xSize < blockSize || ySize < blockSize)
    reporter.fail("x_size und y_size dürfen block_size nicht unterschreiten");
  if (blockSize == 0)
    reporter.fail("block_size must be greater than 0");
  return onGreyImage(
    src, reporter,
    [&](const auto& image) { return binarizeLocally(image, xSize, ySize, factor, offset, blockSize); },
    "Image8, Image16 or Image32 needed for src");
}

} // namespace Kyb::IP
