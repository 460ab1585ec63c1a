// Reads arbitrary bytes as the blocks and text records of the colour legend
// classes. Damage must end as a stream error or a failed text stream: no
// crash, no read past a buffer, no allocation that a count alone asks for.
// The first byte chooses the reader; block input follows a valid stream header.
#include "leg_histogram.h"
#include "leg_legend.h"
#include "leg_tolerance.h"
#include "leg_unit_data.h"

#include "io_istream.h"
#include "io_ostream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{
const std::string& streamHeader()
{
  static const std::string header = [] {
    std::ostringstream bytes;
    Kyb::IO::OutStream out(&bytes, QStringLiteral("LEGEND-FUZZ"), 1);
    out.close();
    return bytes.str();
  }();
  return header;
}

template <class T>
void readBlocks(const std::string& bytes)
{
  std::istringstream input(streamHeader() + bytes);
  Kyb::IO::InStream in(&input);
  T value;
  value.load(&in);
}

template <class T>
void readText(const std::string& text)
{
  std::istringstream in(text);
  T value;
  in >> value;
}

void readToleranceDataBlock(const std::string& bytes)
{
  std::istringstream input(streamHeader() + bytes);
  Kyb::IO::InStream in(&input);
  Kyb::Legend2::ToleranceData data;
  data.loadStream(&in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  try
  {
    switch (data[0] % 12)
    {
    case 0:
      readBlocks<Kyb::Legend2::Legend>(rest);
      break;
    case 1:
      readBlocks<Kyb::Legend2::Data>(rest);
      break;
    case 2:
      readBlocks<Kyb::Legend2::LUT>(rest);
      break;
    case 3:
      readBlocks<Kyb::Legend2::ToleranceParams>(rest);
      break;
    case 4:
      readBlocks<Kyb::Legend2::HistogramData>(rest);
      break;
    case 5:
      readBlocks<Kyb::UnitData>(rest);
      break;
    case 6:
      readToleranceDataBlock(rest);
      break;
    case 7:
      readText<Kyb::Legend2::Legend>(rest);
      break;
    case 8:
      readText<Kyb::Legend2::ToleranceParams>(rest);
      break;
    case 9:
      readText<Kyb::Legend2::HistogramData>(rest);
      break;
    case 10:
      readText<Kyb::Legend2::LUT>(rest);
      break;
    default:
      readText<Kyb::UnitData>(rest);
      break;
    }
  }
  catch (const Kyb::IO::StreamException&)
  {}
  return 0;
}
