#include "kyb_compress.h"

#include "kyb_error.h"
#include "kyb_translator.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace Kyb
{
namespace
{
constexpr int LEVEL = 1;
constexpr int GZIP_WINDOW_BITS = 31;
constexpr int MEMORY_LEVEL = 8;

// Memory shortage stays std::bad_alloc; every other refusal of zlib is a
// failure of this compressor's use or data and says so.
[[noreturn]] void throwZlibError(int answer)
{
  if (answer == Z_MEM_ERROR)
    throw std::bad_alloc();
  throw Exception(translate("Kyb_zip_err", "compression failed: %1").arg(QString::fromLatin1(zError(answer))));
}

z_stream* newStream()
{
  auto* stream = new z_stream;
  std::memset(stream, 0, sizeof(z_stream));
  return stream;
}

// Grows a vector geometrically so that appending in small pieces stays linear.
void reserveFor(StructVector<unsigned char>* out, uint64_t size)
{
  if (size > out->capacity())
    out->adjustCapacity(int64_t(std::max<uint64_t>(size - out->capacity(), out->capacity())));
}
} // namespace

Compress::Compress(StructVector<unsigned char>* out) : Compress(ZLIB, out) {}

Compress::Compress(Format format, StructVector<unsigned char>* out) : m_out(out), m_stream(newStream())
{
  init(format);
}

Compress::~Compress()
{
  try
  {
    flush();
  }
  catch (...)
  {
    // flush() is where callers learn about errors; a destructor only cleans up.
  }
  deflateEnd(m_stream);
  delete m_stream;
}

void Compress::init(Format format)
{
  std::memset(m_stream, 0, sizeof(z_stream));
  const int answer =
      format == ZLIB ? deflateInit(m_stream, LEVEL)
                     : deflateInit2(m_stream, LEVEL, Z_DEFLATED, GZIP_WINDOW_BITS, MEMORY_LEVEL, Z_DEFAULT_STRATEGY);
  if (answer != Z_OK)
  {
    delete m_stream;
    throw std::bad_alloc();
  }
  m_out->resize(0);
  m_out->shrinkToFit();
}

void Compress::openWindow()
{
  const uint64_t needed = uint64_t(m_out->size()) + OUTBUF_SIZE;
  if (needed > m_out->capacity())
    m_out->adjustCapacity(int64_t(needed - m_out->capacity()));
  m_stream->next_out = m_out->data() + m_out->size();
  m_stream->avail_out = OUTBUF_SIZE;
}

void Compress::write(const void* data, unsigned length)
{
  if (m_finished && length == 0)
    return;
  if (m_ended)
    throw Exception(translate("Kyb_zip_err", "data written after the end of the compressed stream"));
  m_finished = length == 0;
  m_stream->next_in = static_cast<Bytef*>(const_cast<void*>(data));
  m_stream->avail_in = length;
  const int mode = m_finished ? Z_FINISH : Z_NO_FLUSH;
  if (m_stream->avail_out == 0)
    openWindow();
  for (;;)
  {
    const int answer = deflate(m_stream, mode);
    if (answer == Z_STREAM_END)
      break;
    // No progress possible: all input taken and nothing pending.
    if (answer == Z_BUF_ERROR && m_stream->avail_in == 0 && mode == Z_NO_FLUSH)
      break;
    if (answer != Z_OK)
      throwZlibError(answer);
    if (m_stream->avail_out > 0)
      break;
    m_out->resize(m_out->size() + OUTBUF_SIZE);
    openWindow();
  }
  if (m_finished)
  {
    m_out->resize(m_out->size() + (OUTBUF_SIZE - m_stream->avail_out));
    m_out->shrinkToFit();
    m_stream->next_out = nullptr;
    m_stream->avail_out = 0;
    m_ended = true;
  }
}

Decompress::Decompress(const StructVector<unsigned char>& in) : Decompress(ZLIB, in) {}

Decompress::Decompress(Format format, const StructVector<unsigned char>& in) : m_in(in), m_stream(newStream())
{
  const int answer = format == ZLIB ? inflateInit(m_stream) : inflateInit2(m_stream, GZIP_WINDOW_BITS);
  if (answer != Z_OK)
  {
    inflateEnd(m_stream);
    delete m_stream;
    throw std::bad_alloc();
  }
  m_stream->next_in = const_cast<Bytef*>(m_in.data());
  m_stream->avail_in = m_in.size();
}

Decompress::~Decompress()
{
  inflateEnd(m_stream);
  delete m_stream;
}

bool Decompress::read(void* buffer, unsigned length)
{
  m_stream->next_out = static_cast<Bytef*>(buffer);
  m_stream->avail_out = length;
  const int answer = inflate(m_stream, Z_SYNC_FLUSH);
  return (answer == Z_OK || answer == Z_STREAM_END) && m_stream->avail_out == 0;
}

bool Decompress::read(StructVector<unsigned char>* out, uint32_t maxSize)
{
  unsigned char piece[10240];
  for (;;)
  {
    m_stream->next_out = piece;
    m_stream->avail_out = sizeof(piece);
    const int answer = inflate(m_stream, Z_SYNC_FLUSH);
    const uint32_t produced = sizeof(piece) - m_stream->avail_out;
    const uint64_t newSize = uint64_t(out->size()) + produced;
    if (newSize > maxSize)
      return false;
    reserveFor(out, newSize);
    const uint32_t at = out->size();
    out->resize(uint32_t(newSize));
    if (produced)
      std::memcpy(out->data() + at, piece, produced);
    if (answer == Z_STREAM_END)
      return true;
    if (answer != Z_OK)
      return false;
  }
}

} // namespace Kyb
