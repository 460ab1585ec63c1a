#pragma once

#include "kyb_global.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Kyb
{
// Whole-page blocks of virtual memory for StructVector. A refused request is
// retried after NewHandler::freeMemory for as long as that returns.
namespace StructVectorBlock
{
// Bytes of a block for count elements of elementSize bytes, rounded up to whole
// pages; throws std::bad_alloc when that does not fit into 32 bits.
KYB_EXPORT uint32_t bytesFor(uint64_t count, uint32_t elementSize);
KYB_EXPORT void* allocate(uint32_t bytes);
KYB_EXPORT void* reallocate(void* block, uint32_t oldBytes, uint32_t newBytes);
KYB_EXPORT void release(void* block, uint32_t bytes);
} // namespace StructVectorBlock

// A vector of plain, byte-wise copyable elements kept in one block of whole
// pages outside the heap, so that huge element arrays neither fragment the heap
// nor copy element by element when they grow. Indexing is unchecked.
template <class T>
class StructVector
{
  static_assert(std::is_trivially_copyable_v<T>, "StructVector holds byte-wise copyable elements only");

public:
  StructVector() = default;
  StructVector(uint32_t count, const T& value)
  {
    allocate(count);
    m_size = count;
    fill(0, count, value);
  }
  StructVector(const StructVector& other) { *this = other; }
  StructVector& operator=(const StructVector& other)
  {
    if (this != &other)
    {
      if (m_capacity < other.m_size)
        adjustCapacity(int64_t(other.m_size) - m_capacity);
      m_size = other.m_size;
      if (m_size)
        std::memcpy(m_data, other.m_data, size_t(m_size) * sizeof(T));
    }
    return *this;
  }
  ~StructVector()
  {
    if (m_data)
      StructVectorBlock::release(m_data, m_allocatedBytes);
  }

  // First block for count elements; 0 allocates nothing.
  void allocate(uint32_t count)
  {
    if (count == 0)
      return;
    const uint32_t bytes = StructVectorBlock::bytesFor(count, sizeof(T));
    setBlock(StructVectorBlock::allocate(bytes), bytes);
  }

  // Capacity becomes capacity + delta, rounded up to whole pages; a capacity
  // of 0 (or less) releases the block and empties the vector.
  void adjustCapacity(int64_t delta)
  {
    const int64_t wanted = int64_t(m_capacity) + delta;
    if (wanted <= 0)
    {
      if (m_data)
        StructVectorBlock::release(m_data, m_allocatedBytes);
      m_allocatedBytes = m_size = m_capacity = 0;
      m_data = nullptr;
      return;
    }
    const uint32_t bytes = StructVectorBlock::bytesFor(uint64_t(wanted), sizeof(T));
    setBlock(m_data ? StructVectorBlock::reallocate(m_data, m_allocatedBytes, bytes)
                    : StructVectorBlock::allocate(bytes),
             bytes);
    if (m_size > m_capacity)
      m_size = m_capacity;
  }

  // Growth increment of push_back: rises with the capacity.
  uint32_t growStep() const
  {
    if (m_capacity < 16)
      return 4;
    if (m_capacity >= 262144)
      return 131072;
    uint32_t step = 16;
    while (m_capacity >= step * 4)
      step *= 4;
    return step;
  }

  void push_back(const T& value)
  {
    if (m_size == m_capacity)
      adjustCapacity(growStep());
    m_data[m_size++] = value;
  }

  // New elements are not initialised; the capacity never shrinks here.
  void resize(uint32_t count)
  {
    if (count > m_capacity)
      adjustCapacity(int64_t(count) - m_capacity);
    m_size = count;
  }
  void resize(uint32_t count, const T& value)
  {
    const uint32_t oldSize = m_size;
    resize(count);
    if (count > oldSize)
      fill(oldSize, count, value);
  }

  void shrinkToFit()
  {
    if (m_size < m_capacity)
      adjustCapacity(int64_t(m_size) - m_capacity);
  }

  T& operator[](uint32_t index) { return m_data[index]; }
  const T& operator[](uint32_t index) const { return m_data[index]; }
  T* data() { return m_data; }
  const T* data() const { return m_data; }
  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }
  uint32_t size() const { return m_size; }
  uint32_t capacity() const { return m_capacity; }
  uint32_t allocatedBytes() const { return m_allocatedBytes; }
  bool empty() const { return m_size == 0; }

private:
  void setBlock(void* block, uint32_t bytes)
  {
    m_data = static_cast<T*>(block);
    m_allocatedBytes = bytes;
    m_capacity = bytes / sizeof(T);
  }
  void fill(uint32_t from, uint32_t to, const T& value)
  {
    for (uint32_t i = from; i < to; ++i)
      m_data[i] = value;
  }

  uint32_t m_allocatedBytes = 0;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  T* m_data = nullptr;
};

} // namespace Kyb
