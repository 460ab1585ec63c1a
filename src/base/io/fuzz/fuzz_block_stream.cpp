// Reads arbitrary bytes as a block stream. Every damage must surface as a
// StreamException: no crash, no read past a buffer, no allocation driven by a
// size field alone. The first byte chooses the order of typed reads.
#include "io_istream.h"
#include "kyb_color.h"
#include "kyb_tstring.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
// Large blocks are read straight into the caller's memory when one read takes
// the whole block: that path verifies the checksum as the bytes arrive.
void readWholeBlock(Kyb::IO::InStream& reader)
{
  const std::uint32_t size = reader.getBlockSize();
  if (size > (1u << 20))
    return;
  std::string bytes(size, '\0');
  reader.readData(bytes.data(), size);
}

void readValue(Kyb::IO::InStream& reader, unsigned kind)
{
  switch (kind % 9)
  {
  case 0:
  {
    QString text;
    reader.readString(&text);
    break;
  }
  case 1:
  {
    Kyb::TString text;
    reader.readString(&text);
    break;
  }
  case 2:
  {
    unsigned int value;
    reader.readUInt(&value);
    break;
  }
  case 3:
  {
    double value;
    reader.readDouble(&value);
    break;
  }
  case 4:
  {
    Kyb::Time value;
    reader.readTime(&value);
    break;
  }
  case 5:
  {
    Kyb::Color value;
    reader.readColor(&value);
    break;
  }
  case 6:
  {
    char bytes[16];
    reader.readData(bytes, sizeof bytes);
    break;
  }
  case 7:
    readWholeBlock(reader);
    break;
  default:
    reader.externalReadIsNotGood(3);
    break;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const unsigned pattern = data[0];
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try
  {
    Kyb::IO::InStream reader(&in, pattern & 1, 5);
    for (unsigned block = 0; block < 64; ++block)
    {
      if (pattern & 2) // typed reads outside blocks consume implicit blocks
      {
        readValue(reader, (pattern + block) % 7); // 7 and 8 need an open block
        continue;
      }
      reader.openBlock();
      for (unsigned value = 0; value < 8; ++value)
        readValue(reader, (pattern >> 2) + value * 3 + block);
      reader.closeBlock();
    }
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
