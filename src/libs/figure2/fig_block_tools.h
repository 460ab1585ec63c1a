#pragma once

#include "fig_global.h"

#include <cstdint>

namespace Kyb
{
namespace IO
{
class InStream;
}

namespace Fig2
{
// Opens the next block and returns its version; a version above maxVersion
// throws IO::StreamException "wrong block version" (the block stays open).
KYBFIGURE2_EXPORT std::uint32_t openBlockUpTo(IO::InStream& stream, std::uint32_t maxVersion);

// Throws IO::StreamException "wrong block size" unless `count` records of
// `recordSize` bytes fit into the rest of the open block, so that counts read
// from a file never drive an allocation beyond the data that is really there.
KYBFIGURE2_EXPORT void checkRecordsFit(const IO::InStream& stream, std::uint64_t consumed, std::uint64_t count,
                                       std::uint64_t recordSize);

// Counts the depth of a recursive load on this thread; construction beyond
// `limit` levels throws IO::StreamException "nesting too deep", so a crafted
// file cannot overflow the stack. One counter per kind of recursion.
class KYBFIGURE2_EXPORT NestingGuard
{
public:
  NestingGuard(int& depth, int limit);
  ~NestingGuard();
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

private:
  int& m_depth;
};

} // namespace Fig2
} // namespace Kyb
