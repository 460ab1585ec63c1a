#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

ImageColor* combineColorPlanes(const std::vector<Image*>& planes)
{
  const Reporter reporter = KYB_IP_REPORTER("Kyb::IP::combineColorPlanes", "combine_color_planes");
  if (planes.size() != 3 && planes.size() != 4)
    reporter.fail("not enough images specified");
  // Planes of another class or size would be read beyond their pixels.
  std::vector<const Image8*> bytes;
  for (const Image* plane : planes)
  {
    const auto* plane8 = dynamic_cast<const Image8*>(plane);
    if (!plane8)
      reporter.fail("planes must be of type Image8");
    if (!plane8->sameSize(*planes[0]))
      reporter.fail("planes have different size");
    bytes.push_back(plane8);
  }
  const std::uint32_t width = bytes[0]->getWidth();
  const std::uint32_t height = bytes[0]->getHeight();
  auto* result = new ImageColor(width, height, QString());
  for (std::uint32_t y = 0; y < height; ++y)
  {
    const std::uint8_t* r = rowOf(*bytes[0], y);
    const std::uint8_t* g = rowOf(*bytes[1], y);
    const std::uint8_t* b = rowOf(*bytes[2], y);
    const std::uint8_t* a = bytes.size() == 4 ? rowOf(*bytes[3], y) : nullptr;
    Color* out = rowOf(*result, y);
    for (std::uint32_t x = 0; x < width; ++x)
      out[x] = Color(r[x], g[x], b[x], a ? a[x] : 0);
  }
  return result;
}

} // namespace Kyb::IP
