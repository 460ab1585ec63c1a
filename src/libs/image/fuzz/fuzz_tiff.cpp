// Feeds arbitrary bytes to every TIFF reader of the image classes, and as a
// description text to the attribute comment parser.
#include "fuzz_memory_file.h"
#include "image16.h"
#include "image32.h"
#include "image8.h"
#include "imagecolor.h"

#include "kyb_tstring.h"

#include <cstdint>

namespace
{
struct Grey8 : Kyb::Image8
{
  using Image::parseTiffComment;
  using Image8::loadTiff;
  using Image8::loadTiffHeader;
};
struct Grey16 : Kyb::Image16
{
  using Image16::loadTiff;
  using Image16::loadTiffHeader;
};
struct Grey32 : Kyb::Image32
{
  using Image32::loadTiff;
  using Image32::loadTiffHeader;
};
struct Colour : Kyb::ImageColor
{
  using ImageColor::loadTiffComplete;
  using ImageColor::loadTiffHeader;
  using ImageColor::loadTiffScanline;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (const MemoryFile file(data, size); file.isOpen())
  {
    file.readWith<Grey8>(&Grey8::loadTiff);
    file.readWith<Grey8>(&Grey8::loadTiffHeader);
    file.readWith<Grey16>(&Grey16::loadTiff);
    file.readWith<Grey16>(&Grey16::loadTiffHeader);
    file.readWith<Grey32>(&Grey32::loadTiff);
    file.readWith<Grey32>(&Grey32::loadTiffHeader);
    file.readWith<Colour>(&Colour::loadTiffScanline);
    file.readWith<Colour>(&Colour::loadTiffComplete);
    file.readWith<Colour>(&Colour::loadTiffHeader);
  }
  Grey8 image;
  image.parseTiffComment(Kyb::TString(reinterpret_cast<const char*>(data), size));
  return 0;
}
