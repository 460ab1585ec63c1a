#pragma once

// A small encoder for the lossless JPEG stream of DCS660 raw strips: two
// interleaved components, predictor 1, one Huffman table. Test fixtures only.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace KybTest
{
struct LosslessTable
{
  std::array<std::uint8_t, 16> counts{}; // codes per length 1 ... 16
  std::vector<std::uint8_t> symbols;
};

// Thirteen categories 0 ... 12, enough for any 12-bit difference.
inline LosslessTable standardTable()
{
  return {{0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
}

// Categories 0 ... 11 and 16: differences of category 12 are coded as raw 16-bit words.
inline LosslessTable wideTable()
{
  return {{0, 1, 5, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16}};
}

struct LosslessFrame
{
  unsigned int lines = 2016;
  unsigned int samples = 1524; // per component
  unsigned int wideLines = 0;  // leading lines coded with category 16 throughout
};

class LosslessEncoder
{
public:
  explicit LosslessEncoder(const LosslessTable& table) : m_table(table)
  {
    std::uint32_t code = 0;
    std::size_t k = 0;
    for (unsigned int length = 1; length <= 16; ++length, code <<= 1)
      for (unsigned int i = 0; i < table.counts[length - 1]; ++i, ++k, ++code)
      {
        m_code[table.symbols[k]] = code;
        m_length[table.symbols[k]] = length;
      }
  }

  // `values` holds lines × 2 × samples 12-bit values, components interleaved.
  std::vector<std::uint8_t> encode(const std::vector<std::uint16_t>& values, const LosslessFrame& frame)
  {
    m_out.clear();
    writeHeaders(frame);
    std::array<int, 2> lineStart{2048, 2048};
    for (unsigned int line = 0; line < frame.lines; ++line)
    {
      std::array<int, 2> predictor = lineStart;
      for (unsigned int pair = 0; pair < frame.samples; ++pair)
        for (unsigned int c = 0; c < 2; ++c)
        {
          const int value = values[(std::size_t{line} * frame.samples + pair) * 2 + c];
          writeDifference(value - predictor[c], line < frame.wideLines);
          if (pair == 0)
            lineStart[c] = value;
          predictor[c] = value;
        }
    }
    flushBits();
    m_out.insert(m_out.end(), {0xFF, 0xD9});
    return m_out;
  }

private:
  void put(std::initializer_list<int> bytes)
  {
    for (int b : bytes)
      m_out.push_back(static_cast<std::uint8_t>(b));
  }

  void writeHeaders(const LosslessFrame& f)
  {
    put({0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x20, 0x00});
    m_out.insert(m_out.end(), m_table.counts.begin(), m_table.counts.end());
    m_out.insert(m_out.end(), m_table.symbols.begin(), m_table.symbols.end());
    put({0xFF, 0xC3, 0x00, 0x0E, 12, int(f.lines >> 8), int(f.lines & 0xFF), int(f.samples >> 8), int(f.samples & 0xFF),
         2, 0, 0x11, 0, 1, 0x11, 0});
    put({0xFF, 0xDA, 0x00, 0x0A, 2, 0, 0, 1, 0, 1, 0, 0});
  }

  void writeDifference(int difference, bool wide)
  {
    unsigned int category = 0;
    for (int magnitude = std::abs(difference); magnitude > 0; magnitude >>= 1)
      ++category;
    if (wide || m_length[category] == 0)
    {
      writeBits(m_code[16], m_length[16]);
      writeBits(static_cast<std::uint16_t>(difference), 16);
      return;
    }
    writeBits(m_code[category], m_length[category]);
    if (category > 0)
      writeBits(static_cast<std::uint32_t>(difference < 0 ? difference + (1 << category) - 1 : difference), category);
  }

  void writeBits(std::uint32_t value, unsigned int count)
  {
    for (unsigned int i = count; i-- > 0;)
    {
      m_byte = static_cast<std::uint8_t>((m_byte << 1) | ((value >> i) & 1));
      if (++m_bits == 8)
        emitByte();
    }
  }

  void emitByte()
  {
    m_out.push_back(m_byte);
    if (m_byte == 0xFF)
      m_out.push_back(0x00);
    m_byte = 0;
    m_bits = 0;
  }

  void flushBits()
  {
    while (m_bits != 0)
      writeBits(1, 1);
  }

  LosslessTable m_table;
  std::array<std::uint32_t, 17> m_code{};
  std::array<unsigned int, 17> m_length{};
  std::vector<std::uint8_t> m_out;
  std::uint8_t m_byte = 0;
  unsigned int m_bits = 0;
};
} // namespace KybTest
