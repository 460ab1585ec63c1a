#pragma once

#include "io_stream.h"

#include <iosfwd>
#include <memory>

namespace Kyb
{
struct Color;

namespace IO
{
// Reads a block stream. Opening a block reads its header, all of its data and
// its checksum at once, so the byte position always stands after the last
// opened block and typed reads are copies from the block buffer. A typed read
// outside any block consumes one whole block (an implicit block).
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
  // Data of the block that was not read is dropped.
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
  std::istream* getStream() { return m_stream; }

private:
  void readHeader(bool checkVersion, std::uint32_t maxVersion);
  [[noreturn]] void refuseVersion(const QString& writerVersion);
  void readBlockData(BlockChecksum* checksum);
  void prepareBuffer();
  std::uint64_t remainingBytes();
  void growBuffer(std::uint64_t capacity, std::uint64_t keep);
  void verifyChecksum(const BlockChecksum& checksum);
  bool openImplicitBlock();
  // Takes `count` bytes of the open block and returns where they start.
  const char* take(std::uint64_t count);
  template <typename T> T readLittleEndian();

  std::istream* m_stream;
  std::unique_ptr<std::ifstream> m_file; // set when the reader opened the file
  std::uint32_t m_read = 0;
  // Holds the open block's data in its first m_blockSize bytes; it only grows,
  // so reading a file costs one allocation per size increase.
  std::unique_ptr<char[]> m_buffer;
  std::uint64_t m_capacity = 0;
};

} // namespace IO
} // namespace Kyb
