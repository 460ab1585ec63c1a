#pragma once

#include "parse_global.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace Kyb
{
template <class T>
class StructVector;

// Decodes the Base64 text of a binary value: payload, flag (0 plain, else
// zlib), CRC-16/XMODEM of payload and flag, low byte first. Replaces data and
// tells whether the payload was compressed. Throws ParamError for a damaged
// block and for data inflating beyond maxSize.
KYBPARSE_EXPORT void decodeBinaryBlock(const std::string& base64, StructVector<unsigned char>* data,
                                       std::uint32_t maxSize, bool* compressed = nullptr);

// The style bits of the font style words ("italic", "bold", "light",
// "demi_bold", "black"); ParamError "unknown font style: %1" for any other word.
KYBPARSE_EXPORT std::uint32_t fontStyleBits(const std::vector<QString>& words);
// The words of the style bits that are set, in the order above.
KYBPARSE_EXPORT std::vector<QString> fontStyleWords(std::uint32_t style);

} // namespace Kyb
