// Rotation by quarter turns, counterclockwise as the image is shown. Values
// are copied unchanged.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <memory>

namespace Kyb::IP
{
namespace
{

// Square tiles keep the rows read and the rows written of one tile in the
// cache while the columns are walked across.
constexpr unsigned kTile = 16;

// Quarter turn: result row Y holds input column w-1-Y read top down
// (counterclockwise), or input column Y read bottom up (clockwise). Each
// result row of a tile is written in one run.
template <class T>
void quarterTurn(const StorageMatrix<T>& source, StorageMatrix<T>& out, bool counterclockwise)
{
  const unsigned width = source.getWidth();
  const unsigned height = source.getHeight();
  for (unsigned row0 = 0; row0 < width; row0 += kTile)
    for (unsigned column0 = 0; column0 < height; column0 += kTile)
    {
      const unsigned rowEnd = std::min(width, row0 + kTile);
      const unsigned columnEnd = std::min(height, column0 + kTile);
      for (unsigned row = row0; row < rowEnd; ++row)
      {
        T* target = out[row];
        const unsigned x = counterclockwise ? width - 1 - row : row;
        for (unsigned column = column0; column < columnEnd; ++column)
          target[column] = source[counterclockwise ? column : height - 1 - column][x];
      }
    }
}

template <class Img>
Image* rotate(const Img& image, bool counterclockwise)
{
  auto result = std::make_unique<Img>(image, false);
  result->newsize(image.getHeight(), image.getWidth());
  quarterTurn(*image.getMatrix(), *result->getMatrix(), counterclockwise);
  return result.release();
}

} // namespace

Image* rotateImage(const Image* img, Angle_t angle)
{
  constexpr const char* function = "Kyb::IP::rotateImage";
  return IPNS::onAnyImage(img, KYB_IP_REPORTER(function, "rotate"), [&](const auto& image) {
    switch (angle)
    {
    case ANGLE_90:
      return rotate(image, true);
    case ANGLE_180:
      return mirrorImage(&image, AXIS_XY); // the same as a point mirror
    case ANGLE_270:
      return rotate(image, false);
    }
    KYB_IP_REPORTER(function, "rotate").fail("angle must be ANGLE_90, ANGLE_180 or ANGLE_270");
  });
}

} // namespace Kyb::IP
