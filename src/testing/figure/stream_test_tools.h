#pragma once

// Block streams in memory for reader and writer tests.

#include "io_istream.h"
#include "io_ostream.h"

#include <functional>
#include <sstream>
#include <string>

namespace Kyb::Fig2::Testing
{
// The bytes of a stream of type "Test" whose body `write` produces.
inline std::string writeStream(const std::function<void(Kyb::IO::OutStream&)>& write)
{
  std::ostringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, "Test", 1);
    write(out);
    out.close();
  }
  return bytes.str();
}

// Runs `read` on a stream over the bytes; returns the text of the stream
// error it raised, or an empty text when it raised none.
inline QString readStreamError(const std::string& bytes, const std::function<void(Kyb::IO::InStream&)>& read)
{
  std::istringstream input(bytes);
  try
  {
    Kyb::IO::InStream in(&input);
    read(in);
  }
  catch (const Kyb::Exception& e)
  {
    return e.getText();
  }
  return {};
}

inline void readStream(const std::string& bytes, const std::function<void(Kyb::IO::InStream&)>& read)
{
  std::istringstream input(bytes);
  Kyb::IO::InStream in(&input);
  read(in);
}

// Every prefix of the bytes, at the given step, must fail to read with an
// exception of the system's family and never crash.
inline bool everyTruncationFails(const std::string& bytes, std::size_t step,
                                 const std::function<void(Kyb::IO::InStream&)>& read)
{
  for (std::size_t length = 0; length < bytes.size(); length += step)
    if (readStreamError(bytes.substr(0, length), read).isEmpty())
      return false;
  return true;
}
} // namespace Kyb::Fig2::Testing
