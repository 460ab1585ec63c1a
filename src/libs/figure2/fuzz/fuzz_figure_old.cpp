// Reads arbitrary bytes as records of the previous figure generation: an
// element record with its children, an image record, a legend record and a
// chart record. Every damage must surface as a StreamException: no crash, no
// read past a buffer and no allocation driven by a count field alone.
#include "fig_element.h"
#include "fig_image_data.h"
#include "fig_import.h"
#include "image.h"
#include "io_istream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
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
    std::unique_ptr<Kyb::Fig2::Element>(Kyb::Fig2::Import::importElement(&stream));
    Kyb::Fig2::Import::importImageVariable(stream);
    Kyb::Fig2::Import::importLegendVariable(stream);
    Kyb::Fig2::Import::importChartVariable(stream);
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
