#pragma once

// PNG plumbing of the image library: the stream context that libpng carries,
// its read, write and flush callbacks and the handlers that turn libpng's
// errors and warnings into entries of the caller's error log.

#include <csetjmp>
#include <iosfwd>

#include <png.h>

#include "image_global.h"

class QString;

namespace Kyb
{
class ErrorLog;

namespace ImageNS
{
// The I/O and error pointer of one libpng read or write.
struct KYBIMAGE_EXPORT PngStreamContext
{
  // Opens a binary input file stream, owned by the context.
  PngStreamContext(const QString& fileName, ErrorLog* log);
  PngStreamContext(std::istream* input, ErrorLog* log);
  PngStreamContext(std::ostream* output, ErrorLog* log);
  ~PngStreamContext();
  PngStreamContext(const PngStreamContext&) = delete;
  PngStreamContext& operator=(const PngStreamContext&) = delete;

  bool ownsStreams = false;
  std::istream* input = nullptr;
  std::ostream* output = nullptr;
  ErrorLog* log = nullptr;
  bool errorSeen = false;
  bool warningSeen = false;
};

KYBIMAGE_EXPORT void PNGReadData(png_structp png, png_bytep data, png_size_t length);
KYBIMAGE_EXPORT void PNGWriteData(png_structp png, png_bytep data, png_size_t length);
KYBIMAGE_EXPORT void PNGFlushData(png_structp png);
// Logs libpng's message and leaves the running libpng call through its jump buffer.
[[noreturn]] KYBIMAGE_EXPORT void PNGError(png_structp png, png_const_charp message);
KYBIMAGE_EXPORT void PNGWarning(png_structp png, png_const_charp message);

// Runs libpng calls; an error inside them jumps back here and the call answers
// false. The closure must hold no object with a destructor: the jump skips it.
template <class Call>
bool pngGuarded(png_structp png, Call call)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  call();
  return true;
}

// A read structure with its two info structures over a context whose input
// stream is set; the handlers above report into the context's log.
class KYBIMAGE_EXPORT PngReader
{
public:
  explicit PngReader(PngStreamContext* context);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  bool isValid() const { return m_info && m_endInfo; }
  png_structp png() const { return m_png; }
  png_infop info() const { return m_info; }
  png_infop endInfo() const { return m_endInfo; }

  // Reads everything up to the image data; signatureBytes of the signature
  // have been consumed from the stream already.
  bool readInfo(int signatureBytes);

private:
  png_structp m_png = nullptr;
  png_infop m_info = nullptr;
  png_infop m_endInfo = nullptr;
};

// The colour type of a PNG file: false when the file does not start with the
// PNG signature or its header cannot be read (libpng's messages go to the log).
KYBIMAGE_EXPORT bool readPNGColorType(const QString& fileName, ErrorLog* log, int* colorType);

} // namespace ImageNS
} // namespace Kyb
