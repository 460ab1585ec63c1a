#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

namespace
{
// Sums over the offsets of a clipped window along one axis: count, sum of
// offsets and sum of squared offsets, all exact.
struct AxisMoments
{
  double n, s, ss;
};

AxisMoments axisMoments(std::uint32_t position, std::uint32_t reach, std::uint32_t length)
{
  const Span span = clippedSpan(position, reach, length);
  double s = 0, ss = 0;
  for (std::int64_t d = std::int64_t(span.first) - position; d <= std::int64_t(span.last) - position; ++d)
  {
    s += static_cast<double>(d);
    ss += static_cast<double>(d * d);
  }
  return {static_cast<double>(span.count()), s, ss};
}

// Value at the centre of the least-squares plane g = a + b dx + c dy through
// the window's pixels (Cramer's rule for a), from the position moments and
// the grey sums G, Gx, Gy.
double planeAtCentre(const AxisMoments& mx, const AxisMoments& my, double G, double Gx, double Gy)
{
  const double n = mx.n * my.n;
  const double Sx = my.n * mx.s, Sy = mx.n * my.s;
  const double Sxx = my.n * mx.ss, Syy = mx.n * my.ss;
  const double Sxy = mx.s * my.s;
  const double D = ((n * Syy * Sxx - Syy * Sx * Sx) - n * Sxy * Sxy) + 2 * Sxy * Sy * Sx - Sy * Sy * Sxx;
  const double A = ((Gy * Sxy * Sx + (Syy * Sxx * G - Syy * Sx * Gx)) - Gy * Sy * Sxx) + Gx * Sxy * Sy - G * Sxy * Sxy;
  if (D == 0)
    return A == 0 ? G / n : 0;
  return A / D;
}

// The grey sums come from column sums over the window's rows (of g and of
// g * row) and running sums along the row (of those and of g * column). The
// sums are exact integers; unsigned wrap-around cancels in the differences,
// so only the window's own sums need to fit in 64 bits.
template <class I>
Image* planeFiltered(const I& src, std::uint32_t size)
{
  std::unique_ptr<I> result(blankCopy(src));
  const std::uint32_t width = src.getWidth(), height = src.getHeight();
  const std::uint32_t reach = windowReach(size, src.getWidth(), src.getHeight());
  const double largest = largestGray(src);
  std::vector<std::uint64_t> columnG(width, 0), columnGY(width, 0);
  const auto addRow = [&](std::uint32_t y, bool add) {
    const auto* row = rowOf(src, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      const std::uint64_t g = row[x];
      columnG[x] += add ? g : -g;
      columnGY[x] += add ? g * y : -(g * y);
    }
  };
  std::vector<AxisMoments> columnMoments(width);
  for (std::uint32_t x = 0; x < width; ++x)
    columnMoments[x] = axisMoments(x, reach, width);
  for (std::uint32_t y = 0; y < height && y <= reach; ++y)
    addRow(y, true);
  for (std::uint32_t y = 0; y < height; ++y)
  {
    if (y > 0)
    {
      if (std::uint64_t(y) + reach < height)
        addRow(y + reach, true);
      if (y > reach)
        addRow(y - reach - 1, false);
    }
    const AxisMoments rowMoments = axisMoments(y, reach, height);
    std::uint64_t G = 0, GX = 0, GY = 0; // sums of g, g * column, g * row
    const auto addColumn = [&](std::uint32_t x, bool add) {
      const std::uint64_t sign = add ? 1 : std::uint64_t(-1);
      G += sign * columnG[x];
      GX += sign * columnG[x] * x;
      GY += sign * columnGY[x];
    };
    for (std::uint32_t x = 0; x < width && x <= reach; ++x)
      addColumn(x, true);
    auto* out = rowOf(*result, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      if (x > 0)
      {
        if (std::uint64_t(x) + reach < width)
          addColumn(x + reach, true);
        if (x > reach)
          addColumn(x - reach - 1, false);
      }
      // Offsets relative to the centre pixel.
      const auto Gx = static_cast<std::int64_t>(GX - G * x);
      const auto Gy = static_cast<std::int64_t>(GY - G * y);
      const double v = planeAtCentre(columnMoments[x], rowMoments, static_cast<double>(G), static_cast<double>(Gx),
                                     static_cast<double>(Gy));
      out[x] = static_cast<PixelOf<I>>(static_cast<std::uint64_t>(v < 0 ? 0 : v > largest ? largest : v));
    }
  }
  return result.release();
}

} // namespace

Image* LLSFilter(const Image* img, std::uint32_t size)
{
  return onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::LLSFilter", "lls_filter"),
                     [&](const auto& src) { return planeFiltered(src, size); });
}

} // namespace Kyb::IP
