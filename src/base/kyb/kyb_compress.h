#pragma once

#include "kyb_global.h"
#include "kyb_struct_vector.h"

#include <cstdint>

struct z_stream_s;

namespace Kyb
{
// Deflates a byte sequence (level 1) onto the end of a caller's vector, in zlib
// (RFC 1950) or gzip (RFC 1952) framing. The vector's exact size is known once
// the stream is finished by flush().
//
// Errors: zlib running out of memory throws std::bad_alloc; any other zlib
// refusal, such as data written after the stream was finished, throws
// Kyb::Exception. The destructor finishes the stream but swallows its errors;
// call flush() to see them.
class KYB_EXPORT Compress
{
public:
  enum Format
  {
    ZLIB = 0,
    GZIP = 1
  };

  explicit Compress(StructVector<unsigned char>* out);
  Compress(Format format, StructVector<unsigned char>* out);
  Compress(const Compress&) = delete;
  Compress& operator=(const Compress&) = delete;
  ~Compress();

  // A length of 0 finishes the stream.
  void write(const void* data, unsigned length);
  // Finishes the stream; does nothing when it is finished or never started.
  void flush() { write(nullptr, 0); }

private:
  static constexpr unsigned OUTBUF_SIZE = 0x40000;

  void init(Format format);
  void openWindow();

  StructVector<unsigned char>* m_out;
  z_stream_s* m_stream;
  bool m_finished = true;
  bool m_ended = false;
};

// Inflates a whole vector of zlib- or gzip-framed data.
class KYB_EXPORT Decompress
{
public:
  enum Format
  {
    ZLIB = 0,
    GZIP = 1
  };

  explicit Decompress(const StructVector<unsigned char>& in);
  Decompress(Format format, const StructVector<unsigned char>& in);
  Decompress(const Decompress&) = delete;
  Decompress& operator=(const Decompress&) = delete;
  ~Decompress();

  // Fills the buffer completely; false on corrupt data or when the stream ends first.
  bool read(void* buffer, unsigned length);
  // Appends everything left to out; true when the end of the stream was
  // reached. Stops with false as soon as out would exceed maxSize bytes.
  bool read(StructVector<unsigned char>* out, uint32_t maxSize = UINT32_MAX);

private:
  const StructVector<unsigned char>& m_in;
  z_stream_s* m_stream;
};

} // namespace Kyb
