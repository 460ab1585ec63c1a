// Reads arbitrary bytes as tar archives: once as the compressed archive itself
// and once as the tar content behind a valid gzip stream, so that the header
// parsing is reached without the fuzzer having to find valid deflate data.

#include "kyb_compress.h"
#include "kyb_zipped_tar.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t MAX_INFLATED = 1 << 20;

void readAll(const Kyb::StructVector<unsigned char>& archive)
{
  const Kyb::ZippedTarReader reader(archive, MAX_INFLATED);
  QString name;
  std::vector<unsigned char> content;
  for (unsigned i = 0; i < reader.size(); ++i)
  {
    reader.getFile(i, &name, &content);
    Kyb::ZippedTarReader::isSafeEntryName(name);
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Kyb::StructVector<unsigned char> bytes;
  bytes.resize(uint32_t(size));
  if (size)
    std::memcpy(bytes.data(), data, size);
  readAll(bytes);

  Kyb::StructVector<unsigned char> archive;
  {
    Kyb::Compress compress(Kyb::Compress::GZIP, &archive);
    compress.write(data, unsigned(size));
    compress.flush();
  }
  readAll(archive);
  return 0;
}
