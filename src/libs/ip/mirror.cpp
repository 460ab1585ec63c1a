// Mirroring at the horizontal axis, the vertical axis or both (a point
// mirror through the image centre). Values are copied unchanged.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <memory>

namespace Kyb::IP
{
namespace
{

template <class Img>
Image* mirror(const Img& image, Axis_t axis)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, false);
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  const unsigned width = source.getWidth();
  const unsigned height = source.getHeight();
  for (unsigned y = 0; y < height; ++y)
  {
    const T* row = source[axis == AXIS_Y ? y : height - 1 - y];
    if (axis == AXIS_X)
      std::copy(row, row + width, out[y]);
    else
      std::reverse_copy(row, row + width, out[y]);
  }
  return result.release();
}

} // namespace

Image* mirrorImage(const Image* img, Axis_t axis)
{
  constexpr const char* function = "Kyb::IP::mirrorImage";
  return IPNS::onAnyImage(img, KYB_IP_REPORTER(function, "mirror"), [&](const auto& image) {
    if (axis != AXIS_X && axis != AXIS_Y && axis != AXIS_XY)
      KYB_IP_REPORTER(function, "mirror").fail("axis must be AXIS_X, AXIS_Y or AXIS_XY");
    return mirror(image, axis);
  });
}

} // namespace Kyb::IP
