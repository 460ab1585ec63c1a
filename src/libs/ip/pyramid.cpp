// One level of an image pyramid: the mean of each factor x factor block,
// rounded down. Columns and rows beyond the last whole block are not used.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

template <class Img>
Image* reduce(const Img& image, std::uint32_t factor)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  const std::uint32_t width = image.getWidth() / factor;
  const std::uint32_t height = image.getHeight() / factor;
  result->newsize(width, height);
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  // 64-bit sums: the same as 32-bit ones wherever those do not wrap.
  const std::uint64_t area = std::uint64_t(factor) * factor;
  const std::uint32_t usedWidth = width * factor;
  std::vector<std::uint64_t> columnSums(usedWidth);
  for (std::uint32_t y = 0; y < height; ++y)
  {
    std::fill(columnSums.begin(), columnSums.end(), 0);
    for (std::uint32_t r = 0; r < factor; ++r)
    {
      const T* row = source[y * factor + r];
      for (std::uint32_t x = 0; x < usedWidth; ++x)
        columnSums[x] += row[x];
    }
    T* target = out[y];
    for (std::uint32_t x = 0; x < width; ++x)
    {
      std::uint64_t sum = 0;
      for (std::uint32_t c = 0; c < factor; ++c)
        sum += columnSums[std::size_t(x) * factor + c];
      target[x] = T(sum / area);
    }
  }
  return result.release();
}

} // namespace

Image* createImagePyramid(const Image* img, std::uint32_t factor)
{
  constexpr const char* function = "Kyb::IP::createImagePyramid";
  if (factor == 0)
    KYB_IP_REPORTER(function, "pyramid").fail("factor muß grösser 0 sein");
  if (const auto* image = dynamic_cast<const Image8*>(img))
    return reduce(*image, factor);
  if (const auto* image = dynamic_cast<const Image16*>(img))
    return reduce(*image, factor);
  KYB_IP_REPORTER(function, "pyramid").fail("Image8 or Image16 needed for img");
}

} // namespace Kyb::IP
