// Reads arbitrary bytes as a calibration file. Every damage must end in a
// message through the log and a false result: no crash, no process end, no
// allocation driven by a count from the file alone.
#include "KybCalibration.h"

#include "kyb_error.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Kyb::Cal::Calibration calibration(QStringLiteral("fuzz.cal"));
  Kyb::ErrorLog log;
  calibration.loadStream(&in, &log, -1, -1);
  return 0;
}
