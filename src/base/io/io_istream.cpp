#include "io_istream.h"

#include "kyb_color.h"
#include "kyb_os.h"
#include "kyb_translator.h"
#include "kyb_tstring.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <new>

namespace Kyb::IO
{
namespace
{
// Without a known stream size the buffer grows in doubling steps from this
// size on as data arrives, so a damaged size field costs at most about twice
// the bytes the stream holds.
constexpr std::uint64_t FIRST_BUFFER_SIZE = 1u << 20;
// Data is checksummed piece by piece right after reading, while it is in cache.
constexpr std::uint64_t READ_PIECE = 256u << 10;
// Blocks from this size on leave their data in the byte stream until first
// used, so a read of the whole block can skip the copy through the buffer.
constexpr std::uint32_t LARGE_BLOCK_SIZE = 64u << 10;
constexpr std::uint64_t UNKNOWN_SIZE = ~std::uint64_t(0);
} // namespace

InStream::InStream(std::istream* stream) : InStream(stream, false, 0) {}

InStream::InStream(const QString& fileName) : InStream(fileName, false, 0) {}

InStream::InStream(std::istream* stream, bool checkVersion, std::uint32_t maxVersion)
    : Stream(QString(), false, 0),
      m_stream(stream)
{
  readHeader(checkVersion, maxVersion);
}

InStream::InStream(const QString& fileName, bool checkVersion, std::uint32_t maxVersion)
    : Stream(QString(), true, 0),
      m_stream(nullptr),
      m_file(std::make_unique<std::ifstream>())
{
  Kyb::OS::openStdStream(*m_file, fileName, Kyb::OS::READ_BINARY);
  m_stream = m_file.get();
  readHeader(checkVersion, maxVersion);
}

InStream::~InStream() = default;

void InStream::readHeader(bool checkVersion, std::uint32_t maxVersion)
{
  char header[LONG_HEADER_SIZE] = {};
  if (!m_stream || !m_stream->read(header, SHORT_HEADER_SIZE))
    fail("error reading stream main header");
  if (std::memcmp(header, MAGIC, sizeof MAGIC) != 0)
    fail("invalid header: this is not a kyb stream");
  if (std::memcmp(header + PROBE_OFFSET, LINE_END_PROBE, sizeof LINE_END_PROBE) != 0)
    fail("invalid header: the file was transferred by ascii-ftp.\nit must be transferred by binary-ftp.");
  const std::uint32_t headerSize = getUInt32(header + HEADER_SIZE_OFFSET);
  if (headerSize == LONG_HEADER_SIZE)
  {
    if (!m_stream->read(header + SHORT_HEADER_SIZE, LONG_HEADER_SIZE - SHORT_HEADER_SIZE))
      throw StreamException(QStringLiteral("Error reading programm version from stream main header."));
    header[LONG_HEADER_SIZE - 1] = 0;
  }
  else if (headerSize != SHORT_HEADER_SIZE)
    fail("invalid header size");

  // Byte 47 ends the type even in a damaged header: a type has at most 31 bytes.
  const char* type = header + FILE_TYPE_OFFSET;
  m_fileType = QString::fromLatin1(type, qsizetype(qstrnlen(type, MAX_FILE_TYPE_LENGTH)));
  m_version = getUInt32(header + VERSION_OFFSET);
  m_date = Kyb::Time(getUInt32(header + DATE_OFFSET), 0);
  m_init = true;
  if (checkVersion && m_version > maxVersion)
    refuseVersion(QString::fromLatin1(header + PROGRAM_VERSION_OFFSET));
}

void InStream::refuseVersion(const QString& writerVersion)
{
  const QString written = writerVersion.isEmpty() ? Kyb::translate("IO_err", "unknown file version") : writerVersion;
  throw StreamException(
      Kyb::translate("IO_err", "invalid file version: %1. the file is newer than the actual program version: %2")
          .arg(written, QLatin1String(PROGRAM_VERSION)));
}

void InStream::openBlock()
{
  if (m_blockOpen)
    KYB_PROG_ERROR("Error - Block is already open");
  readBlockHeader();
  m_read = 0;
  m_blockOpen = true;
  if (isLargeBlockAtHand())
    m_dataPending = true;
  else
    loadBlock();
}

// Only data the byte stream is known to hold may wait for its first use, so
// truncated input still fails when the block is opened.
bool InStream::isLargeBlockAtHand()
{
  if (m_blockSize < LARGE_BLOCK_SIZE)
    return false;
  const std::uint64_t remaining = remainingBytes(m_blockSize);
  return remaining != UNKNOWN_SIZE && remaining >= m_blockSize;
}

void InStream::readBlockHeader()
{
  char header[BLOCK_HEADER_SIZE];
  if (!m_stream->read(header, sizeof header))
    fail("error reading data block header");
  const std::uint16_t id = getUInt16(header);
  if (id != BLOCK_ID_CHECKED && id != BLOCK_ID_UNCHECKED)
    throw StreamException(Kyb::translate("IO_err", "header-id is invalid (0x%1 != 0x%2)")
                              .arg(QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')), QStringLiteral("abcd")));
  m_blockVersion = getUInt16(header + 2);
  m_blockSize = getUInt32(header + 4);
  m_blockChecked = id == BLOCK_ID_CHECKED;
}

BlockChecksum InStream::startChecksum() const
{
  BlockChecksum checksum;
  checksum.addUInt32(m_blockSize);
  checksum.addUInt32(m_blockVersion);
  return checksum;
}

void InStream::receive(char* destination, std::uint64_t count, BlockChecksum& checksum)
{
  for (std::uint64_t done = 0; done < count;)
  {
    const std::uint64_t step = std::min(count - done, READ_PIECE);
    char* piece = destination + done;
    if (!m_stream->read(piece, std::streamsize(step)))
      fail("cannot read data from file");
    if (m_blockChecked)
      checksum.add(piece, step);
    done += step;
  }
}

void InStream::finishBlockData(const BlockChecksum& checksum)
{
  if (!m_blockChecked)
    return;
  char stored[2];
  if (!m_stream->read(stored, sizeof stored))
    fail("cannot read data block crc from file");
  if (checksum.value() != getUInt16(stored))
    fail("invalid data block crc");
}

// Each way of taking a pending block's data clears the pending mark first, so
// after a failure the block stays open with nothing left to read, and
// closeBlock resets the reader.
void InStream::loadBlock()
{
  m_dataPending = false;
  BlockChecksum checksum = startChecksum();
  if (m_blockSize > m_capacity)
    prepareBuffer();
  for (std::uint64_t filled = 0; filled < m_blockSize;)
  {
    if (filled == m_capacity)
      growBuffer(std::min<std::uint64_t>(m_blockSize, 2 * filled), filled);
    const std::uint64_t count = std::min<std::uint64_t>(m_blockSize, m_capacity) - filled;
    receive(m_buffer.get() + filled, count, checksum);
    filled += count;
  }
  finishBlockData(checksum);
}

void InStream::readBlockInto(char* destination)
{
  m_dataPending = false;
  BlockChecksum checksum = startChecksum();
  receive(destination, m_blockSize, checksum);
  finishBlockData(checksum);
}

void InStream::passOverBlock()
{
  m_dataPending = false;
  BlockChecksum checksum = startChecksum();
  if (m_capacity < READ_PIECE)
    growBuffer(READ_PIECE, 0);
  for (std::uint64_t done = 0; done < m_blockSize;)
  {
    const std::uint64_t count = std::min<std::uint64_t>(m_blockSize - done, m_capacity);
    receive(m_buffer.get(), count, checksum);
    done += count;
  }
  finishBlockData(checksum);
}

void InStream::loadPendingBlock()
{
  if (m_dataPending)
    loadBlock();
}

// The size field comes from the file: it may size the buffer only when the
// stream really holds that much. A stream that cannot tell gets a buffer that
// grows while the data arrives.
void InStream::prepareBuffer()
{
  const std::uint64_t remaining = remainingBytes(m_blockSize);
  if (remaining == UNKNOWN_SIZE)
  {
    if (m_capacity < FIRST_BUFFER_SIZE)
      growBuffer(std::min<std::uint64_t>(m_blockSize, FIRST_BUFFER_SIZE), 0);
    return;
  }
  if (remaining < m_blockSize)
    fail("cannot read data from file");
  growBuffer(m_blockSize, 0);
}

// The end is measured again only when the last measure falls short, which
// keeps the seeks (they drop the byte stream's read buffer) off the path of
// each block.
std::uint64_t InStream::remainingBytes(std::uint64_t needed)
{
  const std::int64_t here = m_stream->tellg();
  if (here < 0)
    return UNKNOWN_SIZE;
  if (m_streamEnd < here || std::uint64_t(m_streamEnd - here) < needed)
    m_streamEnd = measureStreamEnd(here);
  if (m_streamEnd < here)
    return UNKNOWN_SIZE;
  return std::uint64_t(m_streamEnd - here);
}

std::int64_t InStream::measureStreamEnd(std::int64_t here)
{
  const std::int64_t end = m_stream->seekg(0, std::ios::end).tellg();
  m_stream->clear();
  m_stream->seekg(here);
  if (end < 0 || !*m_stream)
  {
    m_stream->clear();
    return -1;
  }
  return end;
}

void InStream::growBuffer(std::uint64_t capacity, std::uint64_t keep)
{
  // Not value-initialised: the read overwrites the bytes at once.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]);
  if (!buffer)
    fail("out of memory");
  if (keep > 0)
    std::memcpy(buffer.get(), m_buffer.get(), keep);
  m_buffer = std::move(buffer);
  m_capacity = capacity;
}

std::uint32_t InStream::getBlockVersion() const
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  return m_blockVersion;
}

std::uint32_t InStream::getBlockSize() const
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  return m_blockSize;
}

std::uint32_t InStream::getBytesLeft() const
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  return m_blockSize - m_read;
}

void InStream::closeBlock()
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  if (m_dataPending)
    passOverBlock();
  m_blockOpen = false;
  m_blockSize = 0;
  m_read = 0;
}

void InStream::skipBlock()
{
  if (!m_blockOpen)
    openBlock();
  closeBlock();
}

std::istream* InStream::getStream()
{
  loadPendingBlock();
  return m_stream;
}

bool InStream::openImplicitBlock()
{
  if (m_blockOpen)
    return false;
  openBlock();
  return true;
}

const char* InStream::take(std::uint64_t count)
{
  loadPendingBlock();
  if (count > m_blockSize - m_read)
    fail("cannot read data from file");
  const char* data = m_buffer.get() + m_read;
  m_read += std::uint32_t(count);
  return data;
}

void InStream::readData(void* destination, std::uint32_t count)
{
  const bool implicit = openImplicitBlock();
  if (m_dataPending && count == m_blockSize)
  {
    readBlockInto(static_cast<char*>(destination));
    m_read = count;
  }
  else
  {
    const char* data = take(count);
    if (count > 0)
      std::memcpy(destination, data, count);
  }
  if (implicit)
    closeBlock();
}

void InStream::externalReadIsNotGood(std::uint32_t count)
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  loadPendingBlock();
  if (count > m_blockSize - m_read)
    fail("more bytes read than block size");
  m_read += count;
}

template <typename T>
T InStream::readLittleEndian()
{
  char bytes[sizeof(T)];
  readData(bytes, sizeof bytes);
  return qFromLittleEndian<T>(bytes);
}

void InStream::readBool(bool* value)
{
  *value = readLittleEndian<std::uint8_t>() != 0;
}
void InStream::readChar(char* value)
{
  readData(value, 1);
}
void InStream::readByte(unsigned char* value)
{
  readData(value, 1);
}
void InStream::readShort(short* value)
{
  *value = readLittleEndian<std::int16_t>();
}
void InStream::readUShort(unsigned short* value)
{
  *value = readLittleEndian<std::uint16_t>();
}
void InStream::readInt(int* value)
{
  *value = readLittleEndian<std::int32_t>();
}
void InStream::readUInt(unsigned int* value)
{
  *value = readLittleEndian<std::uint32_t>();
}
void InStream::readInt64(std::int64_t* value)
{
  *value = readLittleEndian<std::int64_t>();
}
void InStream::readUInt64(std::uint64_t* value)
{
  *value = readLittleEndian<std::uint64_t>();
}
void InStream::readFloat(float* value)
{
  *value = std::bit_cast<float>(readLittleEndian<std::uint32_t>());
}
void InStream::readDouble(double* value)
{
  *value = std::bit_cast<double>(readLittleEndian<std::uint64_t>());
}

void InStream::readTime(Kyb::Time* time)
{
  unsigned int seconds = 0;
  unsigned int microseconds = 0;
  readUInt(&seconds);
  readUInt(&microseconds);
  *time = Kyb::Time(seconds, microseconds);
}

void InStream::readColor(Kyb::Color* color)
{
  unsigned char bytes[4];
  readData(bytes, sizeof bytes);
  *color = Kyb::Color(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void InStream::readString(QString* text)
{
  const bool implicit = openImplicitBlock();
  unsigned int lengthWord = 0;
  readUInt(&lengthWord);
  if (lengthWord & UTF16_TEXT_FLAG)
  {
    const std::uint32_t length = lengthWord & ~UTF16_TEXT_FLAG;
    const char* units = take(2 * std::uint64_t(length));
    QString result(qsizetype(length), Qt::Uninitialized);
    std::memcpy(result.data(), units, 2 * std::size_t(length));
    *text = result;
  }
  else
  {
    const char* bytes = take(lengthWord);
    *text = QString::fromLatin1(bytes, qsizetype(lengthWord));
  }
  if (implicit)
    closeBlock();
}

void InStream::readString(Kyb::TString* text)
{
  const bool implicit = openImplicitBlock();
  unsigned int lengthWord = 0;
  readUInt(&lengthWord);
  if (lengthWord & UTF16_TEXT_FLAG)
    fail("invalid data in file");
  const char* bytes = take(lengthWord);
  text->assign(bytes, lengthWord);
  if (implicit)
    closeBlock();
}

} // namespace Kyb::IO
