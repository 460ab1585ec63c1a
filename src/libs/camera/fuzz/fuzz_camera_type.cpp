// Reads arbitrary bytes as a camera: the first byte chooses the one-line text
// form or a camera stream. Damage must end as a failed text read or a logged
// stream error, never as a crash or an allocation driven by a size field.
#include "kyb_camera_type.h"

#include "io_istream.h"
#include "kyb_error.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  Kyb::CameraType camera;
  if (data[0] & 1)
  {
    in >> camera;
    return 0;
  }
  try
  {
    Kyb::IO::InStream stream(&in);
    Kyb::ErrorLog log;
    while (camera.load(&stream, &log))
    {}
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
