// Erosion of 8-bit images: a foreground pixel is cleared when enough of its
// neighbours inside the image are background. One pass; every decision reads
// the source only.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace Kyb::IP
{
namespace
{

using Matrix8 = StorageMatrix<std::uint8_t>;

// Neighbours in the image only: the outside is not background.
unsigned backgroundNeighbours(const Matrix8& source, unsigned x, unsigned y, bool eight)
{
  const unsigned width = source.getWidth();
  const unsigned height = source.getHeight();
  const bool left = x > 0, right = x + 1 < width, up = y > 0, down = y + 1 < height;
  unsigned count = 0;
  count += left && source[y][x - 1] == 0;
  count += right && source[y][x + 1] == 0;
  count += up && source[y - 1][x] == 0;
  count += down && source[y + 1][x] == 0;
  if (eight)
  {
    count += left && up && source[y - 1][x - 1] == 0;
    count += right && up && source[y - 1][x + 1] == 0;
    count += left && down && source[y + 1][x - 1] == 0;
    count += right && down && source[y + 1][x + 1] == 0;
  }
  return count;
}

void erodeBorderPixel(const Matrix8& source, Matrix8& result, unsigned x, unsigned y, bool eight, unsigned minimum)
{
  const std::uint8_t value = source[y][x];
  result[y][x] = (value != 0 && backgroundNeighbours(source, x, y, eight) >= minimum) ? 0 : value;
}

// Sixteen pixels at a time in SSE2 registers through GCC's vector extension:
// a comparison yields -1 per true byte, so subtracting it counts.
using Bytes = std::uint8_t __attribute__((vector_size(16)));

Bytes load(const std::uint8_t* at)
{
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof(bytes));
  return bytes;
}

Bytes isZero(Bytes bytes)
{
  return Bytes(bytes == Bytes{});
}

// Pixels with all neighbours inside the image; a background pixel stays 0
// whatever its count, so the centre needs no test.
template <bool Eight>
void erodeInnerRow(const std::uint8_t* up, const std::uint8_t* mid, const std::uint8_t* down, std::uint8_t* out,
                   unsigned width, std::uint8_t minimum)
{
  unsigned x = 1;
  const Bytes threshold = Bytes{} + minimum;
  for (; x + 17 <= width; x += 16)
  {
    Bytes count =
        Bytes{} - isZero(load(mid + x - 1)) - isZero(load(mid + x + 1)) - isZero(load(up + x)) - isZero(load(down + x));
    if constexpr (Eight)
      count = count - isZero(load(up + x - 1)) - isZero(load(up + x + 1)) - isZero(load(down + x - 1)) -
              isZero(load(down + x + 1));
    const Bytes keep = Bytes(count < threshold);
    const Bytes result = load(mid + x) & keep;
    std::memcpy(out + x, &result, sizeof(result));
  }
  for (; x + 1 < width; ++x)
  {
    unsigned count = (mid[x - 1] == 0) + (mid[x + 1] == 0) + (up[x] == 0) + (down[x] == 0);
    if constexpr (Eight)
      count += (up[x - 1] == 0) + (up[x + 1] == 0) + (down[x - 1] == 0) + (down[x + 1] == 0);
    out[x] = count >= minimum ? 0 : mid[x];
  }
}

void erode(const Matrix8& source, Matrix8& result, bool eight, unsigned minimum)
{
  const unsigned width = source.getWidth();
  const unsigned height = source.getHeight();
  // More than eight never clears; the clamp lets the count stay in a byte.
  const std::uint8_t innerMinimum = std::uint8_t(std::min(minimum, 9u));
  for (unsigned y = 0; y < height; ++y)
  {
    if (y == 0 || y + 1 == height || width < 3)
    {
      for (unsigned x = 0; x < width; ++x)
        erodeBorderPixel(source, result, x, y, eight, minimum);
      continue;
    }
    erodeBorderPixel(source, result, 0, y, eight, minimum);
    if (eight)
      erodeInnerRow<true>(source[y - 1], source[y], source[y + 1], result[y], width, innerMinimum);
    else
      erodeInnerRow<false>(source[y - 1], source[y], source[y + 1], result[y], width, innerMinimum);
    erodeBorderPixel(source, result, width - 1, y, eight, minimum);
  }
}

} // namespace

Image8* erosion(const Image* src, Neighbours_t neighbours, std::uint32_t minCount)
{
  const auto* image = dynamic_cast<const Image8*>(src);
  if (!image)
    KYB_IP_REPORTER("Kyb::IP::erosion", "erosion").fail("Image8 needed for src");
  auto result = std::make_unique<Image8>(*image, false);
  erode(*image->getMatrix(), *result->getMatrix(), neighbours == NEIGHBOURS_8, minCount);
  return result.release();
}

} // namespace Kyb::IP
