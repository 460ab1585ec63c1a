#pragma once

// Dense matrix over one contiguous block with a table of row pointers, so that
// element (x, y) is matrix[y][x] and the whole content moves as one block. The
// block is owned on the heap, owned in operating-system pages (mapped, which
// can be locked against paging), or referenced: somebody else's memory, such
// as a frame grabber's buffer, that the matrix never frees.

#include "kyb_error.h"
#include "kyb_os.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <utility>

namespace Kyb
{

struct Color;

namespace StorageMatrixNS
{

// Element names in fatal reports, spelled as the reports have always shown them.
template <class T>
struct ElementName
{
  // "std::string Kyb::StorageMatrixNS::ElementName<T>::get() [with T = X; ...]"
  static std::string get()
  {
    const std::string pretty = __PRETTY_FUNCTION__;
    const std::string::size_type start = pretty.find("T = ");
    if (start == std::string::npos)
      return "T";
    const std::string::size_type end = pretty.find_first_of(";]", start);
    return pretty.substr(start + 4, end - start - 4);
  }
};
template <>
struct ElementName<Color>
{
  static std::string get() { return "struct Kyb::Color"; }
};

// The sizes in bytes, computed in 64 bits; a size that the address space or
// the virtual-memory service (32-bit sizes) cannot hold throws std::bad_alloc
// before anything is allocated.
inline std::size_t blockBytes(std::uint32_t width, std::uint32_t height, std::size_t elementSize)
{
  const std::uint64_t count = std::uint64_t(width) * height;
  if (count > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max()) / elementSize)
    throw std::bad_alloc();
  return std::size_t(count) * elementSize;
}

// Every page the elements need plus one spare page.
inline std::uint32_t mappedBytes(std::size_t bytes)
{
  const std::uint64_t page = OS::getpagesize();
  if (bytes > std::numeric_limits<std::uint32_t>::max())
    throw std::bad_alloc();
  const std::uint64_t size = (std::uint64_t(bytes) + 2 * page - 1) / page * page;
  if (size > std::numeric_limits<std::uint32_t>::max())
    throw std::bad_alloc();
  return std::uint32_t(size);
}

} // namespace StorageMatrixNS

template <class T>
class StorageMatrix
{
public:
  // An empty owned heap matrix without a block.
  StorageMatrix() = default;
  // An empty matrix in referenced mode; the argument is not used.
  explicit StorageMatrix(bool) : referenced(true) {}
  StorageMatrix(std::uint32_t width, std::uint32_t height, bool mapped = false) : mapped(mapped)
  {
    resize(width, height);
  }
  // Always owned; takes other's mapped and locked state.
  StorageMatrix(const StorageMatrix& other, bool copyData) : locked(other.locked), mapped(other.mapped)
  {
    resize(other.width, other.height);
    if (copyData)
      std::copy_n(other.data, other.elementCount(), data);
  }
  StorageMatrix(const StorageMatrix&) = delete;
  StorageMatrix& operator=(const StorageMatrix&) = delete;
  ~StorageMatrix()
  {
    destroyMatrix();
    delete[] rows;
  }

  // The caller owns the copy.
  StorageMatrix* copy(bool copyData) const { return new StorageMatrix(*this, copyData); }

  std::uint32_t getWidth() const { return width; }
  std::uint32_t getHeight() const { return height; }
  std::size_t getRawSize() const { return elementCount() * sizeof(T); }

  T* begin() { return data; }
  const T* begin() const { return data; }
  T* end() { return data + elementCount(); }
  const T* end() const { return data + elementCount(); }
  T* operator[](std::uint32_t row) { return rows[row]; }
  const T* operator[](std::uint32_t row) const { return rows[row]; }
  T& operator()(std::uint32_t row, std::uint32_t column) { return rows[row][column]; }
  const T& operator()(std::uint32_t row, std::uint32_t column) const { return rows[row][column]; }

  bool isLocked() const { return locked; }
  bool isMapped() const { return mapped; }
  bool hasReferenceRawData() const { return referenced; }

  // Owned matrices only. The content is kept only when the size is unchanged.
  void resize(std::uint32_t newWidth, std::uint32_t newHeight)
  {
    if (referenced)
      fail("resize", "StorageMatrix is set as referenceddata");
    if (newWidth == width && newHeight == height && rows && data)
      return;
    try
    {
      const std::size_t bytes = StorageMatrixNS::blockBytes(newWidth, newHeight, sizeof(T));
      prepareRowTable(newHeight);
      const bool wasLocked = locked;
      destroyMatrix();
      locked = false;
      allocateBlock(bytes);
      setRows(newWidth, newHeight);
      if (wasLocked)
        lockMemory(true);
    }
    catch (const std::bad_alloc&)
    {
      empty();
      throw;
    }
    width = newWidth;
    height = newHeight;
  }

  // Referenced matrices only: shows outside memory; a null pointer leaves the
  // row table as it was.
  void resize(std::uint32_t newWidth, std::uint32_t newHeight, T* memory)
  {
    if (!referenced)
      fail("resize", "StorageMatrix is not set as referenceddata");
    try
    {
      prepareRowTable(newHeight);
    }
    catch (const std::bad_alloc&)
    {
      empty();
      throw;
    }
    data = memory;
    if (data)
      setRows(newWidth, newHeight);
    width = newWidth;
    height = newHeight;
  }

  void setMatrix(const StorageMatrix& other, bool copyData)
  {
    if (referenced)
      fail("setMatrix", "Data is only referenced");
    if (&other == this)
      return;
    resize(other.width, other.height);
    if (copyData)
      std::copy_n(other.data, elementCount(), data);
  }

  void swap(StorageMatrix* other)
  {
    if (referenced || other->referenced)
      fail("swap", "Data is only referenced");
    std::swap(rows, other->rows);
    std::swap(data, other->data);
    std::swap(width, other->width);
    std::swap(height, other->height);
    std::swap(mappedSize, other->mappedSize);
    std::swap(locked, other->locked);
    std::swap(mapped, other->mapped);
  }

  // Mapped matrices only. False when the system refused; the flag then keeps
  // the state the memory really has.
  bool lockMemory(bool lock)
  {
    if (!mapped)
      fail("lockMemory", "Matrix is not mapped!");
    if (lock == locked)
      return true;
    const int result = lock ? OS::mlock(data, mappedSize) : OS::munlock(data, mappedSize);
    if (result != 0)
      return false;
    locked = lock;
    return true;
  }

private:
  [[noreturn]] static void fail(const char* operation, const char* message)
  {
    const std::string function = "Kyb::StorageMatrix<" + StorageMatrixNS::ElementName<T>::get() + ">::" + operation;
    progError(function.c_str(), "include/KybStorageMatrix", __LINE__, message);
  }

  std::size_t elementCount() const { return std::size_t(width) * height; }

  // A table of the new height; an unchanged height keeps the old one.
  void prepareRowTable(std::uint32_t newHeight)
  {
    if (rows && newHeight == height)
      return;
    delete[] rows;
    rows = nullptr;
    rows = new T*[newHeight];
  }

  void allocateBlock(std::size_t bytes)
  {
    if (!mapped)
    {
      data = new T[bytes / sizeof(T)];
      return;
    }
    mappedSize = StorageMatrixNS::mappedBytes(bytes);
    data = static_cast<T*>(OS::allocVirtualMemory(mappedSize));
    if (!data)
      throw std::bad_alloc();
  }

  void setRows(std::uint32_t rowWidth, std::uint32_t rowCount)
  {
    for (std::uint32_t y = 0; y < rowCount; ++y)
      rows[y] = data + std::size_t(y) * rowWidth;
  }

  // Releases the block as its mode demands; a referenced block is only forgotten.
  void destroyMatrix()
  {
    if (data && !referenced)
    {
      if (mapped)
      {
        if (locked)
          OS::munlock(data, mappedSize);
        locked = false;
        OS::freeVirtualMemory(data, mappedSize);
      }
      else
      {
        delete[] data;
      }
    }
    data = nullptr;
  }

  // After a failed allocation: destructible and visibly empty.
  void empty()
  {
    destroyMatrix();
    delete[] rows;
    rows = nullptr;
    width = 0;
    height = 0;
  }

  T** rows = nullptr;
  T* data = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t mappedSize = 0;
  bool locked = false;
  bool mapped = false;
  bool referenced = false;
};

} // namespace Kyb
