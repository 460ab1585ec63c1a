// Feeds arbitrary bytes to the Kodak camera raw readers, to the DCS660
// lossless decoder and to the camera description parser.
#include "decompress.h"
#include "fuzz_memory_file.h"
#include "image16.h"
#include "image8.h"
#include "image_dcs.h"

#include "kyb_tstring.h"

#include <cstdint>
#include <vector>

namespace
{
struct Raw16 : Kyb::Image16
{
  using Image16::loadDCS660;
  using Image16::loadDCS660Header;
  using Image16::loadDCS760DCR;
  using Image16::loadDCS760DCRHeader;
};
struct Raw8 : Kyb::Image8
{
  using Image8::loadTiff;
};

void decode(const uint8_t* data, size_t size)
{
  static std::vector<std::uint16_t> output(std::size_t{Kyb::ImageNS::DCS660_LINES} * Kyb::ImageNS::DCS660_ROW_VALUES);
  static const std::vector<std::uint16_t> curve(Kyb::ImageNS::DCS660_CURVE_SIZE, 1);
  Kyb::ImageNS::UncompressImage({data, size}, output, curve);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // A raw lossless JPEG stream starts with its start marker; anything else is a file.
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8)
  {
    decode(data, size);
    return 0;
  }
  if (const MemoryFile file(data, size); file.isOpen())
  {
    file.readWith<Raw16>(&Raw16::loadDCS660);
    file.readWith<Raw16>(&Raw16::loadDCS660Header);
    file.readWith<Raw16>(&Raw16::loadDCS760DCR);
    file.readWith<Raw16>(&Raw16::loadDCS760DCRHeader);
    file.readWith<Raw8>(&Raw8::loadTiff);
  }
  Raw16 image;
  Kyb::ImageNS::parseKodakDescription(image, Kyb::TString(reinterpret_cast<const char*>(data), size));
  return 0;
}
