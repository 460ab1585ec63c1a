// Merging an exposure series of 8-bit images into one 16-bit image whose grey
// range continues above the saturation of the brighter exposures.

#include "ip_frame.h"

#include <bit>

namespace Kyb::IP
{
namespace IPNS
{
namespace
{
const char* const SOURCE = "combine";

// Entry v: the representative value of the result where the new image has
// grey level v. Sums are 64-bit: a few saturated megapixels on a result that
// already reaches thousands would wrap 32 bits.
std::vector<std::uint32_t> transferTable(const Image8& next, const Image16& result)
{
  const std::size_t levels = std::size_t(1) << next.getBpp();
  std::vector<std::uint64_t> sum(levels, 0), count(levels, 0);
  const std::uint32_t width = next.getWidth();
  for (std::uint32_t y = 0, height = next.getHeight(); y < height; ++y)
  {
    const std::uint8_t* s = rowOf(next, y);
    const std::uint16_t* d = rowOf(result, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      sum[s[x]] += d[x];
      ++count[s[x]];
    }
  }
  auto mean = [&](std::size_t v) { return std::uint32_t(sum[v] / count[v]); };

  // Levels the new image does not use lean on their neighbours.
  std::vector<std::uint32_t> table(levels, 0);
  for (std::size_t v = 0; v + 1 < levels; ++v)
  {
    if (count[v] > 0)
      table[v] = mean(v);
    else if (v == 0)
      table[v] = 0;
    else if (count[v + 1] > 0)
      table[v] = std::uint32_t((std::uint64_t(mean(v + 1)) + table[v - 1]) / 2);
    else
      table[v] = table[v - 1];
  }
  table[levels - 1] = count[levels - 1] > 0 ? mean(levels - 1) : table[levels - 2];

  const std::vector<std::uint32_t> raw = table;
  for (std::size_t v = 1; v + 1 < levels; ++v)
    table[v] = std::uint32_t((std::uint64_t(raw[v - 1]) + raw[v] + raw[v + 1]) / 3);
  return table;
}

// The levels a..b where the new image's values blend into the result's.
struct BlendZone
{
  std::uint32_t low;
  std::uint32_t high;
};

void copyPixels(const Image8& source, Image16* result)
{
  const std::uint32_t width = source.getWidth();
  for (std::uint32_t y = 0, height = source.getHeight(); y < height; ++y)
  {
    const std::uint8_t* s = rowOf(source, y);
    std::uint16_t* d = rowOf(*result, y);
    std::copy(s, s + width, d);
  }
}

// Where no zone with a rising table exists: a table that is flat over the
// lower levels still says something (nothing to merge, or a black result);
// any other table gives no usable transfer.
bool mergeWithoutZone(const Image8& next, Image16* result, const std::vector<std::uint32_t>& table, std::uint32_t floor,
                      std::uint32_t high)
{
  const auto [lo, hi] = std::minmax_element(table.begin() + floor, table.begin() + high + 1);
  if (*lo != *hi)
    return false;
  if (*lo == 0)
  {
    copyPixels(next, result);
    result->setBpp(next.getBpp());
  }
  return true;
}

void mergeInZone(const Image8& next, Image16* result, const std::vector<std::uint32_t>& table, BlendZone zone)
{
  const std::uint32_t shift = zone.high - table[zone.high]; // modulo 2^32
  const std::uint32_t low = zone.low, high = zone.high;
  std::uint16_t largest = 0;
  const std::uint32_t width = next.getWidth();
  for (std::uint32_t y = 0, height = next.getHeight(); y < height; ++y)
  {
    const std::uint8_t* s = rowOf(next, y);
    std::uint16_t* d = rowOf(*result, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      const std::uint32_t value = s[x];
      if (value < low)
      {
        d[x] = std::uint16_t(value);
      }
      else if (value > high)
      {
        d[x] = std::uint16_t(d[x] + shift);
      }
      else
      {
        const double w = std::clamp(double(value - low) / double(high - low), 0.0, 1.0);
        const double blended =
            double(low) + double(value - low) * (1.0 - w) + w * double(std::int64_t(d[x]) - table[low]);
        d[x] = std::uint16_t(std::int64_t(blended));
      }
      largest = std::max(largest, d[x]);
    }
  }
  result->setMaxValidGray(result->getMaxValidGray() + shift);
  result->setBpp(std::uint32_t(std::bit_width(largest)));
}

} // namespace

// Merges the next, brighter exposure into the 16-bit result.
bool _combine(const Image8& next, Image16* result)
{
  if (!next.sameSize(*result))
    KYB_IP_REPORTER("Kyb::IP::IPNS::_combine", SOURCE).fail("images have different size");
  const std::vector<std::uint32_t> table = transferTable(next, *result);
  const std::size_t levels = table.size();
  const auto floor = std::uint32_t(100 * levels / 256);
  const auto high = std::uint32_t(240 * levels / 256);
  auto low = std::uint32_t(230 * levels / 256);
  while (low > floor && table[low] >= table[high])
    --low;
  if (table[low] >= table[high])
    return mergeWithoutZone(next, result, table, floor, high);
  mergeInZone(next, result, table, {low, high});
  return true;
}

} // namespace IPNS

using namespace IPNS;

bool combine(const std::vector<Image*>& images, Image* dst)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::combine", SOURCE);
  if (images.empty())
    reporter.fail("Need at least one source image");
  std::vector<const Image8*> sources;
  for (const Image* image : images)
  {
    const auto* image8 = dynamic_cast<const Image8*>(image);
    if (!image8)
      reporter.fail("source images must be of type Image8");
    if (image8->getWidth() != images[0]->getWidth() || image8->getHeight() != images[0]->getHeight())
      reporter.fail("images have different size");
    sources.push_back(image8);
  }
  auto* result = dynamic_cast<Image16*>(dst);
  if (!result)
    reporter.fail("destination image must be of type Image16");
  const Image8& first = *sources[0];
  if (!result->sameSize(first))
    result->newsize(first.getWidth(), first.getHeight());
  copyPixels(first, result);
  result->setBpp(first.getBpp());
  result->setMaxValidGray(first.getMaxValidGray());
  for (std::size_t i = 1; i < sources.size(); ++i)
    if (!_combine(*sources[i], result))
      return false;
  return true;
}

Image* combine(const std::vector<Image*>& images)
{
  if (images.size() == 1)
  {
    const auto* image8 = dynamic_cast<const Image8*>(images[0]);
    if (!image8)
      KYB_IP_REPORTER("Kyb::IP::combine", SOURCE).fail("source images must be of type Image8");
    return new Image8(*image8, true);
  }
  auto result = std::make_unique<Image16>();
  if (!combine(images, result.get()))
    return nullptr;
  return result.release();
}

} // namespace Kyb::IP
