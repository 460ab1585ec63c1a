// Reads arbitrary bytes as JPEG: the first byte chooses the class and the
// path (buffer with attribute header, or file through a descriptor); libjpeg
// errors, damaged streams and absurd headers must fail cleanly.

#include "image8.h"
#include "imagecolor.h"

#include "kyb_error.h"
#include "kyb_struct_vector.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
struct Reader8 : Kyb::Image8
{
  using Kyb::Image8::loadJPEG;
  using Kyb::Image8::loadJPEGHeader;
};

struct ReaderColor : Kyb::ImageColor
{
  using Kyb::ImageColor::loadJPEG;
  using Kyb::ImageColor::loadJPEGHeader;
};

template <class Reader>
void readFile(const uint8_t* data, size_t size, bool headerOnly)
{
  const int descriptor = memfd_create("fuzz_jpeg", MFD_CLOEXEC);
  if (descriptor < 0 || write(descriptor, data, size) != ssize_t(size) || lseek(descriptor, 0, SEEK_SET) != 0)
  {
    if (descriptor >= 0)
      close(descriptor);
    return;
  }
  Reader image;
  Kyb::ErrorLog log;
  if (headerOnly)
    image.loadJPEGHeader(descriptor, &log);
  else
    image.loadJPEG(descriptor, &log);
  close(descriptor);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1)
    return 0;
  const unsigned mode = data[0] % 6;
  ++data;
  --size;
  if (mode < 2)
  {
    Kyb::StructVector<unsigned char> buffer;
    buffer.resize(uint32_t(size));
    if (size)
      std::memcpy(buffer.data(), data, size);
    if (mode == 0)
    {
      Kyb::Image8 image;
      if (image.readJPEGFromBuffer(buffer))
        image.writeJPEGToBuffer(&buffer, 75);
    }
    else
    {
      Kyb::ImageColor image;
      if (image.readJPEGFromBuffer(buffer))
        image.writeJPEGToBuffer(&buffer, 75);
    }
  }
  else if (mode < 4)
  {
    readFile<Reader8>(data, size, mode == 3);
  }
  else
  {
    readFile<ReaderColor>(data, size, mode == 5);
  }
  return 0;
}
