#pragma once

// Dense matrix over one contiguous block with a table of row pointers; the
// block lives on the heap or, for huge matrices, in operating-system virtual
// memory that can be locked against paging.

#include <kyb_error.h>
#include <kyb_os.h>

#include <cstdint>
#include <new>

namespace Kyb {

template <class T>
class StorageMatrix
{
public:
  StorageMatrix() = default;
  StorageMatrix(unsigned int width, unsigned int height, bool virtualMemory = false) : inVirtualMemory(virtualMemory)
  {
    resize(width, height);
  }
  StorageMatrix(const StorageMatrix&) = delete;
  StorageMatrix& operator=(const StorageMatrix&) = delete;
  ~StorageMatrix()
  {
    if (!referencedData)
      releaseData();
    delete[] rows;
  }

  unsigned int getWidth() const { return width; }
  unsigned int getHeight() const { return height; }

  T& operator()(unsigned int row, unsigned int column) { return rows[row][column]; }
  const T& operator()(unsigned int row, unsigned int column) const { return rows[row][column]; }
  T* operator[](unsigned int row) { return rows[row]; }
  const T* operator[](unsigned int row) const { return rows[row]; }

  // Values are neither initialised nor kept.
  void resize(unsigned int newWidth, unsigned int newHeight)
  {
    if (referencedData)
      KYB_PROG_ERROR("StorageMatrix is set as referenceddata");
    if (data && newWidth == width && newHeight == height)
      return;
    if (newHeight != height || !rows) {
      delete[] rows;
      rows = nullptr;
      rows = new T*[newHeight ? newHeight : 1];
    }
    releaseData();
    width = newWidth;
    height = newHeight;
    allocateData();
    for (unsigned int r = 0; r < height; ++r)
      rows[r] = data + std::size_t(r) * width;
    if (locked)
      lockMemory(true);
  }

  void setMatrix(const StorageMatrix& source, bool copyValues)
  {
    if (referencedData)
      KYB_PROG_ERROR("Data is only referenced");
    if (&source == this)
      return;
    resize(source.width, source.height);
    if (copyValues)
      for (std::size_t i = 0, count = std::size_t(width) * height; i < count; ++i)
        data[i] = source.data[i];
  }

  bool lockMemory(bool lock)
  {
    if (!inVirtualMemory)
      KYB_PROG_ERROR("Matrix is not mapped!");
    const int result = lock ? OS::mlock(data, virtualSize) : OS::munlock(data, virtualSize);
    if (result != 0)
      return false;
    locked = lock;
    return true;
  }

private:
  void allocateData()
  {
    const std::size_t count = std::size_t(width) * height;
    if (!inVirtualMemory) {
      data = new T[count ? count : 1];
      return;
    }
    const std::size_t page = OS::getpagesize();
    const std::size_t bytes = (count * sizeof(T) + page - 1) / page * page + page;
    if (bytes > UINT32_MAX)
      throw std::bad_alloc();
    virtualSize = unsigned(bytes);
    data = static_cast<T*>(OS::allocVirtualMemory(virtualSize));
    if (!data)
      throw std::bad_alloc();
  }

  void releaseData()
  {
    if (!data)
      return;
    if (inVirtualMemory) {
      if (locked)
        OS::munlock(data, virtualSize);
      OS::freeVirtualMemory(data, virtualSize);
    } else {
      delete[] data;
    }
    data = nullptr;
  }

  unsigned int width = 0;
  unsigned int height = 0;
  T* data = nullptr;
  T** rows = nullptr;
  unsigned int virtualSize = 0;
  bool referencedData = false;
  bool inVirtualMemory = false;
  bool locked = false;
};

} // namespace Kyb
