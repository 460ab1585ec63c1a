#pragma once

#include "io_global.h"
#include "kyb_error.h"
#include "kyb_time.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kyb
{
class TString;

namespace IO
{
// Damaged, truncated or foreign stream data, and failures of the byte stream.
class KYBIO_EXPORT StreamException : public Kyb::Exception
{
public:
  StreamException();
  explicit StreamException(const QString& message);
  StreamException(const StreamException&) = default;
  StreamException& operator=(const StreamException&) = default;
  ~StreamException() override;
};

// The 16-bit block checksum: for each byte, XOR it in and rotate right by one.
// Sixteen rotations are the identity, so whole 16-byte runs fold into one XOR
// of their words, which keeps the checksum far cheaper than the I/O it guards.
class KYBIO_EXPORT BlockChecksum
{
public:
  void add(const void* data, std::size_t count);
  void addUInt32(std::uint32_t value);
  std::uint16_t value() const { return m_sum; }

private:
  void addByte(unsigned char byte);

  std::uint16_t m_sum = 0;
  unsigned m_phase = 0; // bytes added so far, modulo 16
};

// Header fields shared by the block stream writer and reader.
class KYBIO_EXPORT Stream
{
public:
  std::uint32_t getVersion() const { return m_version; }
  void setVersion(std::uint32_t version) { m_version = version; }
  const QString& getFileType() const { return m_fileType; }
  void setFileType(const QString& fileType);
  bool isOfType(const QString& fileType) const { return m_fileType == fileType; }
  Kyb::Time getDate() const { return m_date; }
  void setDate(const Kyb::Time& date) { m_date = date; }
  bool isInit() const { return m_init; }

  static std::uint32_t getStreamHeaderSize() { return LONG_HEADER_SIZE; }
  static std::uint32_t getBlockHeaderSize() { return BLOCK_HEADER_SIZE; }

  // Stored sizes of texts; a text that cannot be stored throws StreamException.
  static std::uint32_t sizeOf(const QString& text);
  static std::uint32_t sizeOf(const Kyb::TString& text);
  // Stored size of a text of `length` units of `unitSize` bytes. Bit 31 of the
  // length word flags the encoding, so lengths from 2^31 on cannot be stored.
  static std::uint32_t textSize(std::int64_t length, std::uint32_t unitSize);

  // A block data size summed up in 64 bits; one that does not fit the 32-bit
  // size field throws StreamException instead of wrapping.
  static std::uint32_t blockSize(std::uint64_t size);

  // Whether the first bytes of a file start a stream of exactly this type.
  static bool isOfFileType(const std::vector<char>& firstBytes, const QString& fileType);

protected:
  Stream(const QString& fileType, bool ownsDevice, std::uint32_t version);
  ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Throws StreamException with the text translated in the context "IO_err".
  [[noreturn]] static void fail(const char* sourceText);

  static constexpr std::uint32_t SHORT_HEADER_SIZE = 72;
  static constexpr std::uint32_t LONG_HEADER_SIZE = 104;
  static constexpr std::uint32_t BLOCK_HEADER_SIZE = 8;
  static constexpr std::uint32_t FILE_TYPE_OFFSET = 16;
  static constexpr std::uint32_t MAX_FILE_TYPE_LENGTH = 31;
  static constexpr std::uint32_t VERSION_OFFSET = 48;
  static constexpr std::uint32_t PROBE_OFFSET = 52;
  static constexpr std::uint32_t DATE_OFFSET = 64;
  static constexpr std::uint32_t HEADER_SIZE_OFFSET = 68;
  static constexpr std::uint32_t PROGRAM_VERSION_OFFSET = 72;
  static constexpr std::uint16_t BLOCK_ID_CHECKED = 0xABCE;
  static constexpr std::uint16_t BLOCK_ID_UNCHECKED = 0xABCD;
  static constexpr std::uint32_t UTF16_TEXT_FLAG = 0x80000000u;
  static constexpr char MAGIC[16] = {'K', 'y', 'b', '-', 'V', '5', '.', 'x', 0, 'H', 'E', 'A', 'D', 'E', 'R', 0};
  // CR LF, LF, CR, LF CR, each closed by a zero byte: text-mode transfers break it.
  static constexpr char LINE_END_PROBE[12] = {0x0D, 0x0A, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0x0D, 0, 0, 0};
  static constexpr char PROGRAM_VERSION[] = "6.2.0-6";

  static void putUInt16(char* at, std::uint16_t value);
  static void putUInt32(char* at, std::uint32_t value);
  static std::uint16_t getUInt16(const char* at);
  static std::uint32_t getUInt32(const char* at);

  std::uint32_t m_version;
  QString m_fileType;
  Kyb::Time m_date;
  bool m_blockOpen = false;
  std::uint32_t m_blockSize = 0;
  std::uint32_t m_blockVersion = 0;
  bool m_init = false;
  bool m_ownsDevice;
};

// Installs the library's message catalogue "KybIO".
KYBIO_EXPORT void InitLibrary();

} // namespace IO
} // namespace Kyb
