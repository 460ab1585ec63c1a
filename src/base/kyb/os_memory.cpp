#include "kyb_os.h"

#include "os_kib.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace Kyb
{
namespace
{
// KiB handed out by the block operations. Only atomic adds change it, so the
// block operations need no lock.
std::atomic<int> allocatedKiB{0};
std::atomic<int> limitKiB{INT_MAX};
std::atomic<int> memorySizeOverrideKiB{0};

int kibOfBlock(unsigned size)
{
  return static_cast<int>(size / 1024);
}

// Counts kib in and tells whether the sum stays within the limit; a refused
// amount is taken out again. An amount that does not grow the account is never
// refused, so that shrinking works while the limit is below the allocated sum.
bool admit(int kib)
{
  const int previous = allocatedKiB.fetch_add(kib);
  int sum = 0;
  const bool overflow = __builtin_add_overflow(previous, kib, &sum);
  if (kib > 0 && (overflow || sum > limitKiB.load(std::memory_order_relaxed)))
  {
    allocatedKiB.fetch_sub(kib);
    return false;
  }
  return true;
}

void* mapBlock(unsigned size)
{
  void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

// An empty old block has nothing to keep: the new one is mapped afresh.
void* resizeBlock(void* block, unsigned oldSize, unsigned newSize)
{
  if (newSize == 0)
    return nullptr;
  if (oldSize == 0)
    return mapBlock(newSize);
  void* moved = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
  return moved == MAP_FAILED ? nullptr : moved;
}

unsigned roundUpToPage(unsigned size)
{
  const std::size_t page = OS::getpagesize();
  return static_cast<unsigned>((size + page - 1) / page * page);
}

// The value of a "Key:   123 kB" line of a /proc status file.
std::optional<unsigned long long> procField(const char* file, std::string_view key)
{
  FILE* stream = std::fopen(file, "re");
  if (!stream)
    return std::nullopt;
  std::optional<unsigned long long> value;
  char line[256];
  while (!value && std::fgets(line, sizeof line, stream))
  {
    const std::string_view text(line);
    if (text.size() > key.size() && text.substr(0, key.size()) == key && text[key.size()] == ':')
      value = std::strtoull(line + key.size() + 1, nullptr, 10);
  }
  std::fclose(stream);
  return value;
}

int memInfoKiB(std::string_view key)
{
  const std::optional<unsigned long long> kib = procField("/proc/meminfo", key);
  return kib ? OSDetail::kibOf(*kib, 1024) : 0;
}
} // namespace

void* OS::allocVirtualMemory(unsigned size)
{
  const int kib = kibOfBlock(size);
  if (!admit(kib))
    return nullptr;
  void* block = mapBlock(size);
  if (!block)
    allocatedKiB.fetch_sub(kib);
  return block;
}

// Grows or shrinks the mapping, moving it when needed. Bytes past the old size
// read as zero afterwards, also those that shared the old block's last page.
void* OS::reallocVirtualMemory(void* block, unsigned oldSize, unsigned newSize)
{
  if (newSize == oldSize)
    return block;
  const int difference = kibOfBlock(newSize) - kibOfBlock(oldSize);
  if (!admit(difference))
    return nullptr;
  void* moved = resizeBlock(block, oldSize, newSize);
  if (!moved)
  {
    allocatedKiB.fetch_sub(difference);
    return nullptr;
  }
  if (newSize > oldSize)
  {
    const unsigned slackEnd = std::min(roundUpToPage(oldSize), newSize);
    std::memset(static_cast<char*>(moved) + oldSize, 0, slackEnd - oldSize);
  }
  return moved;
}

bool OS::freeVirtualMemory(void* block, unsigned size)
{
  allocatedKiB.fetch_sub(kibOfBlock(size));
  return block && ::munmap(block, size) == 0;
}

void OS::setMaxVirtualMemorySize(int kib)
{
  limitKiB.store(kib, std::memory_order_relaxed);
}

int OS::getAllocatedVirtualMemorySize()
{
  return allocatedKiB.load();
}

unsigned OS::getpagesize()
{
  static const unsigned pageSize = static_cast<unsigned>(::sysconf(_SC_PAGESIZE));
  return pageSize;
}

int OS::mlock(const void* address, unsigned length)
{
  return ::mlock(address, length) == 0 ? 0 : -1;
}

int OS::munlock(const void* address, unsigned length)
{
  return ::munlock(address, length) == 0 ? 0 : -1;
}

int OS::getSizeOfMemory()
{
  const int override = memorySizeOverrideKiB.load(std::memory_order_relaxed);
  return override != 0 ? override : memInfoKiB("MemTotal");
}

void OS::setSizeOfMemory(int kib)
{
  memorySizeOverrideKiB.store(kib, std::memory_order_relaxed);
}

int OS::getSizeOfFreeSystemMemory()
{
  return memInfoKiB("MemAvailable");
}

int OS::getSizeOfFreeSwap()
{
  return memInfoKiB("SwapFree");
}

int OS::getSizeOfUsedSwap()
{
  const std::optional<unsigned long long> total = procField("/proc/meminfo", "SwapTotal");
  const std::optional<unsigned long long> free = procField("/proc/meminfo", "SwapFree");
  if (!total || !free)
    return 0;
  return OSDetail::kibOf(*total > *free ? *total - *free : 0, 1024);
}

// The address space is bounded by the address-space limit when one is set,
// else by the 47-bit user space of x86-64.
unsigned OS::getMaxSizeOfProcess()
{
  rlimit limit;
  if (::getrlimit(RLIMIT_AS, &limit) != 0)
    return 0;
  const unsigned long long bytes = limit.rlim_cur == RLIM_INFINITY ? 1ull << 47 : limit.rlim_cur;
  return bytes >= (1ull << 32) ? 0xFFFFFFFFu : static_cast<unsigned>(bytes / 1024);
}

// Private memory: anonymous pages, resident or swapped out.
unsigned OS::getSizeOfProcess()
{
  const std::optional<unsigned long long> resident = procField("/proc/self/status", "RssAnon");
  if (!resident)
    return 0;
  const unsigned long long kib = *resident + procField("/proc/self/status", "VmSwap").value_or(0);
  return kib > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(kib);
}

} // namespace Kyb
