#include "image_png.h"

#include "kyb_error.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace Kyb::ImageNS
{
namespace
{
// Text and profile chunks of real images stay far below this.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 8000000;
// No single block of libpng's own comes near this: the pixels go straight
// into the image's rows, libpng holds one row at most.
constexpr png_alloc_size_t MAX_LIBPNG_BLOCK = png_alloc_size_t(64) << 20;

// libpng allocates a chunk's buffer from the length that the file claims,
// even when the chunk limit has only produced a warning; refusing the block
// makes libpng drop the chunk instead.
png_voidp boundedMalloc(png_structp, png_alloc_size_t size)
{
  return size <= MAX_LIBPNG_BLOCK ? std::malloc(size) : nullptr;
}

void plainFree(png_structp, png_voidp block)
{
  std::free(block);
}

PngStreamContext* contextOf(png_structp png, bool ioPointer)
{
  return static_cast<PngStreamContext*>(ioPointer ? png_get_io_ptr(png) : png_get_error_ptr(png));
}

// One log entry for a libpng error or warning, worded by the streams the context has.
void logLibpngMessage(const PngStreamContext& context, bool error, png_const_charp message)
{
  const char* text;
  if (context.input && context.output)
    text = error ? "error while reading or writing file. libpng says: %1"
                 : "warning while reading or writing file. libpng says: %1";
  else if (context.input)
    text = error ? "error while reading file. libpng says: %1" : "warning while reading file. libpng says: %1";
  else
    text = error ? "error while writing file. libpng says: %1" : "warning while writing file. libpng says: %1";
  *context.log << translate("Image_PNG_err", text).arg(QString::fromLatin1(message ? message : "")) << END_LOG;
}
} // namespace

PngStreamContext::PngStreamContext(const QString& fileName, ErrorLog* errorLog) : ownsStreams(true), log(errorLog)
{
  auto* file = new std::ifstream;
  OS::openStdStream(*file, fileName, OS::READ_BINARY);
  input = file;
}

PngStreamContext::PngStreamContext(std::istream* inputStream, ErrorLog* errorLog) : input(inputStream), log(errorLog) {}

PngStreamContext::PngStreamContext(std::ostream* outputStream, ErrorLog* errorLog) : output(outputStream), log(errorLog)
{}

PngStreamContext::~PngStreamContext()
{
  if (ownsStreams)
  {
    delete input;
    delete output;
  }
}

void PNGReadData(png_structp png, png_bytep data, png_size_t length)
{
  std::istream* input = contextOf(png, true)->input;
  if (!input)
    progError("Kyb::ImageNS::PNGReadData", "image_png", __LINE__, "no input stream");
  if (input->fail())
    png_error(png, "read error");
  if (input->eof())
    png_error(png, "early end of file");
  input->read(reinterpret_cast<char*>(data), std::streamsize(length));
  if (input->gcount() != std::streamsize(length))
    png_error(png, "early end of file");
}

void PNGWriteData(png_structp png, png_bytep data, png_size_t length)
{
  std::ostream* output = contextOf(png, true)->output;
  if (!output)
    progError("Kyb::ImageNS::PNGWriteData", "image_png", __LINE__, "no output stream");
  if (output->fail())
    png_error(png, "write error");
  output->write(reinterpret_cast<const char*>(data), std::streamsize(length));
  if (output->fail())
    png_error(png, "write error");
}

void PNGFlushData(png_structp png)
{
  std::ostream* output = contextOf(png, true)->output;
  if (!output)
    progError("Kyb::ImageNS::PNGFlushData", "image_png", __LINE__, "no output stream");
  output->flush();
}

void PNGError(png_structp png, png_const_charp message)
{
  PngStreamContext* context = contextOf(png, false);
  context->errorSeen = true;
  logLibpngMessage(*context, true, message);
  png_longjmp(png, 1);
}

void PNGWarning(png_structp png, png_const_charp message)
{
  PngStreamContext* context = contextOf(png, false);
  context->warningSeen = true;
  logLibpngMessage(*context, false, message);
}

// ---------------------------------------------------------------------------

PngReader::PngReader(PngStreamContext* context)
{
  m_png =
      png_create_read_struct_2(PNG_LIBPNG_VER_STRING, context, PNGError, PNGWarning, nullptr, boundedMalloc, plainFree);
  if (!m_png)
    return;
  m_info = png_create_info_struct(m_png);
  m_endInfo = png_create_info_struct(m_png);
  if (!isValid())
    return;
  png_set_read_fn(m_png, context, PNGReadData);
  // A chunk's length comes from the file, and so does the size of a compressed text once inflated.
  png_set_chunk_malloc_max(m_png, MAX_CHUNK_BYTES);
  // A colour profile that does not match its sRGB name is harmless here; its warning would only fill the log.
  png_set_option(m_png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
}

PngReader::~PngReader()
{
  if (m_png)
    png_destroy_read_struct(&m_png, &m_info, &m_endInfo);
}

bool PngReader::readInfo(int signatureBytes)
{
  return pngGuarded(m_png, [this, signatureBytes] {
    png_set_sig_bytes(m_png, signatureBytes);
    png_read_info(m_png, m_info);
  });
}

bool readPNGColorType(const QString& fileName, ErrorLog* log, int* colorType)
{
  PngStreamContext context(fileName, log);
  png_byte signature[8];
  if (!context.input->read(reinterpret_cast<char*>(signature), sizeof signature) ||
      png_sig_cmp(signature, 0, sizeof signature) != 0)
    return false;
  PngReader reader(&context);
  if (!reader.isValid() || !reader.readInfo(sizeof signature))
    return false;
  *colorType = png_get_color_type(reader.png(), reader.info());
  return true;
}

} // namespace Kyb::ImageNS
