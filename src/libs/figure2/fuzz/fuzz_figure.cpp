// Reads arbitrary bytes as a figure file. Every damage must surface as a
// StreamException: no crash, no read past a buffer, no allocation driven by a
// count field alone, and no programming error from file data.
#include "fig_figure.h"
#include "io_istream.h"
#include "io_ostream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream source(std::string(reinterpret_cast<const char*>(data), size));
  try
  {
    Kyb::IO::InStream stream(&source);
    if (!stream.isInit())
      return 0;
    Kyb::Fig2::Figure figure;
    figure.load(stream, -1, -1);
    // A figure that loaded must also write and dump without trouble.
    std::ostringstream bytes;
    Kyb::IO::OutStream out(&bytes, QString::fromLatin1(Kyb::Fig2::Figure::FILE_TYPE_ID), 1);
    figure.save(out, -1, -1);
    figure.toString();
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
