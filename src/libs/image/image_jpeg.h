#pragma once

// JPEG plumbing of the image library: libjpeg objects whose fatal errors end
// the running call with a result instead of ending the process, and the
// memory source and destination managers behind JPEG buffers.

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "image_global.h"

namespace Kyb
{
template <class T>
class StructVector;

namespace ImageNS
{
// The standard error manager with nothing printed: warnings are only counted,
// and a fatal error jumps back to the guarded libjpeg call that is running.
struct JpegSilentError
{
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

class JPEGInputBuffer;
class JPEGOutputBuffer;

// A decompressor with the silent error manager. Every operation answers false
// when libjpeg failed; the object is released by the destructor in any state.
class KYBIMAGE_EXPORT JpegDecoder
{
public:
  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // False when the decompressor could not be made or the source not attached.
  bool setSource(FILE* file);
  bool setSource(JPEGInputBuffer& buffer);

  // True when a header with an image was found.
  bool readHeader();
  J_COLOR_SPACE colorSpace() const { return m_info.jpeg_color_space; }
  std::uint32_t width() const { return m_info.image_width; }
  std::uint32_t height() const { return m_info.image_height; }

  // Chooses the output colour space without quantisation and computes the
  // output size and component count, without reading pixel data.
  bool setOutput(J_COLOR_SPACE space);
  std::uint32_t outputWidth() const { return m_info.output_width; }
  std::uint32_t outputHeight() const { return m_info.output_height; }
  int outputComponents() const { return m_info.output_components; }

  bool start();
  // One output row of outputWidth × outputComponents bytes.
  bool readScanline(unsigned char* row);
  // libjpeg met damaged data that it could still decode.
  bool hasWarnings() const { return m_error.manager.num_warnings > 0; }
  bool finish();

private:
  bool m_created = false;
  JpegSilentError m_error;
  jpeg_decompress_struct m_info;
};

// A compressor with the silent error manager, writing baseline JFIF.
class KYBIMAGE_EXPORT JpegEncoder
{
public:
  JpegEncoder();
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  bool setDestination(FILE* file);
  bool setDestination(JPEGOutputBuffer& buffer);

  // components 1: greyscale input stored as greyscale; 4: colour pixels in
  // memory order red, green, blue and a fourth byte that is not stored,
  // stored as YCbCr.
  bool start(std::uint32_t width, std::uint32_t height, int components, int quality);
  bool writeScanline(const unsigned char* row);
  bool finish();

private:
  bool m_created = false;
  JpegSilentError m_error;
  jpeg_compress_struct m_info;
};

// Destination manager that appends the compressed stream to a byte vector in
// blocks of 65536 bytes, after raw bytes written in front of it. One buffer
// compression runs at a time in the process: the object holds the destination
// mutex for its lifetime.
class KYBIMAGE_EXPORT JPEGOutputBuffer
{
public:
  // Clears the vector.
  explicit JPEGOutputBuffer(StructVector<unsigned char>* vector);
  ~JPEGOutputBuffer();
  JPEGOutputBuffer(const JPEGOutputBuffer&) = delete;
  JPEGOutputBuffer& operator=(const JPEGOutputBuffer&) = delete;

  jpeg_destination_mgr* manager() { return &m_destination.manager; }

  // Raw bytes appended to the vector; they throw std::bad_alloc when it cannot grow.
  void write4(const void* bytes) { writeBytes(bytes, 4); }
  void write8(const void* bytes) { writeBytes(bytes, 8); }
  void writeBytes(const void* bytes, std::uint32_t count);

private:
  struct Destination
  {
    jpeg_destination_mgr manager;
    JPEGOutputBuffer* owner;
  };

  static void initDestination(j_compress_ptr info);
  static boolean emptyOutputBuffer(j_compress_ptr info);
  static void termDestination(j_compress_ptr info);
  // Appends the first count bytes of the work buffer; a vector that cannot
  // grow is a fatal libjpeg error.
  void flushWork(j_compress_ptr info, std::uint32_t count);
  void resetWork();

  Destination m_destination;
  StructVector<unsigned char>* m_vector;
  std::unique_ptr<JOCTET[]> m_work;
};

// Source manager over a byte array. Running out of data suspends libjpeg, so
// that a header or scanline read beyond the end does not succeed. One buffer
// decompression runs at a time in the process: the object holds the source
// mutex for its lifetime.
class KYBIMAGE_EXPORT JPEGInputBuffer
{
public:
  JPEGInputBuffer(const unsigned char* data, std::uint32_t length);
  ~JPEGInputBuffer();
  JPEGInputBuffer(const JPEGInputBuffer&) = delete;
  JPEGInputBuffer& operator=(const JPEGInputBuffer&) = delete;

  jpeg_source_mgr* manager() { return &m_manager; }

  // Raw reads at the current position: false, and nothing consumed, when
  // fewer bytes are left.
  bool read4(void* bytes) { return readBytes(bytes, 4); }
  bool read8(void* bytes) { return readBytes(bytes, 8); }
  bool readBytes(void* bytes, std::uint32_t count);
  std::uint32_t bytesLeft() const { return std::uint32_t(m_manager.bytes_in_buffer); }

private:
  static void initSource(j_decompress_ptr info);
  static boolean fillInputBuffer(j_decompress_ptr info);
  static void skipInputData(j_decompress_ptr info, long count);
  static void termSource(j_decompress_ptr info);

  jpeg_source_mgr m_manager;
};

} // namespace ImageNS
} // namespace Kyb
