#pragma once

#include "io_istream.h"
#include "io_ostream.h"

#include <functional>
#include <memory>
#include <sstream>

namespace Kyb::Fig2::Testing
{
// Block streams in memory: write with the writer, then read what was written.
class BlockStreams
{
public:
  BlockStreams();
  ~BlockStreams();

  Kyb::IO::OutStream& writer() { return *m_writer; }
  // Closes the writer and opens a reader on its bytes.
  Kyb::IO::InStream& reader();
  // The bytes written so far, the stream header included.
  std::string bytes();
  // Replaces the bytes a reader will see.
  void setBytes(const std::string& bytes);

private:
  std::stringstream m_buffer;
  std::unique_ptr<Kyb::IO::OutStream> m_writer;
  std::unique_ptr<std::istringstream> m_input;
  std::unique_ptr<Kyb::IO::InStream> m_reader;
  bool m_replaced = false;
};

} // namespace Kyb::Fig2::Testing
