#include "io_ostream.h"

#include "kyb_color.h"
#include "kyb_os.h"
#include "kyb_tstring.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace Kyb::IO
{
namespace
{
QString temporaryName(const QString& fileName)
{
  return fileName + QStringLiteral(".tmp");
}

bool syncPath(const QString& path)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}
} // namespace

OutStream::OutStream(std::ostream* stream, const QString& fileType, std::uint32_t version)
    : OutStream(stream, false, fileType, version)
{}

OutStream::OutStream(const QString& fileName, const QString& fileType, std::uint32_t version)
    : OutStream(fileName, false, fileType, version)
{}

OutStream::OutStream(std::ostream* stream, bool longHeader, const QString& fileType, std::uint32_t version)
    : Stream(fileType, false, version),
      m_stream(stream)
{
  writeHeader(longHeader);
}

OutStream::OutStream(const QString& fileName, bool longHeader, const QString& fileType, std::uint32_t version)
    : Stream(fileType, true, version),
      m_stream(nullptr),
      m_file(std::make_unique<std::ofstream>()),
      m_fileName(fileName)
{
  try
  {
    Kyb::OS::openStdStream(*m_file, temporaryName(fileName), Kyb::OS::WRITE_BINARY);
    m_stream = m_file.get();
    writeHeader(longHeader);
  }
  catch (...)
  {
    m_file.reset();
    QFile::remove(temporaryName(fileName));
    throw;
  }
}

OutStream::~OutStream()
{
  if (!m_file)
    return;
  m_file.reset();
  if (!m_closed)
    QFile::remove(temporaryName(m_fileName));
}

void OutStream::writeHeader(bool longHeader)
{
  char header[LONG_HEADER_SIZE] = {};
  std::memcpy(header, MAGIC, sizeof MAGIC);
  const QByteArray type = m_fileType.toUtf8().left(MAX_FILE_TYPE_LENGTH);
  std::memcpy(header + FILE_TYPE_OFFSET, type.constData(), std::size_t(type.size()));
  putUInt32(header + VERSION_OFFSET, m_version);
  std::memcpy(header + PROBE_OFFSET, LINE_END_PROBE, sizeof LINE_END_PROBE);
  putUInt32(header + DATE_OFFSET, Kyb::Time::currentTime().getSec());
  const std::uint32_t headerSize = longHeader ? LONG_HEADER_SIZE : SHORT_HEADER_SIZE;
  putUInt32(header + HEADER_SIZE_OFFSET, headerSize);
  std::memcpy(header + PROGRAM_VERSION_OFFSET, PROGRAM_VERSION, sizeof PROGRAM_VERSION - 1);

  if (!m_stream || !m_stream->write(header, headerSize))
    fail("error writing stream main header");
  m_init = true;
}

void OutStream::close()
{
  if (m_blockOpen)
    KYB_PROG_ERROR("Block is still open");
  if (m_closed)
    return;
  if (!m_stream->flush())
    fail("cannot write data into block");
  if (m_file)
    commitFile();
  m_closed = true;
}

void OutStream::commitFile()
{
  m_file->close();
  const QString written = temporaryName(m_fileName);
  if (m_file->fail() || !syncPath(written))
    fail("cannot write data into block");
  if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(m_fileName).constData()) != 0)
    fail("cannot replace the file by the written stream");
  // Makes the rename itself durable; a failure here no longer risks the data.
  syncPath(QFileInfo(m_fileName).absolutePath());
}

void OutStream::beginBlock(std::uint32_t size, std::uint32_t version)
{
  if (m_blockOpen)
    KYB_PROG_ERROR("Block is already opened");
  const std::uint32_t blockVersion = version != 0 ? version : m_version;
  // The header keeps 16 bits, but the checksum covers all 32: a larger version
  // would give a block that no reader accepts.
  if (blockVersion > 0xFFFF)
    KYB_PROG_ERROR("Block version too large (> 65535)");

  m_blockSize = size;
  m_blockOpen = true;
  m_written = 0;
  m_checksum = BlockChecksum();
  m_blockVersion = blockVersion;

  char header[BLOCK_HEADER_SIZE];
  putUInt16(header, BLOCK_ID_CHECKED);
  putUInt16(header + 2, static_cast<std::uint16_t>(blockVersion));
  putUInt32(header + 4, size);
  if (!m_stream->write(header, sizeof header))
    fail("error writing data block header");
  m_checksum.addUInt32(size);
  m_checksum.addUInt32(blockVersion);
}

void OutStream::endBlock()
{
  if (!m_blockOpen)
    KYB_PROG_ERROR("No block is opened");
  if (m_written != m_blockSize)
    KYB_PROG_ERROR("Missing data in data block");
  char checksum[2];
  putUInt16(checksum, m_checksum.value());
  if (!m_stream->write(checksum, sizeof checksum))
    fail("cannot write data block crc");
  m_blockSize = 0;
  m_blockOpen = false;
  m_written = 0;
  m_checksum = BlockChecksum();
}

bool OutStream::beginImplicitBlock(std::uint32_t size)
{
  if (m_blockOpen)
    return false;
  beginBlock(size, 0);
  return true;
}

void OutStream::writeData(const void* data, std::uint32_t count)
{
  const bool implicit = beginImplicitBlock(count);
  if (std::uint64_t(m_written) + count > m_blockSize)
    KYB_PROG_ERROR("Blocksize overrun");
  if (count > 0 && !m_stream->write(static_cast<const char*>(data), count))
    fail("cannot write data into block");
  m_written += count;
  m_checksum.add(data, count);
  if (implicit)
    endBlock();
}

template <typename T>
void OutStream::writeLittleEndian(T value)
{
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  writeData(bytes, sizeof bytes);
}

void OutStream::writeBool(bool value)
{
  writeByte(value ? 1 : 0);
}
void OutStream::writeChar(char value)
{
  writeData(&value, 1);
}
void OutStream::writeByte(unsigned char value)
{
  writeData(&value, 1);
}
void OutStream::writeShort(short value)
{
  writeLittleEndian<std::int16_t>(value);
}
void OutStream::writeUShort(unsigned short value)
{
  writeLittleEndian<std::uint16_t>(value);
}
void OutStream::writeInt(int value)
{
  writeLittleEndian<std::int32_t>(value);
}
void OutStream::writeUInt(unsigned int value)
{
  writeLittleEndian<std::uint32_t>(value);
}
void OutStream::writeInt64(std::int64_t value)
{
  writeLittleEndian(value);
}
void OutStream::writeUInt64(std::uint64_t value)
{
  writeLittleEndian(value);
}
void OutStream::writeFloat(float value)
{
  writeLittleEndian(std::bit_cast<std::uint32_t>(value));
}
void OutStream::writeDouble(double value)
{
  writeLittleEndian(std::bit_cast<std::uint64_t>(value));
}

void OutStream::writeTime(Kyb::Time time)
{
  writeUInt(time.getSec());
  writeUInt(time.getUSec());
}

void OutStream::writeColor(Kyb::Color color)
{
  const unsigned char bytes[4] = {color.r, color.g, color.b, color.a};
  writeData(bytes, sizeof bytes);
}

void OutStream::writeText(std::uint32_t lengthWord, const void* units, std::uint32_t size)
{
  const bool implicit = beginImplicitBlock(size);
  writeUInt(lengthWord);
  if (size > 4)
    writeData(units, size - 4);
  if (implicit)
    endBlock();
}

void OutStream::writeString(const QString& text)
{
  writeText(std::uint32_t(text.size()) | UTF16_TEXT_FLAG, text.utf16(), sizeOf(text));
}

void OutStream::writeString(const Kyb::TString& text)
{
  writeText(std::uint32_t(text.size()), text.data(), sizeOf(text));
}

} // namespace Kyb::IO
