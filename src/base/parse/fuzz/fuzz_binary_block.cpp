// Binary values of parameter texts: arbitrary Base64 text, and blocks with a
// valid checksum so that damaged and hostile zlib streams reach the inflater.
#include "kyb_param_error.h"
#include "kyb_parser_cache.h"

#include "kyb_base64.h"
#include "kyb_struct_vector.h"

#include <cstdint>
#include <string>

namespace
{
// The Base64 text of a block made of the input (payload and flag) and its checksum.
std::string withChecksum(const uint8_t* data, size_t size)
{
  Kyb::StructVector<unsigned char> block;
  for (size_t i = 0; i < size; ++i)
    block.push_back(data[i]);
  const std::uint16_t crc = Kyb::CRC16::compute(block);
  block.push_back(static_cast<unsigned char>(crc & 0xff));
  block.push_back(static_cast<unsigned char>(crc >> 8));
  Kyb::StructVector<unsigned char> base64;
  Kyb::Base64::encode(block, &base64);
  return std::string(reinterpret_cast<const char*>(base64.data()), base64.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size == 0 || size > 1 << 20)
    return 0;
  // The first byte chooses the form of the rest.
  const std::string text =
      data[0] & 1 ? withChecksum(data + 1, size - 1) : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  Kyb::ParserCache cache;
  cache.add(QStringLiteral("b"), text);
  Kyb::StructVector<unsigned char> out;
  try
  {
    cache.getBinary(QStringLiteral("b"), &out, 1 << 24);
  }
  catch (const Kyb::ParamError&)
  {}
  return 0;
}
