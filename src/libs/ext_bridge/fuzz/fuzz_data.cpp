// Reads arbitrary bytes as a payload. The first byte gives the number (up to 8)
// of read operations that follow it; the rest is the payload, read with those
// operations in turn until it is used up or a read fails. Damage must end as a
// DataError, never as a crash, an overread or an allocation driven by a count.
#include "ext_data.h"
#include "ext_module_error.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using ExtModule::Data;

namespace
{

void readOne(Data& data, uint8_t operation)
{
  switch (operation % 25)
  {
  case 0:
    data.getBool();
    break;
  case 1:
    data.getChar();
    break;
  case 2:
    data.getByte();
    break;
  case 3:
    data.getShort();
    break;
  case 4:
    data.getUShort();
    break;
  case 5:
    data.getInt();
    break;
  case 6:
    data.getUInt();
    break;
  case 7:
    data.getInt64();
    break;
  case 8:
    data.getUInt64();
    break;
  case 9:
    data.getFloat();
    break;
  case 10:
    data.getDouble();
    break;
  case 11:
    data.getString();
    break;
  case 12:
  {
    char raw[4];
    data.get(raw, sizeof raw);
    break;
  }
  case 13:
  {
    std::vector<bool> v;
    data.getBoolVector(&v);
    break;
  }
  case 14:
  {
    std::vector<char> v;
    data.getCharVector(&v);
    break;
  }
  case 15:
  {
    std::vector<unsigned char> v;
    data.getByteVector(&v);
    break;
  }
  case 16:
  {
    std::vector<short> v;
    data.getShortVector(&v);
    break;
  }
  case 17:
  {
    std::vector<unsigned short> v;
    data.getUShortVector(&v);
    break;
  }
  case 18:
  {
    std::vector<int> v;
    data.getIntVector(&v);
    break;
  }
  case 19:
  {
    std::vector<unsigned int> v;
    data.getUIntVector(&v);
    break;
  }
  case 20:
  {
    std::vector<int64_t> v;
    data.getInt64Vector(&v);
    break;
  }
  case 21:
  {
    std::vector<uint64_t> v;
    data.getUInt64Vector(&v);
    break;
  }
  case 22:
  {
    std::vector<float> v;
    data.getFloatVector(&v);
    break;
  }
  case 23:
  {
    std::vector<double> v;
    data.getDoubleVector(&v);
    break;
  }
  default:
  {
    std::vector<std::string> v;
    data.getStringVector(&v);
    break;
  }
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
  if (size == 0)
    return 0;
  const size_t operations = std::min<size_t>(bytes[0] % 9, size - 1);
  const uint8_t* payload = bytes + 1 + operations;
  const size_t payloadSize = size - 1 - operations;
  Data data;
  data.addInternal(payload, unsigned(payloadSize));
  try
  {
    for (size_t step = 0; operations > 0 && step < 4 * payloadSize + 1; ++step)
      readOne(data, bytes[1 + step % operations]);
  }
  catch (const ExtModule::DataError&)
  {}
  // Reading never changes the buffer.
  if (data.getSize() != payloadSize)
    std::abort();
  return 0;
}
