#pragma once

#include "kyb_global.h"

#include <QString>

#include <istream>
#include <ostream>
#include <vector>

namespace Kyb
{
class ZipOutStreamBuffer;
class ZipInStreamBuffer;

// Compressed stream format: a 104-byte header laid out like the long block-stream
// header (file type "Kyb-ZIP-Stream"), then one zlib stream (level 1) cut into
// chunks of a 16-bit little-endian length (1 to 8192) and that many bytes; a
// length of 0 ends the stream.

// Everything written lands deflated in a file or in a caller's stream. The data
// is complete after finish(): it writes the last chunk and the end mark,
// flushes the target and, for a file of its own, syncs the file and moves it
// into place. Until then a file of its own is written under "<name>.tmp", so
// that a save that fails half-way leaves the previous file untouched. A
// caller's stream is also finished by the destructor, without error reports.
// Flushing the std::ostream pushes no compressed data.
class KYB_EXPORT ZipOutStream : public std::ostream
{
public:
  ZipOutStream(const QString& fileName, unsigned version);
  // The target stays the caller's.
  ZipOutStream(std::ostream* target, unsigned version);
  ZipOutStream(const ZipOutStream&) = delete;
  ZipOutStream& operator=(const ZipOutStream&) = delete;
  // Finishes an unfinished stream into a caller's target, quietly: errors are
  // not reported. A file of its own is removed unless finish() succeeded.
  ~ZipOutStream() override;

  // Throws Kyb::Exception when the data cannot be written completely; a second
  // call after success does nothing. The way to learn whether the data arrived.
  void finish();

private:
  ZipOutStreamBuffer* m_buffer;
};

// Reads what a ZipOutStream wrote, and the old form with the 8-byte header
// "Kyb-ZIP". Damaged chunks or deflate data end the stream (end-of-file).
class KYB_EXPORT ZipInStream : public std::istream
{
public:
  enum HeaderError_t
  {
    HEADER_OK = 0,
    HEADER_INVALID = 1,
    HEADER_CORRUPT = 2,
    HEADER_NEWER_VERSION = 3
  };

  // A header error leaves the stream failed; see getHeaderError.
  ZipInStream(const QString& fileName, unsigned maxVersion);
  // The source stays the caller's.
  ZipInStream(std::istream* source, unsigned maxVersion);
  ZipInStream(const ZipInStream&) = delete;
  ZipInStream& operator=(const ZipInStream&) = delete;
  ~ZipInStream() override;

  HeaderError_t getHeaderError() const;
  // Translated; empty for HEADER_OK.
  QString getHeaderErrorText() const;

  // Whether the first bytes of a file start a compressed stream.
  static bool isZipStream(const std::vector<char>& firstBytes);
  // Inflates up to 1000 bytes from the first chunk, so that a caller can look at
  // the inner stream's header without opening the file.
  static bool decompressHeader(const std::vector<char>& firstBytes, std::vector<char>& out);

private:
  ZipInStreamBuffer* m_buffer;
};

} // namespace Kyb
