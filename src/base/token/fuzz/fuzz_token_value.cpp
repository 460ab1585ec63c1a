// Reads arbitrary bytes as a stream of value records and shows each value
// with a format parsed from the input. Damaged records must surface as a
// StreamException and leave an invalid value; no format text may crash.
// The first byte is the length of the format text that follows it.
#include "io_istream.h"
#include "kyb_unit.h"
#include "token_format.h"
#include "token_value.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size == 0)
    return 0;
  const std::size_t formatLength = std::min<std::size_t>(data[0], size - 1);
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  Kyb::TokenFormat format(QString::fromUtf8(bytes, static_cast<qsizetype>(formatLength)));
  format.toString();

  std::istringstream in(std::string(bytes + formatLength, size - 1 - formatLength));
  Kyb::Value value(QStringLiteral("before"));
  bool loading = false;
  try
  {
    Kyb::IO::InStream reader(&in);
    for (unsigned record = 0; record < 32; ++record)
    {
      loading = true;
      value.load(&reader);
      loading = false;
      value.toString(format);
      const Kyb::Value copy = value;
      (void)(copy == value);
    }
  }
  catch (const Kyb::IO::StreamException&)
  {
    if (loading && value != Kyb::Value::INVALID)
      __builtin_trap(); // a failed load must not leave a partial value
  }
  // Identifiers from the input may have created derived units.
  Kyb::UnitDiff::clearUnits();
  return 0;
}
