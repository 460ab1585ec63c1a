#pragma once

#include "io_stream.h"

#include <iosfwd>
#include <memory>

namespace Kyb
{
struct Color;

namespace IO
{
// Writes a block stream: the main header at construction, then blocks whose
// size and version the caller declares when it begins them. A typed write
// outside any block becomes a block of its own (an implicit block).
//
// A writer on a file name writes "<name>.tmp" and moves it over the target only
// in close(), so a failed or abandoned save never damages the previous file.
// Callers report success only after close() returned.
class KYBIO_EXPORT OutStream : public Stream
{
public:
  OutStream(std::ostream* stream, const QString& fileType, std::uint32_t version);
  OutStream(const QString& fileName, const QString& fileType, std::uint32_t version);
  OutStream(std::ostream* stream, bool longHeader, const QString& fileType, std::uint32_t version);
  OutStream(const QString& fileName, bool longHeader, const QString& fileType, std::uint32_t version);
  // Only cleans up: an owned file that was not closed is discarded.
  ~OutStream();

  // Flushes and checks the byte stream; an owned file is synced to disk and
  // renamed over the target. Throws StreamException on failure.
  void close();

  // A block version of 0 stands for the stream version.
  void beginBlock(std::uint32_t size, std::uint32_t version);
  void endBlock();
  void writeData(const void* data, std::uint32_t count);

  void writeBool(bool value);
  void writeChar(char value);
  void writeByte(unsigned char value);
  void writeShort(short value);
  void writeUShort(unsigned short value);
  void writeInt(int value);
  void writeUInt(unsigned int value);
  void writeInt64(std::int64_t value);
  void writeUInt64(std::uint64_t value);
  void writeFloat(float value);
  void writeDouble(double value);
  void writeTime(Kyb::Time time);
  void writeColor(Kyb::Color color);
  void writeString(const QString& text);
  void writeString(const Kyb::TString& text);

  // The byte stream, for embedded streams written between blocks.
  std::ostream* getStream() { return m_stream; }

private:
  void writeHeader(bool longHeader);
  bool beginImplicitBlock(std::uint32_t size);
  template <typename T>
  void writeLittleEndian(T value);
  void writeText(std::uint32_t lengthWord, const void* units, std::uint32_t size);
  void commitFile();

  std::ostream* m_stream;
  std::unique_ptr<std::ofstream> m_file; // set when the writer opened the file
  std::uint32_t m_written = 0;
  BlockChecksum m_checksum;
  QString m_fileName; // target of an owned file
  bool m_closed = false;
};

} // namespace IO
} // namespace Kyb
