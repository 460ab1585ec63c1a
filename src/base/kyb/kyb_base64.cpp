#include "kyb_base64.h"

#include <algorithm>
#include <new>

namespace Kyb
{
namespace
{
constexpr int NOT_IN_ALPHABET = -1;

constexpr std::array<int, 256> makeDecodeTable()
{
  std::array<int, 256> table{};
  table.fill(NOT_IN_ALPHABET);
  for (int value = 0; value < 64; ++value)
    table[static_cast<unsigned char>(Base64::_code_table[value])] = value;
  return table;
}
constexpr std::array<int, 256> DECODE_TABLE = makeDecodeTable();

constexpr std::array<std::uint16_t, 256> makeCrcTable()
{
  std::array<std::uint16_t, 256> table{};
  for (unsigned int byte = 0; byte < 256; ++byte)
  {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    table[byte] = crc;
  }
  return table;
}

// Makes room for count more elements; sizes are 32-bit like the vector's.
unsigned char* appendSpace(StructVector<unsigned char>* output, std::uint64_t count)
{
  const std::uint64_t newSize = std::uint64_t(output->size()) + count;
  if (newSize > UINT32_MAX)
    throw std::bad_alloc();
  const std::uint32_t oldSize = output->size();
  output->resize(static_cast<std::uint32_t>(newSize));
  return output->data() + oldSize;
}
} // namespace

const std::array<std::uint16_t, 256> CRC16::_crc_table = makeCrcTable();

void Base64::encodeBlock(const unsigned char* source, unsigned char* destination, int validBytes)
{
  const unsigned char b0 = source[0];
  const unsigned char b1 = validBytes > 1 ? source[1] : 0;
  const unsigned char b2 = validBytes > 2 ? source[2] : 0;
  destination[0] = _code_table[b0 >> 2];
  destination[1] = _code_table[((b0 & 0x03) << 4) | (b1 >> 4)];
  destination[2] = validBytes > 1 ? _code_table[((b1 & 0x0f) << 2) | (b2 >> 6)] : '=';
  destination[3] = validBytes > 2 ? _code_table[b2 & 0x3f] : '=';
}

void Base64::decodeBlock(const unsigned char* values, unsigned char* destination)
{
  destination[0] = static_cast<unsigned char>((values[0] << 2) | (values[1] >> 4));
  destination[1] = static_cast<unsigned char>(((values[1] & 0x0f) << 4) | (values[2] >> 2));
  destination[2] = static_cast<unsigned char>(((values[2] & 0x03) << 6) | values[3]);
}

void Base64::encode(const StructVector<unsigned char>& input, StructVector<unsigned char>* output)
{
  const std::uint32_t size = input.size();
  unsigned char* out = appendSpace(output, (std::uint64_t(size) + 2) / 3 * 4);
  for (std::uint32_t i = 0; i < size; i += 3, out += 4)
    encodeBlock(input.data() + i, out, static_cast<int>(std::min<std::uint32_t>(3, size - i)));
}

void Base64::decode(const StructVector<unsigned char>& input, StructVector<unsigned char>* output)
{
  const std::uint32_t size = input.size();
  const std::uint32_t oldSize = output->size();
  unsigned char* const begin = appendSpace(output, (std::uint64_t(size) + 3) / 4 * 3);
  unsigned char* out = begin;
  for (std::uint32_t i = 0; i < size; i += 4)
  {
    unsigned char values[4] = {0, 0, 0, 0};
    int deliver = 3;
    for (std::uint32_t k = 0; k < 4; ++k)
    {
      const int value = i + k < size ? DECODE_TABLE[input[i + k]] : NOT_IN_ALPHABET;
      if (value == NOT_IN_ALPHABET)
        deliver = std::max(1, deliver - 1);
      else
        values[k] = static_cast<unsigned char>(value);
    }
    unsigned char bytes[3];
    decodeBlock(values, bytes);
    out = std::copy_n(bytes, deliver, out);
  }
  output->resize(oldSize + static_cast<std::uint32_t>(out - begin));
}

std::uint16_t CRC16::compute(const StructVector<unsigned char>& data)
{
  std::uint16_t crc = 0;
  for (const unsigned char byte : data)
    crc = static_cast<std::uint16_t>((crc << 8) ^ _crc_table[byte ^ (crc >> 8)]);
  return crc;
}

} // namespace Kyb
