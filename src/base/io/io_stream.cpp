#include "io_stream.h"

#include "kyb_translator.h"
#include "kyb_tstring.h"

#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>

static_assert(std::endian::native == std::endian::little, "texts and raw arrays are copied as little-endian memory");

namespace Kyb::IO
{
namespace
{
// The checksum contribution of one 16-byte run that starts at phase 0: byte i
// ends up rotated left by i, so bytes i and i + 8 share one 16-bit lane.
std::uint16_t foldRun(std::uint64_t low, std::uint64_t high)
{
  std::uint16_t sum = 0;
  for (int i = 0; i < 8; ++i)
  {
    const auto lane = static_cast<std::uint16_t>(((low >> (8 * i)) & 0xFF) | (((high >> (8 * i)) & 0xFF) << 8));
    sum ^= std::rotl(lane, i);
  }
  return sum;
}

void checkFileTypeLength(const QString& fileType, const char* function, unsigned line)
{
  if (fileType.size() > 31)
    Kyb::progError(function, __FILE_NAME__, line, "File type too long (> 31 Characters)");
}
} // namespace

StreamException::StreamException() : Kyb::Exception(Kyb::translate("IO_err", "Stream Exception.")) {}

StreamException::StreamException(const QString& message) : Kyb::Exception(message) {}

StreamException::~StreamException() = default;

void BlockChecksum::addByte(unsigned char byte)
{
  m_sum = std::rotr(static_cast<std::uint16_t>(m_sum ^ byte), 1);
  m_phase = (m_phase + 1) & 15;
}

void BlockChecksum::add(const void* data, std::size_t count)
{
  const auto* bytes = static_cast<const unsigned char*>(data);
  const unsigned char* end = bytes + count;
  while (bytes != end && m_phase != 0)
    addByte(*bytes++);

  // Four 16-byte runs per step, in SSE2 registers (part of every x86-64).
  __m128i sums[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  for (; end - bytes >= 64; bytes += 64)
    for (int i = 0; i < 4; ++i)
      sums[i] = _mm_xor_si128(sums[i], _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes) + i));
  for (; end - bytes >= 16; bytes += 16)
    sums[0] = _mm_xor_si128(sums[0], _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
  std::uint64_t run[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(run),
                   _mm_xor_si128(_mm_xor_si128(sums[0], sums[1]), _mm_xor_si128(sums[2], sums[3])));
  m_sum ^= foldRun(run[0], run[1]);

  while (bytes != end)
    addByte(*bytes++);
}

void BlockChecksum::addUInt32(std::uint32_t value)
{
  char bytes[4];
  qToLittleEndian(value, bytes);
  add(bytes, sizeof bytes);
}

Stream::Stream(const QString& fileType, bool ownsDevice, std::uint32_t version)
    : m_version(version),
      m_fileType(fileType),
      m_ownsDevice(ownsDevice)
{
  checkFileTypeLength(fileType, "Kyb::IO::Stream::Stream", __LINE__);
}

void Stream::setFileType(const QString& fileType)
{
  checkFileTypeLength(fileType, "Kyb::IO::Stream::setFileType", __LINE__);
  m_fileType = fileType;
}

std::uint32_t Stream::textSize(std::int64_t length, std::uint32_t unitSize)
{
  if (length < 0 || length >= std::int64_t(UTF16_TEXT_FLAG))
    fail("text too long for a stream");
  const std::uint64_t size = std::uint64_t(length) * unitSize + 4;
  if (size > 0xFFFFFFFFu)
    fail("text too long for a stream");
  return static_cast<std::uint32_t>(size);
}

std::uint32_t Stream::blockSize(std::uint64_t size)
{
  if (size > 0xFFFFFFFFu)
    fail("block too large for a stream");
  return static_cast<std::uint32_t>(size);
}

std::uint32_t Stream::sizeOf(const QString& text)
{
  return textSize(text.size(), 2);
}

std::uint32_t Stream::sizeOf(const Kyb::TString& text)
{
  return textSize(std::int64_t(text.size()), 1);
}

bool Stream::isOfFileType(const std::vector<char>& firstBytes, const QString& fileType)
{
  if (firstBytes.size() < VERSION_OFFSET || !std::equal(MAGIC, MAGIC + sizeof MAGIC, firstBytes.begin()))
    return false;
  const QByteArray type = fileType.toUtf8();
  if (std::size_t(type.size()) > MAX_FILE_TYPE_LENGTH)
    return false;
  const auto stored = firstBytes.begin() + FILE_TYPE_OFFSET;
  // The stored type must end right after the given one: a prefix is another type.
  return std::equal(type.begin(), type.end(), stored) && stored[type.size()] == 0;
}

void Stream::fail(const char* sourceText)
{
  throw StreamException(Kyb::translate("IO_err", sourceText));
}

void Stream::putUInt16(char* at, std::uint16_t value)
{
  qToLittleEndian(value, at);
}

void Stream::putUInt32(char* at, std::uint32_t value)
{
  qToLittleEndian(value, at);
}

std::uint16_t Stream::getUInt16(const char* at)
{
  return qFromLittleEndian<std::uint16_t>(at);
}

std::uint32_t Stream::getUInt32(const char* at)
{
  return qFromLittleEndian<std::uint32_t>(at);
}

void InitLibrary()
{
  Kyb::installTranslator("KybIO");
}

} // namespace Kyb::IO
