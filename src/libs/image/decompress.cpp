#include "decompress.h"

#include <array>
#include <cstdio>

namespace Kyb::ImageNS
{
namespace
{
// Error code groups; each failed check adds its number within the group.
constexpr int BUFFER_TOO_SMALL = 1;
constexpr int HEADER_ERROR = 256;
constexpr int START_OF_IMAGE = 16;
constexpr int HUFFMAN_TABLE = 32;
constexpr int FRAME_HEADER = 48;
constexpr int SCAN_HEADER = 64;
constexpr int LINE_ERROR = 512;
constexpr int INVALID_CODE = 2;
constexpr int VALUE_OUT_OF_RANGE = 3;

constexpr unsigned int MAX_SYMBOLS = 13;
// Difference categories beyond 16 would ask for more bits than the bit buffer holds.
constexpr unsigned int MAX_CATEGORY = 16;
constexpr unsigned int LOOKAHEAD_BITS = 8;
constexpr unsigned int REFILL_BELOW = 25;
constexpr std::uint16_t MAX_VALUE = 4095;
constexpr std::uint16_t FIRST_PREDICTOR = 2048;

struct HuffmanTable
{
  std::array<std::uint8_t, 17> counts{}; // per code length 1 ... 16
  std::array<std::uint8_t, MAX_SYMBOLS> symbols{};
  unsigned int symbolCount = 0;
  std::array<std::int32_t, 18> minCode{};
  std::array<std::int32_t, 18> maxCode{};
  std::array<std::int32_t, 18> valuePointer{};
  std::array<std::uint8_t, 256> lookLength{};
  std::array<std::uint8_t, 256> lookSymbol{};
};

// One decoding pass over one input buffer; the state lives on the caller's stack.
class LosslessDecoder
{
public:
  explicit LosslessDecoder(std::span<const std::uint8_t> input) : m_input(input) {}

  int readHeaders();
  int decodeLine(std::uint16_t* out, std::span<const std::uint16_t> curve);

private:
  int readStartOfImage();
  int readHuffmanTable();
  int readFrameHeader();
  int readScanHeader();
  bool buildTables();

  int byte() { return m_pos < m_input.size() ? m_input[m_pos++] : -1; }
  int word();
  int nextDataByte();
  void fill(unsigned int needed);
  unsigned int bits(unsigned int count);
  int decodeSymbol();

  std::span<const std::uint8_t> m_input;
  std::size_t m_pos = 0;
  std::uint32_t m_bitBuffer = 0;
  unsigned int m_bitCount = 0;
  HuffmanTable m_table;
  std::array<std::uint16_t, 2> m_lineStart{FIRST_PREDICTOR, FIRST_PREDICTOR};
};

int LosslessDecoder::word()
{
  const int high = byte();
  const int low = byte();
  return high < 0 || low < 0 ? -1 : high * 256 + low;
}

int LosslessDecoder::readHeaders()
{
  if (const int code = readStartOfImage())
    return HEADER_ERROR + START_OF_IMAGE + code;
  if (const int code = readHuffmanTable())
    return HEADER_ERROR + HUFFMAN_TABLE + code;
  if (const int code = readFrameHeader())
    return HEADER_ERROR + FRAME_HEADER + code;
  if (const int code = readScanHeader())
    return HEADER_ERROR + SCAN_HEADER + code;
  return 0;
}

int LosslessDecoder::readStartOfImage()
{
  if (byte() != 0xFF)
    return 1;
  if (byte() != 0xD8)
    return 2;
  return 0;
}

int LosslessDecoder::readHuffmanTable()
{
  if (byte() != 0xFF)
    return 1;
  if (byte() != 0xC4)
    return 2;
  if (word() != 0x0020)
    return 3;
  if (byte() != 0)
    return 4;
  for (unsigned int length = 1; length <= 16; ++length)
  {
    const int count = byte();
    if (count < 0 || m_table.symbolCount + count > MAX_SYMBOLS)
      return 5;
    m_table.counts[length] = static_cast<std::uint8_t>(count);
    m_table.symbolCount += count;
  }
  for (unsigned int i = 0; i < m_table.symbolCount; ++i)
  {
    const int symbol = byte();
    if (symbol < 0 || symbol > static_cast<int>(MAX_CATEGORY))
      return 6;
    m_table.symbols[i] = static_cast<std::uint8_t>(symbol);
  }
  return buildTables() ? 0 : 7;
}

int LosslessDecoder::readFrameHeader()
{
  if (byte() != 0xFF)
    return 1;
  if (byte() != 0xC3)
    return 2;
  if (word() != 0x000E)
    return 3;
  if (byte() != 12)
    return 4;
  const int lines = word();
  const int samples = word();
  if (lines != static_cast<int>(DCS660_LINES) || samples != static_cast<int>(DCS660_SAMPLES))
  {
    std::printf("ERROR: wrong image dimensions (%d %d)!\n", lines, samples);
    return 5;
  }
  if (byte() != 2)
    return 6;
  for (int component = 0; component < 2; ++component)
  {
    if (byte() != component)
      return 7;
    if (byte() != 0x11)
      return 8;
    byte(); // quantisation table: unused in lossless mode
  }
  return 0;
}

int LosslessDecoder::readScanHeader()
{
  if (byte() != 0xFF)
    return 1;
  if (byte() != 0xDA)
    return 2;
  if (word() != 0x000A)
    return 3;
  if (byte() != 2)
    return 4;
  for (int component = 0; component < 2; ++component)
  {
    if (byte() != component)
      return 5;
    if (byte() != 0)
      return 6;
  }
  if (byte() != 1)
    return 7;
  if (byte() != 0)
    return 8;
  if (byte() != 0)
    return 9;
  return 0;
}

// Canonical codes and decoding limits; false when the code lengths
// over-subscribe the code space (a code would not fit its length).
bool LosslessDecoder::buildTables()
{
  HuffmanTable& t = m_table;
  std::array<std::int32_t, MAX_SYMBOLS> codes{};
  std::array<std::uint8_t, MAX_SYMBOLS> sizes{};
  std::int32_t code = 0;
  unsigned int k = 0;
  for (unsigned int length = 1; length <= 16; ++length)
  {
    t.maxCode[length] = -1;
    if (t.counts[length] > 0)
    {
      t.valuePointer[length] = static_cast<std::int32_t>(k);
      t.minCode[length] = code;
    }
    for (unsigned int i = 0; i < t.counts[length]; ++i, ++k, ++code)
    {
      if (code >= (1 << length))
        return false;
      codes[k] = code;
      sizes[k] = static_cast<std::uint8_t>(length);
      t.maxCode[length] = code;
    }
    code <<= 1;
  }
  t.maxCode[17] = 0xFFFFF;
  for (unsigned int i = 0; i < t.symbolCount; ++i)
  {
    if (sizes[i] > LOOKAHEAD_BITS)
      continue;
    const unsigned int spare = LOOKAHEAD_BITS - sizes[i];
    const unsigned int first = static_cast<unsigned int>(codes[i]) << spare;
    for (unsigned int r = 0; r < (1u << spare); ++r)
    {
      t.lookLength[first + r] = sizes[i];
      t.lookSymbol[first + r] = t.symbols[i];
    }
  }
  return true;
}

// A data byte, or -1 at a marker or the end of the input; the cursor stays on a marker.
int LosslessDecoder::nextDataByte()
{
  if (m_pos >= m_input.size())
    return -1;
  const std::uint8_t value = m_input[m_pos];
  if (value != 0xFF)
  {
    ++m_pos;
    return value;
  }
  if (m_pos + 1 < m_input.size() && m_input[m_pos + 1] == 0x00)
  {
    m_pos += 2;
    return 0xFF;
  }
  return -1;
}

void LosslessDecoder::fill(unsigned int needed)
{
  while (m_bitCount < REFILL_BELOW)
  {
    int value = nextDataByte();
    if (value < 0)
    {
      if (m_bitCount >= needed)
        return;
      value = 0;
    }
    m_bitBuffer = (m_bitBuffer << 8) | static_cast<std::uint32_t>(value);
    m_bitCount += 8;
  }
}

unsigned int LosslessDecoder::bits(unsigned int count)
{
  fill(count);
  m_bitCount -= count;
  return (m_bitBuffer >> m_bitCount) & ((1u << count) - 1);
}

int LosslessDecoder::decodeSymbol()
{
  const HuffmanTable& t = m_table;
  fill(LOOKAHEAD_BITS);
  const unsigned int look = (m_bitBuffer >> (m_bitCount - LOOKAHEAD_BITS)) & 0xFF;
  if (const unsigned int length = t.lookLength[look]; length > 0)
  {
    m_bitCount -= length;
    return t.lookSymbol[look];
  }
  m_bitCount -= LOOKAHEAD_BITS;
  std::int32_t code = static_cast<std::int32_t>(look);
  unsigned int length = LOOKAHEAD_BITS;
  while (code > t.maxCode[length])
  {
    code = (code << 1) | static_cast<std::int32_t>(bits(1));
    ++length;
  }
  if (length > 16)
    return -1;
  const std::int32_t index = t.valuePointer[length] + code - t.minCode[length];
  if (index < 0 || index >= static_cast<std::int32_t>(t.symbolCount))
    return -1;
  return t.symbols[index];
}

int LosslessDecoder::decodeLine(std::uint16_t* out, std::span<const std::uint16_t> curve)
{
  std::array<std::uint16_t, 2> predictor = m_lineStart;
  for (unsigned int pair = 0; pair < DCS660_SAMPLES; ++pair)
  {
    for (unsigned int component = 0; component < 2; ++component)
    {
      const int category = decodeSymbol();
      if (category < 0)
        return INVALID_CODE;
      std::int32_t difference = 0;
      if (category == static_cast<int>(MAX_CATEGORY))
        difference = static_cast<std::int32_t>(bits(MAX_CATEGORY));
      else if (category > 0)
      {
        const std::int32_t value = static_cast<std::int32_t>(bits(category));
        difference = value < (1 << (category - 1)) ? value - ((1 << category) - 1) : value;
      }
      const auto result = static_cast<std::uint16_t>(predictor[component] + difference);
      if (result > MAX_VALUE)
        return VALUE_OUT_OF_RANGE;
      *out++ = curve[result];
      if (pair == 0)
        m_lineStart[component] = result;
      predictor[component] = result;
    }
  }
  return 0;
}
} // namespace

int UncompressImage(std::span<const std::uint8_t> input, std::span<std::uint16_t> output,
                    std::span<const std::uint16_t> curve)
{
  if (output.size() < std::size_t{DCS660_LINES} * DCS660_ROW_VALUES || curve.size() < DCS660_CURVE_SIZE)
    return BUFFER_TOO_SMALL;
  LosslessDecoder decoder(input);
  if (const int code = decoder.readHeaders())
    return code;
  for (unsigned int line = 0; line < DCS660_LINES; ++line)
    if (const int code = decoder.decodeLine(output.data() + std::size_t{line} * DCS660_ROW_VALUES, curve))
      return LINE_ERROR + code;
  return 0;
}
} // namespace Kyb::ImageNS
