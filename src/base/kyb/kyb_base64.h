#pragma once

#include "kyb_global.h"
#include "kyb_struct_vector.h"

#include <array>
#include <cstdint>

namespace Kyb
{
// RFC 4648 Base64 with '=' padding, for binary payloads inside text.
class KYB_EXPORT Base64
{
public:
  Base64& operator=(const Base64&) { return *this; }

  // Appends the Base64 text of input to output (no line breaks).
  static void encode(const StructVector<unsigned char>& input, StructVector<unsigned char>* output);
  // Appends the decoded bytes to output. Lenient: a character outside the
  // alphabet counts as padding in its group of four; nothing is skipped.
  static void decode(const StructVector<unsigned char>& input, StructVector<unsigned char>* output);

  static constexpr char _code_table[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

private:
  Base64() = default;

  static void encodeBlock(const unsigned char* source, unsigned char* destination, int validBytes);
  static void decodeBlock(const unsigned char* values, unsigned char* destination);
};

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, no reflection, no final XOR.
class KYB_EXPORT CRC16
{
public:
  CRC16& operator=(const CRC16&) { return *this; }

  static std::uint16_t compute(const StructVector<unsigned char>& data);

  static const std::array<std::uint16_t, 256> _crc_table;

private:
  CRC16() = default;
};

} // namespace Kyb
