#pragma once

#include "io_stream.h"

#include <QString>
#include <sstream>
#include <string>

namespace IOTest
{
// The text of the StreamException that `action` throws; empty when none.
template <typename Action>
QString streamError(Action action)
{
  try
  {
    action();
  }
  catch (const Kyb::IO::StreamException& e)
  {
    return e.getText();
  }
  return QString();
}

// Bytes from hexadecimal pairs separated by blanks: "CE AB 01".
inline std::string bytes(const char* hex)
{
  std::istringstream in(hex);
  std::string result;
  unsigned value = 0;
  while (in >> std::hex >> value)
    result.push_back(static_cast<char>(value));
  return result;
}

// A stream of type "CAD-SECTION", version 3, short header, dated 2010-02-05
// 08:00:00 UTC, holding one block of version 1 with the unsigned 258 and "Hi".
inline std::string workedExample()
{
  return bytes("4B 79 62 2D 56 35 2E 78 00 48 45 41 44 45 52 00"
               " 43 41 44 2D 53 45 43 54 49 4F 4E 00 00 00 00 00"
               " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
               " 03 00 00 00 0D 0A 00 0A 00 0D 00 0A 0D 00 00 00"
               " 00 D0 6B 4B 48 00 00 00 CE AB 01 00 0C 00 00 00"
               " 02 01 00 00 02 00 00 80 48 00 69 00 1B 02");
}

inline constexpr std::uint32_t WORKED_EXAMPLE_DATE = 1265356800; // 2010-02-05 08:00:00 UTC
inline constexpr std::size_t MAIN_HEADER_SIZE = 72;
} // namespace IOTest
