// Reads arbitrary bytes as a compressed stream: header checks, chunk lengths,
// deflate data and the header peek must fail cleanly, never crash or hang.

#include "kyb_zip_stream.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<char> first(bytes.begin(), bytes.end());
  std::vector<char> header;
  if (Kyb::ZipInStream::isZipStream(first))
    Kyb::ZipInStream::decompressHeader(first, header);

  std::istringstream source(bytes);
  Kyb::ZipInStream zip(&source, 10);
  char buffer[20000];
  // Small and large reads take different paths through the buffer.
  for (std::streamsize length = 1; zip.read(buffer, length) || zip.gcount() > 0; length = length * 7 % 20000 + 1)
  {}
  return 0;
}
