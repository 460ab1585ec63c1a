#include "ip_frame.h"

namespace Kyb::IP
{
using namespace IPNS;

std::vector<Image*> splitColorPlanes(const ImageColor* img)
{
  if (!img)
    KYB_IP_REPORTER("Kyb::IP::splitColorPlanes", "split_color_planes").fail("[null] specified as image");
  const std::uint32_t width = img->getWidth();
  const std::uint32_t height = img->getHeight();
  std::unique_ptr<Image8> red(new Image8(width, height, QString()));
  std::unique_ptr<Image8> green(new Image8(width, height, QString()));
  std::unique_ptr<Image8> blue(new Image8(width, height, QString()));
  std::unique_ptr<Image8> alpha(new Image8(width, height, QString()));
  for (std::uint32_t y = 0; y < height; ++y)
  {
    const Color* in = rowOf(*img, y);
    std::uint8_t* r = rowOf(*red, y);
    std::uint8_t* g = rowOf(*green, y);
    std::uint8_t* b = rowOf(*blue, y);
    std::uint8_t* a = rowOf(*alpha, y);
    for (std::uint32_t x = 0; x < width; ++x)
    {
      r[x] = in[x].r;
      g[x] = in[x].g;
      b[x] = in[x].b;
      a[x] = in[x].a;
    }
  }
  return {red.release(), green.release(), blue.release(), alpha.release()};
}

} // namespace Kyb::IP
