// Fluid fill: from a start pixel the fill spreads to the four axis
// neighbours whose source values lie in a range, and writes the fill value
// into every pixel it reaches.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

struct Position
{
  std::uint32_t x;
  std::uint32_t y;
};

constexpr std::array<int, 4> kColumnOffsets = {1, 0, -1, 0};
constexpr std::array<int, 4> kRowOffsets = {0, -1, 0, 1};

// Reached pixels are tracked apart from the pixel values, so a fill value
// whose low bits match anything in the image still ends the fill. Which
// pixels are reached does not depend on the order of expansion.
template <class Img>
Image* fill(const Img& image, Position start, std::uint32_t minimum, std::uint32_t maximum, std::uint32_t value)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, true);
  const StorageMatrix<T>& source = *image.getMatrix();
  StorageMatrix<T>& out = *result->getMatrix();
  const std::uint32_t width = source.getWidth();
  const std::uint32_t height = source.getHeight();
  std::vector<bool> reached(std::size_t(width) * height, false);
  std::vector<Position> pending;
  auto reach = [&](Position at) {
    reached[std::size_t(at.y) * width + at.x] = true;
    out[at.y][at.x] = T(value);
    pending.push_back(at);
  };
  reach(start);
  while (!pending.empty())
  {
    const Position at = pending.back();
    pending.pop_back();
    for (unsigned i = 0; i < kColumnOffsets.size(); ++i)
    {
      const Position next{at.x + std::uint32_t(kColumnOffsets[i]), at.y + std::uint32_t(kRowOffsets[i])};
      // Stepping left of column 0 or above row 0 wraps to a huge value.
      if (next.x >= width || next.y >= height || reached[std::size_t(next.y) * width + next.x])
        continue;
      const std::uint32_t sourceValue = source[next.y][next.x];
      if (sourceValue >= minimum && sourceValue <= maximum)
        reach(next);
    }
  }
  return result.release();
}

} // namespace

Image* fluidFill(const Image* img, std::uint32_t startX, std::uint32_t startY, std::uint32_t minGray,
                 std::uint32_t maxGray, std::uint32_t fillValue)
{
  constexpr const char* function = "Kyb::IP::fluidFill";
  // A null image has no size and goes on to the type report.
  if (img && (startX >= img->getWidth() || startY >= img->getHeight()))
    KYB_IP_REPORTER(function, "fluidfill").fail("Startpunkt ausserhalb des Bildes");
  return IPNS::onGreyImage(img, KYB_IP_REPORTER(function, "fluidfill"), [&](const auto& image) {
    return fill(image, Position{startX, startY}, minGray, maxGray, fillValue);
  });
}

} // namespace Kyb::IP
