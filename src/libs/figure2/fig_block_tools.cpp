#include "fig_block_tools.h"

#include "fig_stream_support.h"
#include "io_istream.h"
#include "kyb_translator.h"

namespace Kyb::Fig2
{
std::uint32_t openBlockUpTo(IO::InStream& stream, std::uint32_t maxVersion)
{
  stream.openBlock();
  const std::uint32_t version = stream.getBlockVersion();
  if (version > maxVersion)
    StreamSupport::throwWrongBlockVersion();
  return version;
}

void checkRecordsFit(const IO::InStream& stream, std::uint64_t consumed, std::uint64_t count, std::uint64_t recordSize)
{
  const std::uint64_t size = stream.getBlockSize();
  const std::uint64_t left = consumed <= size ? size - consumed : 0;
  if (recordSize != 0 && count > left / recordSize)
    throw IO::StreamException(translate("Figure_err", "wrong block size"));
}

NestingGuard::NestingGuard(int& depth, int limit) : m_depth(depth)
{
  if (m_depth >= limit)
    throw IO::StreamException(translate("Figure_err", "nesting too deep"));
  ++m_depth;
}

NestingGuard::~NestingGuard()
{
  --m_depth;
}

} // namespace Kyb::Fig2
