// Reads arbitrary bytes as an own image stream or compressed image file, and
// as the inflated payload of a compressed image. Damage must end as a false
// result: no crash, no read past a buffer, no allocation that a size field
// alone asks for. The first byte chooses the image class and the path.
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include "kyb_compress.h"
#include "kyb_error.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace
{
std::unique_ptr<Kyb::Image> imageOfClass(unsigned choice)
{
  switch (choice % 4)
  {
  case 0:
    return std::make_unique<Kyb::Image8>();
  case 1:
    return std::make_unique<Kyb::Image16>();
  case 2:
    return std::make_unique<Kyb::Image32>();
  default:
    return std::make_unique<Kyb::ImageColor>();
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const unsigned choice = data[0];
  const std::unique_ptr<Kyb::Image> image = imageOfClass(choice);
  if (choice & 4)
  {
    Kyb::StructVector<unsigned char> payload;
    {
      Kyb::Compress compress(&payload);
      compress.write(data + 1, unsigned(size - 1));
      compress.flush();
    }
    image->uncompressImage(payload);
    return 0;
  }
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  Kyb::ErrorLog log;
  image->loadStream(&in, &log, -1, -1);
  return 0;
}
