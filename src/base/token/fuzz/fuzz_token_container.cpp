// Loads arbitrary bytes as a stored token container. Every damage must surface
// as a StreamException: no crash and no allocation driven by a stored count.
#include "io_istream.h"
#include "token_container.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try
  {
    Kyb::IO::InStream reader(&in);
    Kyb::TokenContainer container;
    container.load(&reader);
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
