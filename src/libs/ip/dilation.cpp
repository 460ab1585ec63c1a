// Dilation: a background pixel with enough non-zero neighbours takes a value
// derived from them by one of three fill rules. One pass; every decision
// reads the source only.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

struct Offset
{
  int dx;
  int dy;
};
// Axis neighbours first; their order decides ties of the most frequent value.
constexpr std::array<Offset, 8> kNeighbourOrder = {
    {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};

struct Neighbour
{
  std::uint32_t value;
  Offset offset;
};

struct Neighbourhood
{
  std::array<Neighbour, 8> items;
  unsigned count = 0;
};

// Rows y-1, y and y+1 around a pixel; the missing ones outside the image are null.
template <class T>
struct RowsAround
{
  std::array<const T*, 3> rows;
  unsigned width;
};

template <class T>
Neighbourhood nonZeroNeighbours(const RowsAround<T>& around, unsigned x, unsigned candidates)
{
  Neighbourhood found;
  for (unsigned i = 0; i < candidates; ++i)
  {
    const Offset offset = kNeighbourOrder[i];
    const T* row = around.rows[unsigned(offset.dy + 1)];
    const unsigned nx = x + unsigned(offset.dx); // left of column 0 wraps beyond the width
    if (!row || nx >= around.width)
      continue;
    if (const T value = row[nx]; value != 0)
      found.items[found.count++] = {std::uint32_t(value), offset};
  }
  return found;
}

std::uint32_t meanValue(const Neighbourhood& hood)
{
  std::uint64_t sum = 0;
  for (unsigned i = 0; i < hood.count; ++i)
    sum += hood.items[i].value;
  return std::uint32_t(sum / hood.count);
}

// A value takes the lead only with a strictly greater count, so among equally
// frequent values the one that got there first wins.
std::uint32_t mostFrequentValue(const Neighbourhood& hood)
{
  std::array<std::uint32_t, 8> values{};
  std::array<unsigned, 8> counts{};
  unsigned distinct = 0;
  unsigned winner = 0;
  for (unsigned i = 0; i < hood.count; ++i)
  {
    unsigned slot = 0;
    while (slot < distinct && values[slot] != hood.items[i].value)
      ++slot;
    if (slot == distinct)
    {
      values[distinct] = hood.items[i].value;
      ++distinct;
    }
    if (++counts[slot] > counts[winner])
      winner = slot;
  }
  return values[winner];
}

// Height at the centre of the least-squares plane z = a + b u + c v through
// the neighbours; collinear neighbours give their mean.
std::int64_t planeValue(const Neighbourhood& hood)
{
  double n = hood.count, su = 0, sv = 0, suu = 0, svv = 0, suv = 0, sz = 0, suz = 0, svz = 0;
  for (unsigned i = 0; i < hood.count; ++i)
  {
    const double u = hood.items[i].offset.dx;
    const double v = hood.items[i].offset.dy;
    const double z = hood.items[i].value;
    su += u;
    sv += v;
    suu += u * u;
    svv += v * v;
    suv += u * v;
    sz += z;
    suz += u * z;
    svz += v * z;
  }
  const double d = n * suu * svv - n * suv * suv - su * su * svv + 2 * su * sv * suv - sv * sv * suu;
  const double na = sz * suu * svv - sz * suv * suv - su * suz * svv + su * suv * svz + sv * suz * suv - sv * suu * svz;
  double a = 0;
  if (d != 0)
    a = na / d;
  else if (na == 0)
    a = sz / n;
  return std::int64_t(a);
}

// Marks the inner pixels of a row that are 0 and have a non-zero candidate
// neighbour; branch-free, so that the compiler vectorises it.
template <unsigned Candidates, class T>
void markFillable(const T* up, const T* mid, const T* down, unsigned width, std::uint8_t* fillable)
{
  for (unsigned x = 1; x + 1 < width; ++x)
  {
    T around = T(mid[x - 1] | mid[x + 1] | up[x] | down[x]);
    if constexpr (Candidates == 8)
      around = T(around | up[x - 1] | up[x + 1] | down[x - 1] | down[x + 1]);
    fillable[x] = std::uint8_t((mid[x] == 0) & (around != 0));
  }
}

template <class T>
T fillValue(const Neighbourhood& hood, Filter_t filter)
{
  switch (filter)
  {
  case FILTER_MEAN:
    return T(meanValue(hood));
  case FILTER_MOST_FREQUENT:
    return T(mostFrequentValue(hood));
  default:
    return T(planeValue(hood)); // low bits of the truncated height
  }
}

template <class Img>
Image* dilate(const Img& image, unsigned candidates, std::uint32_t minCount, Filter_t filter)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  const unsigned width = source.getWidth();
  const unsigned height = source.getHeight();
  std::vector<std::uint8_t> fillable(width + 8, 0);
  for (unsigned y = 0; y < height; ++y)
  {
    const T* mid = source[y];
    std::copy(mid, mid + width, out[y]);
    const RowsAround<T> around{{y > 0 ? source[y - 1] : nullptr, mid, y + 1 < height ? source[y + 1] : nullptr}, width};
    auto fill = [&](unsigned x) {
      const Neighbourhood hood = nonZeroNeighbours(around, x, candidates);
      if (hood.count > 0 && hood.count >= minCount)
        out[y][x] = fillValue<T>(hood, filter);
    };
    const bool innerRow = y > 0 && y + 1 < height && width > 2;
    if (!innerRow)
    {
      for (unsigned x = 0; x < width; ++x)
        if (mid[x] == 0)
          fill(x);
      continue;
    }
    if (candidates == 8)
      markFillable<8>(source[y - 1], mid, source[y + 1], width, fillable.data());
    else
      markFillable<4>(source[y - 1], mid, source[y + 1], width, fillable.data());
    if (mid[0] == 0)
      fill(0);
    for (unsigned x = 1; x + 1 < width; x += 8)
    {
      std::uint64_t block;
      std::memcpy(&block, fillable.data() + x, sizeof(block));
      if (block == 0)
        continue;
      for (unsigned i = x; i < x + 8 && i + 1 < width; ++i)
        if (fillable[i])
          fill(i);
    }
    if (mid[width - 1] == 0)
      fill(width - 1);
  }
  return result.release();
}

} // namespace

Image* dilation(const Image* img, Neighbours_t neighbours, std::uint32_t minCount, Filter_t filter)
{
  constexpr const char* function = "Kyb::IP::dilation";
  if (filter != FILTER_MEAN && filter != FILTER_MOST_FREQUENT && filter != FILTER_PLANE)
    KYB_IP_REPORTER(function, "dilation").fail("methode nicht implementiert");
  // The plane takes the whole 3x3 block for every value but 0; the other
  // rules only for exactly NEIGHBOURS_8.
  const bool eight = filter == FILTER_PLANE ? neighbours != NEIGHBOURS_4 : neighbours == NEIGHBOURS_8;
  const unsigned candidates = eight ? 8 : 4;
  return IPNS::onGreyImage(img, KYB_IP_REPORTER(function, "dilation"),
                           [&](const auto& image) { return dilate(image, candidates, minCount, filter); });
}

} // namespace Kyb::IP
