// Thinning to lines one pixel wide: repeated cycles of four directional
// hit-or-miss passes (upper, lower, left, right side), until a cycle removes
// nothing.

#include "ip_frame.h"

#include "KybStorageMatrix.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kyb::IP
{
namespace
{

// Neighbour code: bit i set when neighbour i, counted counter-clockwise from
// the right, holds the foreground value.
constexpr std::array<int, 8> kColumnOffsets = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kRowOffsets = {0, -1, -1, -1, 0, 1, 1, 1};

// Two hit-or-miss elements per direction: (code & mask) == value.
struct Element
{
  std::uint8_t mask;
  std::uint8_t value;
};
struct Direction
{
  Element a;
  Element b;
};
constexpr std::array<Direction, 4> kDirections = {{
    {{0xCE, 0xC0}, {0x57, 0x50}}, // upper side
    {{0xEC, 0x0C}, {0x75, 0x05}}, // lower side
    {{0x3B, 0x03}, {0x5D, 0x41}}, // left side
    {{0xB3, 0x30}, {0xD5, 0x14}}, // right side
}};

template <class T>
std::uint8_t neighbourCode(const StorageMatrix<T>& image, unsigned x, unsigned y, T foreground)
{
  std::uint8_t code = 0;
  for (unsigned i = 0; i < 8; ++i)
    if (image[unsigned(int(y) + kRowOffsets[i])][unsigned(int(x) + kColumnOffsets[i])] == foreground)
      code |= std::uint8_t(1u << i);
  return code;
}

bool matches(const Direction& direction, std::uint8_t code)
{
  return (code & direction.a.mask) == direction.a.value || (code & direction.b.mask) == direction.b.value;
}

// The row or column next to the border on the side a direction removes is
// never thinned by that direction.
bool isProtected(unsigned direction, unsigned x, unsigned y, unsigned width, unsigned height)
{
  switch (direction)
  {
  case 0:
    return y == 1;
  case 1:
    return y == height - 2;
  case 2:
    return x == 1;
  default:
    return x == width - 2;
  }
}

template <class T>
void clearBorder(StorageMatrix<T>& matrix)
{
  const unsigned width = matrix.getWidth();
  const unsigned height = matrix.getHeight();
  std::fill(matrix[0], matrix[0] + width, T(0));
  std::fill(matrix[height - 1], matrix[height - 1] + width, T(0));
  for (unsigned y = 0; y < height; ++y)
  {
    matrix[y][0] = 0;
    matrix[y][width - 1] = 0;
  }
}

// One pass of one direction from `current` into `next`; answers whether a
// pixel was removed.
template <class T>
bool thinPass(const StorageMatrix<T>& current, StorageMatrix<T>& next, unsigned direction, T foreground)
{
  const unsigned width = current.getWidth();
  const unsigned height = current.getHeight();
  bool removed = false;
  for (unsigned y = 1; y + 1 < height; ++y)
    for (unsigned x = 1; x + 1 < width; ++x)
    {
      T value = foreground;
      if (current[y][x] == 0)
      {
        value = 0;
      }
      else if (!isProtected(direction, x, y, width, height) &&
               matches(kDirections[direction], neighbourCode(current, x, y, foreground)))
      {
        value = 0;
        removed = true;
      }
      next[y][x] = value;
    }
  return removed;
}

// Once the image holds only 0 and the foreground value, a pixel's decision
// for a direction can change only when a neighbour was removed since that
// direction last looked at it. The later cycles therefore revisit just those
// pixels, in one buffer, and remove what they match only after the pass.
template <class T>
class ChangeTracker
{
public:
  ChangeTracker(StorageMatrix<T>& image, T foreground)
      : image(image),
        foreground(foreground),
        width(image.getWidth()),
        height(image.getHeight()),
        pending(std::size_t(width) * height, 0)
  {}

  // The removals of a full pass, found by comparing its input and output.
  void noteRemovals(const StorageMatrix<T>& before)
  {
    for (unsigned y = 1; y + 1 < height; ++y)
      for (unsigned x = 1; x + 1 < width; ++x)
        if (before[y][x] != 0 && image[y][x] == 0)
          markNeighbours(x, y);
  }

  bool pass(unsigned direction)
  {
    std::vector<Position> candidates;
    candidates.swap(queues[direction]);
    removals.clear();
    for (const Position at : candidates)
    {
      pending[index(at)] &= std::uint8_t(~(1u << direction));
      if (image[at.y][at.x] != 0 && at.x > 0 && at.y > 0 && at.x + 1 < width && at.y + 1 < height &&
          !isProtected(direction, at.x, at.y, width, height) &&
          matches(kDirections[direction], neighbourCode(image, at.x, at.y, foreground)))
        removals.push_back(at);
    }
    for (const Position at : removals)
    {
      image[at.y][at.x] = 0;
      markNeighbours(at.x, at.y);
    }
    return !removals.empty();
  }

private:
  struct Position
  {
    unsigned x;
    unsigned y;
  };

  std::size_t index(Position at) const { return std::size_t(at.y) * width + at.x; }

  void markNeighbours(unsigned x, unsigned y)
  {
    for (unsigned i = 0; i < 8; ++i)
    {
      const Position at{unsigned(int(x) + kColumnOffsets[i]), unsigned(int(y) + kRowOffsets[i])};
      std::uint8_t& flags = pending[index(at)];
      for (unsigned direction = 0; direction < kDirections.size(); ++direction)
        if (!(flags & (1u << direction)))
        {
          flags |= std::uint8_t(1u << direction);
          queues[direction].push_back(at);
        }
    }
  }

  StorageMatrix<T>& image;
  const T foreground;
  const unsigned width;
  const unsigned height;
  // Per pixel, one bit per direction that has yet to look at it again.
  std::vector<std::uint8_t> pending;
  std::array<std::vector<Position>, 4> queues;
  std::vector<Position> removals;
};

template <class Img>
Image* thin(const Img& image)
{
  using T = IPNS::PixelOf<Img>;
  auto result = std::make_unique<Img>(image, true);
  StorageMatrix<T>& current = *result->getMatrix();
  if (current.getWidth() == 0 || current.getHeight() == 0)
    return result.release();
  // Every value other than 0 is a candidate, but only the largest grey value
  // counts as a foreground neighbour; the passes write just 0 and that value.
  const T foreground = T(IPNS::largestGray(image.getBpp()));
  StorageMatrix<T> work(current.getWidth(), current.getHeight());
  clearBorder(current);
  clearBorder(work);
  // Two whole cycles: the first makes the image binary, the second is the
  // last that every direction sees whole.
  ChangeTracker<T> tracker(current, foreground);
  for (unsigned cycle = 0; cycle < 2; ++cycle)
  {
    bool removed = false;
    for (unsigned direction = 0; direction < kDirections.size(); ++direction)
    {
      removed |= thinPass(current, work, direction, foreground);
      current.swap(&work);
      if (cycle == 1)
        tracker.noteRemovals(work);
    }
    if (!removed)
      return result.release();
  }
  for (bool removed = true; removed;)
  {
    removed = false;
    for (unsigned direction = 0; direction < kDirections.size(); ++direction)
      removed |= tracker.pass(direction);
  }
  return result.release();
}

} // namespace

Image* thinning(const Image* img)
{
  return IPNS::onGreyImage(img, KYB_IP_REPORTER("Kyb::IP::thinning", "thinning"),
                           [](const auto& image) { return thin(image); });
}

} // namespace Kyb::IP
