#pragma once

// Helpers shared by the figure readers and writers; internal to the library.

#include "io_stream.h"
#include "kyb_translator.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <utility>

namespace Kyb
{
class Image;
}

namespace Kyb::Fig2::StreamSupport
{
// The stream error of a block newer than the reader knows.
[[noreturn]] void throwWrongBlockVersion();
// The stream error of a stored value outside its table.
[[noreturn]] void throwInvalidValue();

// Runs `read` and turns a stream error into one whose text, translated in
// `context`, carries the original text as %1.
template <typename Read>
void wrapStreamErrors(const char* context, const char* text, Read&& read)
{
  try
  {
    std::forward<Read>(read)();
  }
  catch (const Kyb::IO::StreamException& error)
  {
    throw Kyb::IO::StreamException(Kyb::translate(context, text).arg(error.getText()));
  }
}

// Shortest text that reads back to the same double, whatever the stream's locale.
void writeNumber(std::ostream& out, double value);
// A text as one blank-free UTF-8 token, and back.
void writeToken(std::ostream& out, const QString& text);
bool readToken(std::istream& in, QString* text);
// An empty image of a stored image type; null for a type outside the table.
std::unique_ptr<Kyb::Image> makeImage(std::uint32_t type);
} // namespace Kyb::Fig2::StreamSupport
