#pragma once

// The fuzz input as an open file, for the image readers that take a descriptor.

#include "kyb_error.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

class MemoryFile
{
public:
  MemoryFile(const uint8_t* data, size_t size) : m_fd(::memfd_create("fuzz_input", 0))
  {
    if (m_fd >= 0 && ::write(m_fd, data, size) != static_cast<ssize_t>(size))
    {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile()
  {
    if (m_fd >= 0)
      ::close(m_fd);
  }

  bool isOpen() const { return m_fd >= 0; }

  // Runs the reader on a fresh image from the start of the file.
  template <class Img, class Class>
  void readWith(bool (Class::*reader)(int, Kyb::ErrorLog*)) const
  {
    Img image;
    Kyb::ErrorLog log;
    ::lseek(m_fd, 0, SEEK_SET);
    (image.*reader)(m_fd, &log);
  }

private:
  int m_fd;
};
