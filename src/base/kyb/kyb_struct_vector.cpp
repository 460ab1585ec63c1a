#include "kyb_struct_vector.h"

#include "kyb_new_handler.h"
#include "kyb_os.h"

#include <new>

namespace Kyb::StructVectorBlock
{
uint32_t bytesFor(uint64_t count, uint32_t elementSize)
{
  const uint64_t page = OS::getpagesize();
  const uint64_t bytes = (count * elementSize + page - 1) / page * page;
  if (count > UINT32_MAX || bytes > UINT32_MAX)
    throw std::bad_alloc();
  return uint32_t(bytes);
}

namespace
{
// Asks again after every NewHandler::freeMemory, which throws when nothing can be freed.
template <class Request>
void* untilGranted(Request request)
{
  void* block = request();
  while (!block)
  {
    NewHandler::freeMemory();
    block = request();
  }
  return block;
}
} // namespace

void* allocate(uint32_t bytes)
{
  return untilGranted([&] { return OS::allocVirtualMemory(bytes); });
}

void* reallocate(void* block, uint32_t oldBytes, uint32_t newBytes)
{
  return untilGranted([&] { return OS::reallocVirtualMemory(block, oldBytes, newBytes); });
}

void release(void* block, uint32_t bytes)
{
  OS::freeVirtualMemory(block, bytes);
}
} // namespace Kyb::StructVectorBlock
