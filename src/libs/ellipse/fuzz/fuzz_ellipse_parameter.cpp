// The parameter record as it arrives from a peer: any 48 bytes are either
// refused or read into a record that writes the very same bytes back.
#include "../ellipse_parameter.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size != Kyb::EllipseParameter::WIRE_SIZE)
    return 0;
  Kyb::EllipseParameter::Bytes bytes;
  std::memcpy(bytes.data(), data, size);
  Kyb::EllipseParameter parameter;
  if (!parameter.fromBytes(bytes))
    return 0;
  if (parameter.toBytes() != bytes)
    std::abort();
  return 0;
}
