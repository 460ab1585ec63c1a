#pragma once

#include "kyb_global.h"

namespace Kyb
{
// A block of memory shared between processes, identified by a numeric id.
// This platform offers none: constructing one is a programming error that
// ends the process. What works is the registry release that the program
// error report runs before the process ends.
class KYB_EXPORT SharedMemory
{
public:
  [[noreturn]] explicit SharedMemory(unsigned int size);
  [[noreturn]] SharedMemory(unsigned int size, int id);
  SharedMemory& operator=(const SharedMemory& other);
  ~SharedMemory();

  // Both copy nothing and give false without a block (unless length is 0) or
  // when length exceeds the block.
  bool copyTo(const void* source, unsigned int length);
  bool copyFrom(void* destination, unsigned int length) const;

  // Gives the block's system resources back; there are none on this platform.
  void releaseResources() {}

  unsigned int getSize() const { return m_size; }
  void* getDataPointer() const { return m_data; }
  int getId() const { return m_id; }

  // Releases the resources of every live object; safe at any time, also from
  // the program error report. Must not be called with the registry lock held.
  static void freeSharedMemoryResources();

private:
  bool fits(unsigned int length) const;

  unsigned int m_size;
  int m_id;
  void* m_data = nullptr;
  bool m_attached = false;
};

} // namespace Kyb
