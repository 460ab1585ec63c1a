// Reads arbitrary bytes as a PNG stream into the grey or the colour class,
// whole or header only, and writes what was read: libpng errors must end as
// logged failures, never as a crash or an unbounded allocation.

#include "image8.h"
#include "imagecolor.h"

#include "kyb_error.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
struct Reader8 : Kyb::Image8
{
  using Kyb::Image8::loadPNGStream;
};

struct ReaderColor : Kyb::ImageColor
{
  using Kyb::ImageColor::loadPNGStream;
};

template <class Reader>
void readAndWrite(const std::string& bytes, bool headerOnly)
{
  std::istringstream in(bytes);
  Reader image;
  Kyb::ErrorLog log;
  if (image.loadPNGStream(&in, &log, headerOnly) && !headerOnly)
  {
    std::ostringstream out;
    image.savePNGStream(&out, &log, 1);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const unsigned mode = data[0] % 4;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode < 2)
    readAndWrite<Reader8>(bytes, mode == 1);
  else
    readAndWrite<ReaderColor>(bytes, mode == 3);
  return 0;
}
