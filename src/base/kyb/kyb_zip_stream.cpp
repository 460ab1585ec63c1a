#include "kyb_zip_stream.h"

#include "kyb_error.h"
#include "kyb_init.h"
#include "kyb_os.h"
#include "kyb_translator.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <new>
#include <unistd.h>

namespace Kyb
{
namespace
{
constexpr unsigned AREA_SIZE = 8192;
// Several chunks are inflated in one go: zlib is markedly slower on short input.
constexpr unsigned INPUT_AREA_SIZE = 8 * AREA_SIZE;
constexpr int LEVEL = 1;
constexpr const char* ERROR_CONTEXT = "Kyb_zip_err";

// The header shares its layout with the long block-stream header.
constexpr unsigned HEADER_SIZE = 104;
constexpr unsigned OLD_HEADER_SIZE = 8;
constexpr unsigned TYPE_END = 48;
constexpr unsigned VERSION_AT = 48;
constexpr unsigned PROBE_AT = 52;
constexpr unsigned PROBE_SIZE = 12;
constexpr unsigned DATE_AT = 64;
constexpr unsigned HEADER_SIZE_AT = 68;
constexpr unsigned PROGRAM_VERSION_AT = 72;
constexpr const char OLD_HEADER[OLD_HEADER_SIZE] = {'K', 'y', 'b', '-', 'Z', 'I', 'P', 0};
constexpr const char MAGIC[16] = {'K', 'y', 'b', '-', 'V', '5', '.', 'x', 0, 'H', 'E', 'A', 'D', 'E', 'R', 0};
constexpr const char FILE_TYPE[] = "Kyb-ZIP-Stream";
constexpr const char LINE_END_PROBE[PROBE_SIZE] = {0x0D, 0x0A, 0x00, 0x0A, 0x00, 0x0D,
                                                   0x00, 0x0A, 0x0D, 0x00, 0x00, 0x00};

using Header = std::array<char, HEADER_SIZE>;

void putU32(char* at, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    at[i] = char(value >> (8 * i));
}

uint32_t getU32(const char* at)
{
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = value << 8 | uint8_t(at[i]);
  return value;
}

// Magic and file type: the bytes before the stream version.
std::array<char, TYPE_END> headerStart()
{
  std::array<char, TYPE_END> start{};
  std::memcpy(start.data(), MAGIC, sizeof(MAGIC));
  std::memcpy(start.data() + sizeof(MAGIC), FILE_TYPE, sizeof(FILE_TYPE) - 1);
  return start;
}

Header buildHeader(unsigned version)
{
  Header header{};
  std::memcpy(header.data(), headerStart().data(), TYPE_END);
  putU32(header.data() + VERSION_AT, version);
  std::memcpy(header.data() + PROBE_AT, LINE_END_PROBE, PROBE_SIZE);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  putU32(header.data() + DATE_AT, uint32_t(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
  putU32(header.data() + HEADER_SIZE_AT, HEADER_SIZE);
  std::memcpy(header.data() + PROGRAM_VERSION_AT, KybInit::SOFTWARE_VERSION, std::strlen(KybInit::SOFTWARE_VERSION));
  return header;
}

bool startsWith(const char* bytes, const char* prefix, unsigned length)
{
  return std::memcmp(bytes, prefix, length) == 0;
}

bool hasLineEndProbe(const char* header)
{
  return startsWith(header + PROBE_AT, LINE_END_PROBE, PROBE_SIZE);
}

QString translated(const char* text)
{
  return translate(ERROR_CONTEXT, text);
}

z_stream* newStream()
{
  auto* stream = new z_stream;
  std::memset(stream, 0, sizeof(z_stream));
  return stream;
}
} // namespace

// ---------------------------------------------------------------------------

class ZipOutStreamBuffer : public std::streambuf
{
public:
  ZipOutStreamBuffer(std::ostream* target, const QString& fileName, unsigned version);
  ~ZipOutStreamBuffer() override;

  bool isOpen() const { return m_target != nullptr; }
  void finish();

protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize count) override;

private:
  bool compress(const char* data, unsigned length, bool finishing);
  bool compressPending(bool finishing) { return compress(pbase(), unsigned(pptr() - pbase()), finishing); }
  bool writeChunk(const char* data, unsigned length);
  void saveOwnedFile();
  void finishQuietly();
  void drop();

  std::ostream* m_target;
  bool m_ownsTarget;
  QString m_fileName; // only for a file of its own
  std::unique_ptr<char[]> m_in;
  z_stream* m_stream = nullptr;
  std::unique_ptr<char[]> m_out;
  bool m_finished = false;
};

namespace
{
QString temporaryName(const QString& fileName)
{
  return fileName + QStringLiteral(".tmp");
}

std::ostream* openOwnedFile(const QString& fileName)
{
  auto* file = new std::ofstream;
  OS::openStdStream(*file, temporaryName(fileName), OS::WRITE_BINARY);
  return file;
}

std::istream* openSourceFile(const QString& fileName)
{
  auto* file = new std::ifstream;
  OS::openStdStream(*file, fileName, OS::READ_BINARY);
  return file;
}

// Data written through a stream may still sit in the page cache. Directories
// are synced the same way.
bool syncFile(const QString& path)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}
} // namespace

ZipOutStreamBuffer::ZipOutStreamBuffer(std::ostream* target, const QString& fileName, unsigned version)
    : m_target(target),
      m_ownsTarget(!fileName.isEmpty()),
      m_fileName(fileName)
{
  const Header header = buildHeader(version);
  if (!m_target->write(header.data(), HEADER_SIZE))
  {
    drop();
    return;
  }
  m_in.reset(new char[AREA_SIZE + 1]);
  m_out.reset(new char[AREA_SIZE]);
  setp(m_in.get(), m_in.get() + AREA_SIZE);
  m_stream = newStream();
  if (deflateInit(m_stream, LEVEL) != Z_OK)
  {
    deflateEnd(m_stream);
    delete m_stream;
    m_stream = nullptr;
    drop();
    throw std::bad_alloc();
  }
}

ZipOutStreamBuffer::~ZipOutStreamBuffer()
{
  if (!m_finished)
    finishQuietly();
  if (m_stream)
  {
    deflateEnd(m_stream);
    delete m_stream;
  }
}

// A caller's stream gets its end mark, so that nothing written is lost; a
// file of its own is only ever moved into place by finish(), so an abandoned
// save leaves the previous file. Errors cannot be reported here.
void ZipOutStreamBuffer::finishQuietly()
{
  if (m_target && !m_ownsTarget)
  {
    try
    {
      if (compressPending(true))
        m_target->flush();
    }
    catch (...)
    {
      // The target's own exceptions must not leave a destructor.
    }
  }
  drop();
}

// Forgets the target; a file of its own is closed and removed.
void ZipOutStreamBuffer::drop()
{
  if (m_ownsTarget && m_target)
  {
    const bool created = static_cast<std::ofstream*>(m_target)->is_open();
    delete m_target;
    if (created)
      OS::unlink(temporaryName(m_fileName));
  }
  m_target = nullptr;
  setp(nullptr, nullptr);
}

ZipOutStreamBuffer::int_type ZipOutStreamBuffer::overflow(int_type c)
{
  unsigned length = unsigned(pptr() - pbase());
  if (!traits_type::eq_int_type(c, traits_type::eof()))
    m_in[length++] = traits_type::to_char_type(c);
  if (!compress(m_in.get(), length, false))
  {
    drop();
    return traits_type::eof();
  }
  setp(m_in.get(), m_in.get() + AREA_SIZE);
  return traits_type::not_eof(c);
}

bool ZipOutStreamBuffer::writeChunk(const char* data, unsigned length)
{
  const char size[2] = {char(length), char(length >> 8)};
  m_target->write(size, 2);
  if (length)
    m_target->write(data, length);
  return bool(*m_target);
}

// Large writes go to zlib straight from the caller's memory: no copy, and
// fewer, longer deflate calls.
std::streamsize ZipOutStreamBuffer::xsputn(const char* data, std::streamsize count)
{
  constexpr std::streamsize MAX_DIRECT = 1 << 30;
  if (count < AREA_SIZE)
    return std::streambuf::xsputn(data, count);
  if (!compressPending(false))
  {
    drop();
    return 0;
  }
  setp(m_in.get(), m_in.get() + AREA_SIZE);
  for (std::streamsize done = 0; done < count;)
  {
    const auto part = unsigned(std::min(count - done, MAX_DIRECT));
    if (!compress(data + done, part, false))
    {
      drop();
      return done;
    }
    done += part;
  }
  return count;
}

bool ZipOutStreamBuffer::compress(const char* data, unsigned length, bool finishing)
{
  if (!m_target)
    return false;
  m_stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  m_stream->avail_in = length;
  if (m_stream->avail_out == 0)
  {
    m_stream->next_out = reinterpret_cast<Bytef*>(m_out.get());
    m_stream->avail_out = AREA_SIZE;
  }
  const int mode = finishing ? Z_FINISH : Z_NO_FLUSH;
  for (;;)
  {
    const int answer = deflate(m_stream, mode);
    if (answer == Z_STREAM_END)
      break;
    // No progress possible: all input taken and nothing pending.
    if (answer == Z_BUF_ERROR && m_stream->avail_in == 0 && !finishing)
      break;
    if (answer != Z_OK)
      return false;
    if (m_stream->avail_out > 0)
      break;
    if (!writeChunk(m_out.get(), AREA_SIZE))
      return false;
    m_stream->next_out = reinterpret_cast<Bytef*>(m_out.get());
    m_stream->avail_out = AREA_SIZE;
  }
  if (!finishing)
    return true;
  const unsigned rest = AREA_SIZE - m_stream->avail_out;
  return (rest == 0 || writeChunk(m_out.get(), rest)) && writeChunk(nullptr, 0);
}

void ZipOutStreamBuffer::finish()
{
  if (m_finished)
    return;
  if (!compressPending(true) || !m_target->flush())
  {
    drop();
    throw Exception(translated("cannot write compressed data"));
  }
  if (m_ownsTarget)
    saveOwnedFile();
  m_finished = true;
  m_target = nullptr;
  setp(nullptr, nullptr);
}

void ZipOutStreamBuffer::saveOwnedFile()
{
  auto* file = static_cast<std::ofstream*>(m_target);
  file->close();
  const QString temporary = temporaryName(m_fileName);
  const bool saved = !file->fail() && syncFile(temporary) && OS::rename(temporary, m_fileName);
  delete file;
  m_target = nullptr;
  if (!saved)
  {
    OS::unlink(temporary);
    throw Exception(translated("cannot save file %1").arg(m_fileName));
  }
  // Makes the rename itself durable; a failure here no longer risks the data.
  syncFile(QFileInfo(m_fileName).absolutePath());
}

ZipOutStream::ZipOutStream(const QString& fileName, unsigned version)
    : std::ostream(nullptr),
      m_buffer(new ZipOutStreamBuffer(openOwnedFile(fileName), fileName, version))
{
  rdbuf(m_buffer);
  if (!m_buffer->isOpen())
    setstate(std::ios::failbit | std::ios::badbit);
}

ZipOutStream::ZipOutStream(std::ostream* target, unsigned version)
    : std::ostream(nullptr),
      m_buffer(new ZipOutStreamBuffer(target, QString(), version))
{
  rdbuf(m_buffer);
  if (!m_buffer->isOpen())
    setstate(std::ios::failbit | std::ios::badbit);
}

ZipOutStream::~ZipOutStream()
{
  delete m_buffer;
}

void ZipOutStream::finish()
{
  try
  {
    m_buffer->finish();
  }
  catch (...)
  {
    setstate(std::ios::badbit);
    throw;
  }
}

// ---------------------------------------------------------------------------

class ZipInStreamBuffer : public std::streambuf
{
public:
  ZipInStreamBuffer(std::istream* source, bool ownsSource, unsigned maxVersion);
  ~ZipInStreamBuffer() override;

  ZipInStream::HeaderError_t headerError() const { return m_headerError; }
  const QString& headerErrorText() const { return m_headerErrorText; }

protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* to, std::streamsize count) override;

private:
  void checkHeader(unsigned maxVersion);
  void fail(ZipInStream::HeaderError_t error, const QString& text);
  bool readExactly(char* to, unsigned length);
  bool canRefill() const { return m_source && !m_atEnd; }
  unsigned refill(char* to, unsigned capacity);
  void gatherChunks();

  // What stopped gathering chunks; acted upon once the gathered input is used up.
  enum class InputEnd
  {
    NONE,
    END_MARK,
    DAMAGED
  };

  std::istream* m_source;
  bool m_ownsSource;
  std::unique_ptr<char[]> m_out;
  z_stream* m_stream = nullptr;
  std::unique_ptr<char[]> m_in;
  ZipInStream::HeaderError_t m_headerError = ZipInStream::HEADER_OK;
  QString m_headerErrorText;
  InputEnd m_inputEnd = InputEnd::NONE;
  bool m_atEnd = false; // all input up to the end mark is used
};

ZipInStreamBuffer::ZipInStreamBuffer(std::istream* source, bool ownsSource, unsigned maxVersion)
    : m_source(source),
      m_ownsSource(ownsSource)
{
  checkHeader(maxVersion);
  if (!m_source)
    return;
  m_out.reset(new char[AREA_SIZE]);
  m_in.reset(new char[INPUT_AREA_SIZE]);
  setg(m_out.get(), m_out.get(), m_out.get());
  m_stream = newStream();
  if (inflateInit(m_stream) != Z_OK)
  {
    inflateEnd(m_stream);
    delete m_stream;
    m_stream = nullptr;
    if (m_ownsSource)
      delete m_source;
    throw std::bad_alloc();
  }
}

ZipInStreamBuffer::~ZipInStreamBuffer()
{
  if (m_stream)
  {
    inflateEnd(m_stream);
    delete m_stream;
  }
  if (m_ownsSource)
    delete m_source;
}

bool ZipInStreamBuffer::readExactly(char* to, unsigned length)
{
  return m_source->read(to, length) && unsigned(m_source->gcount()) == length;
}

void ZipInStreamBuffer::fail(ZipInStream::HeaderError_t error, const QString& text)
{
  m_headerError = error;
  m_headerErrorText = text;
  if (m_ownsSource)
    delete m_source;
  m_source = nullptr;
  m_ownsSource = false;
}

void ZipInStreamBuffer::checkHeader(unsigned maxVersion)
{
  Header header{};
  if (!readExactly(header.data(), OLD_HEADER_SIZE))
    return fail(ZipInStream::HEADER_INVALID, translated("cannot read zip stream header"));
  if (startsWith(header.data(), OLD_HEADER, OLD_HEADER_SIZE))
    return;
  if (!readExactly(header.data() + OLD_HEADER_SIZE, HEADER_SIZE - OLD_HEADER_SIZE))
    return fail(ZipInStream::HEADER_INVALID, translated("cannot read zip stream header"));
  if (!startsWith(header.data(), headerStart().data(), TYPE_END))
    return fail(ZipInStream::HEADER_INVALID, translated("invalid zip stream header"));
  if (!hasLineEndProbe(header.data()))
    return fail(ZipInStream::HEADER_CORRUPT, translated("invalid header: the file was transferred by ascii-ftp.\n"
                                                        "it must be transferred by binary-ftp."));
  if (getU32(header.data() + HEADER_SIZE_AT) != HEADER_SIZE)
    return fail(ZipInStream::HEADER_CORRUPT, translated("invalid zip stream header"));
  if (getU32(header.data() + VERSION_AT) > maxVersion)
  {
    header[HEADER_SIZE - 1] = 0;
    QString fileVersion = QString::fromUtf8(header.data() + PROGRAM_VERSION_AT);
    if (fileVersion.isEmpty())
      fileVersion = translated("unknown file version");
    fail(ZipInStream::HEADER_NEWER_VERSION,
         translated("invalid file version: %1. the file is newer than the actual program version: %2")
             .arg(fileVersion, QString::fromLatin1(KybInit::SOFTWARE_VERSION)));
  }
}

ZipInStreamBuffer::int_type ZipInStreamBuffer::underflow()
{
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  const unsigned produced = canRefill() ? refill(m_out.get(), AREA_SIZE) : 0;
  if (produced == 0)
    return traits_type::eof();
  setg(m_out.get(), m_out.get(), m_out.get() + produced);
  return traits_type::to_int_type(*gptr());
}

// Large reads inflate straight into the caller's memory: no copy, and fewer,
// longer inflate calls.
std::streamsize ZipInStreamBuffer::xsgetn(char* to, std::streamsize count)
{
  constexpr std::streamsize MAX_DIRECT = 1 << 30;
  std::streamsize done = 0;
  while (done < count)
  {
    if (gptr() < egptr())
    {
      const std::streamsize part = std::min<std::streamsize>(egptr() - gptr(), count - done);
      std::memcpy(to + done, gptr(), size_t(part));
      gbump(int(part));
      done += part;
    }
    else if (count - done >= AREA_SIZE && canRefill())
    {
      const unsigned produced = refill(to + done, unsigned(std::min(count - done, MAX_DIRECT)));
      if (produced == 0)
        break;
      done += produced;
    }
    else if (traits_type::eq_int_type(underflow(), traits_type::eof()))
    {
      break;
    }
  }
  return done;
}

// Reads whole chunks behind each other into the input area until the next
// might not fit, the end mark comes, or a length or chunk is damaged. Nothing
// of the source behind the end mark is read.
void ZipInStreamBuffer::gatherChunks()
{
  unsigned filled = 0;
  while (m_inputEnd == InputEnd::NONE && filled + AREA_SIZE <= INPUT_AREA_SIZE)
  {
    unsigned char size[2] = {0, 0};
    const bool haveLength = readExactly(reinterpret_cast<char*>(size), 2);
    const unsigned length = size[0] | unsigned(size[1]) << 8;
    if (!haveLength || length > AREA_SIZE || (length > 0 && !readExactly(m_in.get() + filled, length)))
      m_inputEnd = InputEnd::DAMAGED;
    else if (length == 0)
      m_inputEnd = InputEnd::END_MARK;
    else
      filled += length;
  }
  m_stream->next_in = reinterpret_cast<Bytef*>(m_in.get());
  m_stream->avail_in = filled;
}

// Inflates until `to` is full or the input ends; returns the bytes produced,
// or 0 for end-of-file. Damaged input drops what this refill decoded so far.
unsigned ZipInStreamBuffer::refill(char* to, unsigned capacity)
{
  m_stream->next_out = reinterpret_cast<Bytef*>(to);
  m_stream->avail_out = capacity;
  for (;;)
  {
    if (m_stream->avail_out == 0)
      return capacity;
    if (m_stream->avail_in == 0)
    {
      gatherChunks();
      if (m_stream->avail_in == 0)
      {
        if (m_inputEnd != InputEnd::END_MARK)
          return 0;
        m_atEnd = true;
        return capacity - m_stream->avail_out;
      }
    }
    const unsigned inBefore = m_stream->avail_in;
    const unsigned outBefore = m_stream->avail_out;
    const int answer = inflate(m_stream, Z_SYNC_FLUSH);
    if (answer != Z_OK && answer != Z_STREAM_END)
      return 0;
    // Bytes behind the end of the zlib stream: nothing more will come of them.
    if (m_stream->avail_in == inBefore && m_stream->avail_out == outBefore)
      return capacity - m_stream->avail_out;
  }
}

ZipInStream::ZipInStream(const QString& fileName, unsigned maxVersion)
    : std::istream(nullptr),
      m_buffer(new ZipInStreamBuffer(openSourceFile(fileName), true, maxVersion))
{
  rdbuf(m_buffer);
  if (m_buffer->headerError() != HEADER_OK)
    setstate(std::ios::failbit);
}

ZipInStream::ZipInStream(std::istream* source, unsigned maxVersion)
    : std::istream(nullptr),
      m_buffer(new ZipInStreamBuffer(source, false, maxVersion))
{
  rdbuf(m_buffer);
  if (m_buffer->headerError() != HEADER_OK)
    setstate(std::ios::failbit);
}

ZipInStream::~ZipInStream()
{
  delete m_buffer;
}

ZipInStream::HeaderError_t ZipInStream::getHeaderError() const
{
  return m_buffer->headerError();
}

QString ZipInStream::getHeaderErrorText() const
{
  return m_buffer->headerErrorText();
}

bool ZipInStream::isZipStream(const std::vector<char>& firstBytes)
{
  if (firstBytes.size() >= 12 && startsWith(firstBytes.data(), OLD_HEADER, OLD_HEADER_SIZE))
    return true;
  return firstBytes.size() >= 52 && startsWith(firstBytes.data(), headerStart().data(), TYPE_END);
}

bool ZipInStream::decompressHeader(const std::vector<char>& firstBytes, std::vector<char>& out)
{
  constexpr unsigned PEEK_SIZE = 1000;
  out.clear();
  if (!isZipStream(firstBytes))
    return false;
  size_t dataAt = OLD_HEADER_SIZE;
  if (!startsWith(firstBytes.data(), OLD_HEADER, OLD_HEADER_SIZE))
  {
    if (firstBytes.size() < HEADER_SIZE + 2 || !hasLineEndProbe(firstBytes.data()))
      return false;
    dataAt = HEADER_SIZE;
  }
  const auto* data = reinterpret_cast<const unsigned char*>(firstBytes.data()) + dataAt;
  const size_t present = firstBytes.size() - dataAt - 2;
  size_t length = data[0] | unsigned(data[1]) << 8;
  if (length == 0)
    return false;
  if (length > present)
    length = present;

  z_stream stream;
  std::memset(&stream, 0, sizeof(stream));
  if (inflateInit(&stream) != Z_OK)
  {
    inflateEnd(&stream);
    return false;
  }
  out.resize(PEEK_SIZE);
  stream.next_in = const_cast<Bytef*>(data + 2);
  stream.avail_in = unsigned(length);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = PEEK_SIZE;
  const int answer = inflate(&stream, Z_SYNC_FLUSH);
  inflateEnd(&stream);
  if (answer != Z_OK && answer != Z_STREAM_END)
  {
    out.clear();
    return false;
  }
  out.resize(PEEK_SIZE - stream.avail_out);
  return true;
}

} // namespace Kyb
