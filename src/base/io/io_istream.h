#pragma once

#include "io_stream.h"

#include <iosfwd>
#include <memory>

namespace Kyb
{
struct Color;

namespace IO
{
// Reads a block stream. No byte of a checksummed block reaches the caller
// before the block's checksum was verified. Opening a block reads its header,
// all of its data and its checksum at once, and typed reads are copies from
// the block buffer. But a large block that a seekable byte stream is known to
// hold leaves its data there until first used: a readData of the whole block
// goes straight into the caller's memory and verifies the checksum as the
// bytes arrive (a mismatch throws after the last byte); any other use loads
// the block into the buffer first; closing an unused block passes over its
// data and still verifies it. A typed read outside any block consumes one
// whole block (an implicit block).
class KYBIO_EXPORT InStream : public Stream
{
public:
  explicit InStream(std::istream* stream);
  explicit InStream(const QString& fileName);
  // With checkVersion set, a stream version above maxVersion is refused.
  InStream(std::istream* stream, bool checkVersion, std::uint32_t maxVersion);
  InStream(const QString& fileName, bool checkVersion, std::uint32_t maxVersion);
  ~InStream();

  void openBlock();
  std::uint32_t getBlockVersion() const;
  std::uint32_t getBlockSize() const;
  // Bytes of the open block not read yet: readers check a count from the file
  // against it before they allocate for the count.
  std::uint32_t getBytesLeft() const;
  // Data of the block that was not read is dropped. Throws StreamException
  // only for a large block whose data was not used before and is damaged.
  void closeBlock();
  void skipBlock();
  void readData(void* destination, std::uint32_t count);
  void externalReadIsNotGood(std::uint32_t count);

  void readBool(bool* value);
  void readChar(char* value);
  void readByte(unsigned char* value);
  void readShort(short* value);
  void readUShort(unsigned short* value);
  void readInt(int* value);
  void readUInt(unsigned int* value);
  void readInt64(std::int64_t* value);
  void readUInt64(std::uint64_t* value);
  void readFloat(float* value);
  void readDouble(double* value);
  void readTime(Kyb::Time* time);
  void readColor(Kyb::Color* color);
  void readString(QString* text);
  void readString(Kyb::TString* text);

  // The byte stream after the last opened block, for embedded streams.
  std::istream* getStream();

private:
  void readHeader(bool checkVersion, std::uint32_t maxVersion);
  [[noreturn]] void refuseVersion(const QString& writerVersion);
  void readBlockHeader();
  bool isLargeBlockAtHand();
  BlockChecksum startChecksum() const;
  void receive(char* destination, std::uint64_t count, BlockChecksum& checksum);
  void finishBlockData(const BlockChecksum& checksum);
  void loadBlock();
  void readBlockInto(char* destination);
  void passOverBlock();
  void loadPendingBlock();
  void prepareBuffer();
  // Bytes left in the byte stream, or all ones when the stream cannot tell.
  std::uint64_t remainingBytes(std::uint64_t needed);
  std::int64_t measureStreamEnd(std::int64_t here);
  void growBuffer(std::uint64_t capacity, std::uint64_t keep);
  bool openImplicitBlock();
  // Takes `count` bytes of the open block and returns where they start.
  const char* take(std::uint64_t count);
  template <typename T>
  T readLittleEndian();

  std::istream* m_stream;
  std::unique_ptr<std::ifstream> m_file; // set when the reader opened the file
  std::int64_t m_streamEnd = -1;         // last measured end of the byte stream
  std::uint32_t m_read = 0;
  bool m_blockChecked = false; // the open block carries a checksum
  bool m_dataPending = false;  // the open block's data is still in the byte stream
  // Holds a loaded block's data in its first m_blockSize bytes, or serves as
  // scratch space when an unused block is passed over; it only grows, so
  // reading a file costs one allocation per size increase.
  std::unique_ptr<char[]> m_buffer;
  std::uint64_t m_capacity = 0;
};

} // namespace IO
} // namespace Kyb
