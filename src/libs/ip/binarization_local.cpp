#include "ip_frame.h"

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
      : width(width),
        height(height),
        cellWidth(cellWidth),
        cellHeight(cellHeight),
        cellsX(cellCount(width, cellWidth)),
        cellsY(cellCount(height, cellHeight))
  {}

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

// Calls f(cell column, pixel column) for every pixel column: the k-th column
// of all full cells for each k, then the columns of a narrower last cell.
// CELL_WIDTH 0 stands for the grid's own cell width.
template <std::uint32_t CELL_WIDTH, class F>
void forCellColumnsOf(const CellGrid& grid, F&& f)
{
  const std::uint32_t cellWidth = CELL_WIDTH ? CELL_WIDTH : grid.cellWidth;
  const std::uint32_t fullCells = grid.width / cellWidth;
  for (std::uint32_t k = 0; k < cellWidth; ++k)
    for (std::uint32_t cx = 0; cx < fullCells; ++cx)
      f(cx, cx * cellWidth + k);
  for (std::uint32_t x = fullCells * cellWidth; x < grid.width; ++x)
    f(fullCells, x);
}

// Narrow cells (the marker finder's are 2 pixels wide) get loops with a
// fixed stride, which the compiler can vectorise.
template <class F>
void forCellColumns(const CellGrid& grid, F&& f)
{
  switch (grid.cellWidth)
  {
  case 1:
    return forCellColumnsOf<1>(grid, f);
  case 2:
    return forCellColumnsOf<2>(grid, f);
  case 3:
    return forCellColumnsOf<3>(grid, f);
  default:
    return forCellColumnsOf<0>(grid, f);
  }
}

// lo[x] and hi[x] take in row[x]; restricted parameters, so that the loop is
// vectorised without tests for overlap.
template <class Pixel>
void widenRanges(Pixel* __restrict lo, Pixel* __restrict hi, const Pixel* __restrict row, std::uint32_t width)
{
  for (std::uint32_t x = 0; x < width; ++x)
  {
    lo[x] = std::min(lo[x], row[x]);
    hi[x] = std::max(hi[x], row[x]);
  }
}

// One pass over the pixels: per cell row, the column-wise range over the
// cell's rows first, then each cell's share of those columns.
template <class I>
CellRange<PixelOf<I>> cellRanges(const I& src, const CellGrid& grid, PixelOf<I> largest)
{
  using Pixel = PixelOf<I>;
  CellRange<Pixel> cells{std::vector<Pixel>(std::size_t(grid.cellsX) * grid.cellsY),
                         std::vector<Pixel>(std::size_t(grid.cellsX) * grid.cellsY)};
  std::vector<Pixel> columnLo(grid.width), columnHi(grid.width);
  for (std::uint32_t cy = 0; cy < grid.cellsY; ++cy)
  {
    std::fill(columnLo.begin(), columnLo.end(), largest);
    std::fill(columnHi.begin(), columnHi.end(), Pixel(0));
    for (std::uint32_t y = grid.firstRow(cy); y < grid.endRow(cy); ++y)
      widenRanges(columnLo.data(), columnHi.data(), rowOf(src, y), grid.width);
    // Column k of every cell in turn: no test per pixel, no chain through memory.
    Pixel* lo = cells.lo.data() + std::size_t(cy) * grid.cellsX;
    Pixel* hi = cells.hi.data() + std::size_t(cy) * grid.cellsX;
    std::fill_n(lo, grid.cellsX, largest);
    std::fill_n(hi, grid.cellsX, Pixel(0));
    forCellColumns(grid, [&](std::uint32_t cx, std::uint32_t x) {
      lo[cx] = std::min(lo[cx], columnLo[x]);
      hi[cx] = std::max(hi[cx], columnHi[x]);
    });
  }
  return cells;
}

// Combines every cell with its neighbours up to reach cells away, cut at the
// border of the grid: rows and columns separately, which gives the extreme
// of the square block. Outside the grid stands neutral, which no cell value
// beats, so the cut windows need no tests.
template <class Pixel, class Pick>
std::vector<Pixel> windowExtremes(const std::vector<Pixel>& cells, const CellGrid& grid, std::uint32_t reach,
                                  Pixel neutral, Pick pick)
{
  const std::size_t nx = grid.cellsX, ny = grid.cellsY;
  std::vector<Pixel> window(cells.size());
  std::vector<Pixel> padded(nx + 2 * std::size_t(reach), neutral);
  for (std::size_t cy = 0; cy < ny; ++cy)
  {
    // Down the columns, into the middle of the padded row.
    Pixel* across = padded.data() + reach;
    std::copy_n(cells.data() + cy * nx, nx, across);
    for (std::size_t r = cy > reach ? cy - reach : 0, end = std::min<std::size_t>(cy + reach, ny - 1); r <= end; ++r)
    {
      const Pixel* other = cells.data() + r * nx;
      for (std::size_t cx = 0; cx < nx; ++cx)
        across[cx] = pick(across[cx], other[cx]);
    }
    // Along the row.
    Pixel* out = window.data() + cy * nx;
    std::copy_n(padded.data(), nx, out);
    for (std::size_t k = 1; k <= 2 * std::size_t(reach); ++k)
    {
      const Pixel* shifted = padded.data() + k;
      for (std::size_t cx = 0; cx < nx; ++cx)
        out[cx] = pick(out[cx], shifted[cx]);
    }
  }
  return window;
}

// The smallest integer at or above t, clamped to 0..ceiling, so that p >= t
// becomes an integer comparison.
template <class Wide>
Wide integerThreshold(double t, Wide ceiling)
{
  if (!(t <= static_cast<double>(ceiling)))
    return ceiling; // also for a threshold that is not a number, which no pixel reaches
  if (t <= 0.0)
    return 0;
  const auto truncated = static_cast<std::uint64_t>(t);
  return static_cast<Wide>(truncated + (static_cast<double>(truncated) < t ? 1 : 0));
}

// The integer threshold of each (window minimum, window maximum) pair; 8-bit
// pairs are few enough to be computed once each.
template <class Pixel, class Wide>
class Thresholds
{
public:
  Thresholds(double factor, std::int32_t offset) : factor(factor), offset(offset)
  {
    if constexpr (sizeof(Pixel) == 1)
    {
      table.resize(256 * 256);
      for (std::uint32_t lo = 0; lo < 256; ++lo)
        for (std::uint32_t hi = 0; hi < 256; ++hi)
          table[lo * 256 + hi] = compute(static_cast<Pixel>(lo), static_cast<Pixel>(hi));
    }
  }

  Wide operator()(Pixel lo, Pixel hi)
  {
    // Overlapping windows of neighbouring cells often share their extremes.
    if (lo != lastLo || hi != lastHi)
    {
      lastLo = lo;
      lastHi = hi;
      if constexpr (sizeof(Pixel) == 1)
        last = table[lo * 256u + hi];
      else
        last = compute(lo, hi);
    }
    return last;
  }

  static constexpr Wide CEILING = Wide(std::numeric_limits<Pixel>::max()) + 1;

private:
  Wide compute(Pixel lo, Pixel hi) const
  {
    const std::int64_t low = lo;
    return integerThreshold(static_cast<double>(hi - low) * factor + static_cast<double>(low + offset), CEILING);
  }

  const double factor;
  const std::int64_t offset;
  std::vector<Wide> table;
  Pixel lastLo = 1, lastHi = 0; // no window has these extremes
  Wide last = 0;
};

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
  // Beyond the grid a window sees no more cells.
  const std::uint32_t reach = std::min(blockSize / 2, std::max(grid.cellsX, grid.cellsY));
  // A cell's minimum never exceeds largest and its maximum is never below 0.
  const std::vector<Pixel> windowLo =
      windowExtremes(cells.lo, grid, reach, largest, [](Pixel a, Pixel b) { return std::min(a, b); });
  const std::vector<Pixel> windowHi =
      windowExtremes(cells.hi, grid, reach, Pixel(0), [](Pixel a, Pixel b) { return std::max(a, b); });

  Thresholds<Pixel, Wide> thresholdOf(factor, offset);
  std::vector<Wide> cellThresholds(grid.cellsX), thresholds(grid.width);
  for (std::uint32_t cy = 0; cy < grid.cellsY; ++cy)
  {
    const std::size_t first = std::size_t(cy) * grid.cellsX;
    for (std::uint32_t cx = 0; cx < grid.cellsX; ++cx)
      cellThresholds[cx] = thresholdOf(windowLo[first + cx], windowHi[first + cx]);
    forCellColumns(grid, [&](std::uint32_t cx, std::uint32_t x) { thresholds[x] = cellThresholds[cx]; });
    for (std::uint32_t y = grid.firstRow(cy); y < grid.endRow(cy); ++y)
    {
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
      src, reporter, [&](const auto& image) { return binarizeLocally(image, xSize, ySize, factor, offset, blockSize); },
      "Image8, Image16 or Image32 needed for src");
}

} // namespace Kyb::IP
