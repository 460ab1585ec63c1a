// Shifting by whole pixels; uncovered pixels become 0. Colour images are
// shifted plane by plane.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Kyb::IP
{
namespace
{

// Result pixel (x, y) is input pixel (x - dx, y - dy) where that exists.
template <class Img>
Image* shift(const Img& image, std::int64_t dx, std::int64_t dy)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, true);
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  const std::int64_t width = source.getWidth();
  const std::int64_t height = source.getHeight();
  // Columns of the result that receive input pixels: [first, last).
  const std::int64_t first = std::clamp<std::int64_t>(dx, 0, width);
  const std::int64_t last = std::clamp<std::int64_t>(width + dx, 0, width);
  for (std::int64_t y = 0; y < height; ++y)
  {
    T* row = out[unsigned(y)];
    const std::int64_t sourceY = y - dy;
    if (sourceY < 0 || sourceY >= height || first >= last)
    {
      std::fill(row, row + width, T(0));
      continue;
    }
    const T* input = source[unsigned(sourceY)];
    std::fill(row, row + first, T(0));
    std::copy(input + (first - dx), input + (last - dx), row + first);
    std::fill(row + last, row + width, T(0));
  }
  return result.release();
}

// Deletes the planes it holds when the colour path ends, also by an exception.
struct OwnedPlanes
{
  std::vector<Image*> images;
  OwnedPlanes() = default;
  explicit OwnedPlanes(std::vector<Image*> planes) : images(std::move(planes)) {}
  OwnedPlanes(const OwnedPlanes&) = delete;
  OwnedPlanes& operator=(const OwnedPlanes&) = delete;
  ~OwnedPlanes()
  {
    for (Image* image : images)
      delete image;
  }
};

} // namespace

Image* shiftImage(const Image* img, std::int32_t dx, std::int32_t dy)
{
  if (const auto* color = dynamic_cast<const ImageColor*>(img))
  {
    const OwnedPlanes planes(splitColorPlanes(color));
    OwnedPlanes shifted;
    for (const Image* plane : planes.images)
      shifted.images.push_back(shiftImage(plane, dx, dy));
    return combineColorPlanes(shifted.images);
  }
  return IPNS::onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::shiftImage", "shift"),
                           [&](const auto& image) { return shift(image, dx, dy); });
}

} // namespace Kyb::IP
