#include "kyb_zipped_tar.h"

#include "kyb_error.h"
#include "kyb_file_info.h"
#include "kyb_os.h"

#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace Kyb
{
namespace
{
constexpr unsigned BLOCK = 512;
constexpr unsigned MAX_NAME = 99;
constexpr unsigned MODE_AT = 100;
constexpr unsigned OWNER_AT = 108;
constexpr unsigned GROUP_AT = 116;
constexpr unsigned SIZE_AT = 124;
constexpr unsigned TIME_AT = 136;
constexpr unsigned CHECKSUM_AT = 148;
constexpr unsigned CHECKSUM_SIZE = 8;
constexpr unsigned TYPE_AT = 156;
constexpr char REGULAR_FILE = '0';
// Whole blocks read and compressed in one go.
constexpr unsigned READ_PIECE = 128 * BLOCK;

using Header = std::array<char, BLOCK>;

// The octal digits of value, zero-padded on the left to width.
void putOctal(char* at, uint32_t value, unsigned width)
{
  for (unsigned i = width; i-- > 0; value >>= 3)
    at[i] = char('0' + (value & 7));
}

struct Checksums
{
  int32_t withSignedBytes;   // this system's own
  int32_t withUnsignedBytes; // everybody else's
};

// Both sums count the checksum field as eight spaces.
Checksums checksums(const char* header)
{
  Checksums sums{CHECKSUM_SIZE * ' ', CHECKSUM_SIZE * ' '};
  for (unsigned i = 0; i < BLOCK; ++i)
  {
    if (i >= CHECKSUM_AT && i < CHECKSUM_AT + CHECKSUM_SIZE)
      continue;
    sums.withSignedBytes += int8_t(header[i]);
    sums.withUnsignedBytes += uint8_t(header[i]);
  }
  return sums;
}

// Octal digits up to a 0 byte (or a space), at most maxDigits; -1 when
// anything else comes first.
int64_t readOctal(const unsigned char* at, unsigned maxDigits)
{
  int64_t value = 0;
  for (unsigned i = 0; i < maxDigits && at[i] != 0 && at[i] != ' '; ++i)
  {
    if (at[i] < '0' || at[i] > '7')
      return -1;
    value = value * 8 + (at[i] - '0');
  }
  return value;
}

Header buildHeader(const QByteArray& name, uint32_t size, uint32_t modificationTime)
{
  Header header{};
  std::memcpy(header.data(), name.constData(), size_t(name.size()));
  std::memcpy(header.data() + MODE_AT, "0000644", 7);
  std::memcpy(header.data() + OWNER_AT, "0000000", 7);
  std::memcpy(header.data() + GROUP_AT, "0000000", 7);
  putOctal(header.data() + SIZE_AT, size, 11);
  putOctal(header.data() + TIME_AT, modificationTime, 11);
  header[TYPE_AT] = REGULAR_FILE;
  // The signed sum turns negative only for long names of many non-ASCII
  // bytes; six digits cannot hold that, so such headers carry the usual
  // unsigned sum, which readers here accept as well.
  const Checksums sums = checksums(header.data());
  putOctal(header.data() + CHECKSUM_AT,
           uint32_t(sums.withSignedBytes >= 0 ? sums.withSignedBytes : sums.withUnsignedBytes), 6);
  header[CHECKSUM_AT + 6] = 0;
  header[CHECKSUM_AT + 7] = ' ';
  return header;
}

bool isZeroBlock(const unsigned char* block)
{
  return std::all_of(block, block + BLOCK, [](unsigned char c) { return c == 0; });
}

bool hasValidChecksum(const unsigned char* header)
{
  const int64_t stored = readOctal(header + CHECKSUM_AT, 7);
  const Checksums sums = checksums(reinterpret_cast<const char*>(header));
  return stored >= 0 && (stored == sums.withSignedBytes || stored == sums.withUnsignedBytes);
}

uint64_t roundUpToBlocks(uint64_t size)
{
  return (size + BLOCK - 1) / BLOCK * BLOCK;
}
} // namespace

ZippedTarWriter::ZippedTarWriter(StructVector<unsigned char>* out) : m_compress(Compress::GZIP, out) {}

void ZippedTarWriter::addFile(const QString& path, const QString& nameInArchive)
{
  struct ::stat status;
  if (OS::stat(path, &status) != 0 || status.st_size < 0 || uint64_t(status.st_size) > UINT32_MAX)
    throw Exception(path);
  std::ifstream in;
  OS::openStdStream(in, path, OS::READ_BINARY);
  if (!in.is_open())
    throw Exception(path);
  // Times outside the 32-bit range are only metadata: clamp rather than refuse.
  const auto time = uint32_t(std::clamp<int64_t>(status.st_mtime, 0, UINT32_MAX));
  if (!addStream(in, nameInArchive.toUtf8(), uint32_t(status.st_size), time))
    throw Exception(path);
  ++m_fileCount;
}

// Fails before writing anything when the name is too long; a failed read
// leaves the entry's header and blocks in the archive.
bool ZippedTarWriter::addStream(std::istream& in, const QByteArray& name, uint32_t size, uint32_t modificationTime)
{
  if (name.size() > qsizetype(MAX_NAME))
    return false;
  const Header header = buildHeader(name, size, modificationTime);
  m_compress.write(header.data(), BLOCK);

  std::vector<char> piece(READ_PIECE);
  for (uint64_t left = roundUpToBlocks(size), unread = size; left > 0;)
  {
    const auto length = unsigned(std::min<uint64_t>(left, READ_PIECE));
    const auto wanted = unsigned(std::min<uint64_t>(unread, length));
    std::fill(piece.begin() + wanted, piece.begin() + length, 0);
    in.read(piece.data(), wanted);
    m_compress.write(piece.data(), length);
    left -= length;
    unread -= wanted;
  }
  return bool(in);
}

void ZippedTarWriter::addDirectory(const QString& directory, bool recursive, const QString& nameInArchive)
{
  std::vector<QString> entries;
  if (!OS::readDirectory(directory, entries))
    return;
  for (const QString& entry : entries)
  {
    const FileInfo info(directory + QLatin1Char('/') + entry);
    const QString name = nameInArchive + QLatin1Char('/') + entry;
    if (info.isReadableFile())
      addFile(info.absoluteFilePath(), name);
    else if (recursive && info.isDir() && !info.isSymLink())
      addDirectory(info.absoluteFilePath(), true, name);
  }
}

void ZippedTarWriter::addEof()
{
  const std::array<char, 2 * BLOCK> zeros{};
  m_compress.write(zeros.data(), unsigned(zeros.size()));
}

ZippedTarReader::ZippedTarReader(const StructVector<unsigned char>& archive, uint32_t maxInflatedSize)
{
  StructVector<unsigned char> tar;
  Decompress decompress(Decompress::GZIP, archive);
  if (decompress.read(&tar, maxInflatedSize))
    parse(tar);
}

void ZippedTarReader::parse(const StructVector<unsigned char>& tar)
{
  const unsigned char* data = tar.data();
  for (uint64_t at = 0; at + BLOCK <= tar.size();)
  {
    const unsigned char* header = data + at;
    if (isZeroBlock(header))
    {
      m_valid = true;
      return;
    }
    if (!hasValidChecksum(header))
      return;
    const int64_t size = readOctal(header + SIZE_AT, 11);
    if (size < 0 || at + BLOCK + roundUpToBlocks(uint64_t(size)) > tar.size())
      return;
    if (header[TYPE_AT] == REGULAR_FILE)
    {
      const auto* name = reinterpret_cast<const char*>(header);
      m_names.push_back(QString::fromUtf8(name, qsizetype(strnlen(name, MAX_NAME))));
      m_contents.emplace_back(header + BLOCK, header + BLOCK + size);
    }
    at += BLOCK + roundUpToBlocks(uint64_t(size));
  }
}

void ZippedTarReader::getFile(unsigned index, QString* name, std::vector<unsigned char>* data) const
{
  if (index >= size())
    KYB_PROG_ERROR("Invalid file index");
  *name = m_names[index];
  *data = m_contents[index];
}

bool ZippedTarReader::isSafeEntryName(const QString& name)
{
  static const QRegularExpression drivePrefix(QStringLiteral("^[A-Za-z]:"));
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) ||
      drivePrefix.match(name).hasMatch())
    return false;
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList components = name.split(separators);
  return !components.contains(QStringLiteral(".."));
}

} // namespace Kyb
