#pragma once

#include "io_istream.h"
#include "io_ostream.h"

#include <sstream>
#include <string>

namespace AbmTest
{
// A whole block stream written by write(out).
template <class Write>
std::string writeStream(Write write)
{
  std::ostringstream bytes;
  Kyb::IO::OutStream out(&bytes, "ABM-TEST", 1);
  write(out);
  out.close();
  return bytes.str();
}

// One block of the given size and version filled by write(out).
template <class Write>
std::string writeBlock(std::uint32_t size, std::uint32_t version, Write write)
{
  return writeStream([&](Kyb::IO::OutStream& out) {
    out.beginBlock(size, version);
    write(out);
    out.endBlock();
  });
}
} // namespace AbmTest
