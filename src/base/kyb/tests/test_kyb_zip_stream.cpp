#include "kyb_zip_stream.h"

#include "kyb_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <vector>

namespace
{
constexpr unsigned HEADER_SIZE = 104;

std::string randomBytes(size_t size, unsigned seed = 1)
{
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data)
    c = char(random());
  return data;
}

// Compressible but not trivially so.
std::string sampleData(size_t size)
{
  std::string data = randomBytes(size, 7);
  for (size_t i = 0; i < size; ++i)
    if ((i / 100) % 3)
      data[i] = char('a' + i % 7);
  return data;
}

// A stream that takes `size` bytes and fails after them.
class FixedTarget : public std::ostream
{
public:
  explicit FixedTarget(size_t size) : std::ostream(nullptr), m_buffer(size) { rdbuf(&m_buffer); }

private:
  struct Buffer : std::streambuf
  {
    explicit Buffer(size_t size) : room(size) { setp(room.data(), room.data() + size); }
    std::vector<char> room;
  } m_buffer;
};

std::string zipped(const std::string& data, unsigned version = 3)
{
  std::ostringstream target;
  {
    Kyb::ZipOutStream zip(&target, version);
    zip.write(data.data(), std::streamsize(data.size()));
    zip.finish();
  }
  return target.str();
}

std::string unzipped(std::istream& source, unsigned maxVersion = 3)
{
  Kyb::ZipInStream zip(&source, maxVersion);
  EXPECT_EQ(zip.getHeaderError(), Kyb::ZipInStream::HEADER_OK);
  return std::string(std::istreambuf_iterator<char>(zip), std::istreambuf_iterator<char>());
}

std::string unzipped(const std::string& stream)
{
  std::istringstream source(stream);
  return unzipped(source);
}

unsigned u16At(const std::string& s, size_t at)
{
  return uint8_t(s[at]) | unsigned(uint8_t(s[at + 1])) << 8;
}

uint32_t u32At(const std::string& s, size_t at)
{
  return u16At(s, at) | uint32_t(u16At(s, at + 2)) << 16;
}

void putU32(std::string& s, size_t at, uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    s[at + i] = char(value >> (8 * i));
}

// The chunk lengths of a stream, the terminating 0 included.
std::vector<unsigned> chunkLengths(const std::string& stream, size_t dataAt = HEADER_SIZE)
{
  std::vector<unsigned> lengths;
  for (size_t at = dataAt; at + 2 <= stream.size();)
  {
    lengths.push_back(u16At(stream, at));
    at += 2 + lengths.back();
    if (lengths.back() == 0)
      break;
  }
  return lengths;
}

std::vector<char> bytes(const std::string& s)
{
  return std::vector<char>(s.begin(), s.end());
}
} // namespace

TEST(ZipOutStream, EmptyStreamIsHeaderOneChunkAndEndMark)
{
  const std::string stream = zipped("", 17);
  ASSERT_EQ(stream.size(), HEADER_SIZE + 2 + 8 + 2);
  EXPECT_EQ(stream.substr(0, 16), std::string("Kyb-V5.x\0HEADER\0", 16));
  EXPECT_EQ(stream.substr(16, 32), std::string("Kyb-ZIP-Stream") + std::string(18, '\0'));
  EXPECT_EQ(u32At(stream, 48), 17u);
  EXPECT_EQ(stream.substr(52, 12), std::string("\r\n\0\n\0\r\0\n\r\0\0\0", 12));
  EXPECT_NEAR(double(u32At(stream, 64)), double(time(nullptr)), 5.0);
  EXPECT_EQ(u32At(stream, 68), HEADER_SIZE);
  EXPECT_EQ(stream.substr(72, 32), std::string("6.2.0-6") + std::string(25, '\0'));
  EXPECT_EQ(stream.substr(HEADER_SIZE), std::string("\x08\x00\x78\x01\x03\x00\x00\x00\x00\x01\x00\x00", 12));
}

TEST(ZipOutStream, RoundTripsAndCutsFullChunks)
{
  for (const size_t size : {size_t(1), size_t(8192), size_t(8193), size_t(300'000)})
  {
    const std::string data = randomBytes(size, unsigned(size));
    const std::string stream = zipped(data);
    const auto lengths = chunkLengths(stream);
    ASSERT_GE(lengths.size(), 2u);
    EXPECT_EQ(lengths.back(), 0u);
    for (size_t i = 0; i + 2 < lengths.size(); ++i)
      EXPECT_EQ(lengths[i], 8192u);
    EXPECT_GE(lengths[lengths.size() - 2], 1u);
    EXPECT_EQ(unzipped(stream), data) << size;
  }
}

TEST(ZipOutStream, DeflateDataOfWholeChunksEndsWithAFullChunkAndTheEndMark)
{
  // Random bytes barely compress; look for the length whose deflate data fills exactly one chunk.
  for (size_t size = 8100; size <= 8192; ++size)
  {
    const std::string data = randomBytes(size, 99);
    const std::string stream = zipped(data);
    if (stream.size() != HEADER_SIZE + 2 + 8192 + 2)
      continue;
    EXPECT_EQ(chunkLengths(stream), (std::vector<unsigned>{8192, 0}));
    EXPECT_EQ(unzipped(stream), data);
    return;
  }
  FAIL() << "no length gave exactly 8192 deflate bytes";
}

TEST(ZipOutStream, WritesThroughStreamOperators)
{
  std::ostringstream target;
  {
    Kyb::ZipOutStream zip(&target, 1);
    for (int i = 0; i < 5000; ++i)
      zip << i << ' ';
    zip.flush(); // pushes nothing compressed
    zip.finish();
    zip.finish(); // nothing more
  }
  std::ostringstream expected;
  for (int i = 0; i < 5000; ++i)
    expected << i << ' ';
  EXPECT_EQ(unzipped(target.str()), expected.str());
}

TEST(ZipOutStream, DestructorFinishesAnUnfinishedStream)
{
  const std::string data = sampleData(50'000);
  std::ostringstream target;
  {
    Kyb::ZipOutStream zip(&target, 1);
    zip.write(data.data(), std::streamsize(data.size()));
  }
  // The end mark closes the stream.
  ASSERT_GE(target.str().size(), HEADER_SIZE + 2);
  EXPECT_EQ(target.str().substr(target.str().size() - 2), std::string(2, '\0'));
  EXPECT_EQ(unzipped(target.str()), data);
}

// Finishing in the destructor is best effort: a target that fails, even one
// that throws, leaves the destructor quietly.
TEST(ZipOutStream, DestructorSwallowsWriteErrors)
{
  FixedTarget target(HEADER_SIZE + 4);
  target.exceptions(std::ios::badbit | std::ios::failbit);
  const std::string data = randomBytes(1000);
  EXPECT_NO_THROW({
    Kyb::ZipOutStream zip(&target, 1);
    zip.write(data.data(), std::streamsize(data.size())); // stays in the input area
  });
  EXPECT_TRUE(target.bad());
}

TEST(ZipOutStream, FailingTargetFailsTheStreamAndFinishThrows)
{
  // Room for the header and a little more.
  FixedTarget target(HEADER_SIZE + 100);
  Kyb::ZipOutStream zip(&target, 1);
  ASSERT_TRUE(zip.good());
  const std::string data = randomBytes(50'000);
  zip.write(data.data(), std::streamsize(data.size()));
  EXPECT_TRUE(zip.bad());
  EXPECT_THROW(zip.finish(), Kyb::Exception);

  std::ostream dead(nullptr);
  Kyb::ZipOutStream noHeader(&dead, 1);
  EXPECT_TRUE(noHeader.bad());
  EXPECT_TRUE(noHeader.fail());
  EXPECT_THROW(noHeader.finish(), Kyb::Exception);
}

TEST(ZipOutStream, OwnFileReplacesTheTargetOnlyOnFinish)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("session.zip"));
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
  }
  {
    Kyb::ZipOutStream abandoned(name, 1);
    abandoned << "half written";
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("session.zip")});
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
  }

  {
    Kyb::ZipOutStream zip(name, 1);
    zip << "saved";
    zip.finish();
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("session.zip")});
  Kyb::ZipInStream in(name, 1);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "saved");
}

TEST(ZipOutStream, UnwritableFileFailsAtOnce)
{
  Kyb::ZipOutStream zip(QStringLiteral("/nonexistent-dir/x.zip"), 1);
  EXPECT_TRUE(zip.fail());
  EXPECT_THROW(zip.finish(), Kyb::Exception);
}

TEST(ZipInStream, HeaderErrors)
{
  const std::string good = zipped("data", 5);
  struct Case
  {
    const char* what;
    std::string stream;
    unsigned maxVersion;
    Kyb::ZipInStream::HeaderError_t error;
    QString text;
  };
  std::string asciiFtp = good;
  asciiFtp.replace(52, 2, "\n"); // CR LF became LF
  std::string otherType = good;
  otherType[20] = 'X';
  std::string headerSize = good;
  putU32(headerSize, 68, 72);
  std::string noProgramVersion = good;
  std::fill(noProgramVersion.begin() + 72, noProgramVersion.begin() + 104, '\0');
  const QString invalidHeader = QStringLiteral("invalid zip stream header");
  const Case cases[] = {
      {"empty", "", 5, Kyb::ZipInStream::HEADER_INVALID, QStringLiteral("cannot read zip stream header")},
      {"short", good.substr(0, 50), 5, Kyb::ZipInStream::HEADER_INVALID,
       QStringLiteral("cannot read zip stream header")},
      {"file type", otherType, 5, Kyb::ZipInStream::HEADER_INVALID, invalidHeader},
      {"ascii ftp", asciiFtp, 5, Kyb::ZipInStream::HEADER_CORRUPT,
       QStringLiteral("invalid header: the file was transferred by ascii-ftp.\nit must be transferred by binary-ftp.")},
      {"header size", headerSize, 5, Kyb::ZipInStream::HEADER_CORRUPT, invalidHeader},
      {"newer", good, 4, Kyb::ZipInStream::HEADER_NEWER_VERSION,
       QStringLiteral("invalid file version: 6.2.0-6. the file is newer than the actual program version: 6.2.0-6")},
      {"newer, no program version", noProgramVersion, 4, Kyb::ZipInStream::HEADER_NEWER_VERSION,
       QStringLiteral(
           "invalid file version: unknown file version. the file is newer than the actual program version: 6.2.0-6")},
      {"accepted", good, 5, Kyb::ZipInStream::HEADER_OK, QString()},
  };
  for (const Case& c : cases)
  {
    std::istringstream source(c.stream);
    Kyb::ZipInStream zip(&source, c.maxVersion);
    EXPECT_EQ(zip.getHeaderError(), c.error) << c.what;
    EXPECT_EQ(zip.getHeaderErrorText(), c.text) << c.what;
    EXPECT_EQ(zip.fail(), c.error != Kyb::ZipInStream::HEADER_OK) << c.what;
    EXPECT_EQ(zip.get(), c.error == Kyb::ZipInStream::HEADER_OK ? 'd' : EOF) << c.what;
  }
}

TEST(ZipInStream, MissingFileIsAnInvalidHeader)
{
  Kyb::ZipInStream zip(QStringLiteral("/nonexistent-dir/x.zip"), 1);
  EXPECT_EQ(zip.getHeaderError(), Kyb::ZipInStream::HEADER_INVALID);
  EXPECT_TRUE(zip.fail());
}

TEST(ZipInStream, ReadsTheOldHeader)
{
  const std::string data = sampleData(20'000);
  const std::string current = zipped(data);
  const std::string old = std::string("Kyb-ZIP\0", 8) + current.substr(HEADER_SIZE);
  EXPECT_EQ(unzipped(old), data);
}

TEST(ZipInStream, DamageEndsTheStreamWithoutTheFailingRefill)
{
  const std::string data = randomBytes(40'000, 3);
  const std::string good = zipped(data);
  const size_t thirdChunk = HEADER_SIZE + 2 * (2 + 8192);

  std::string badLength = good;
  badLength[thirdChunk] = char(0xff);
  badLength[thirdChunk + 1] = char(0xff);
  // Random bytes inflate to about one chunk each: the first refill is whole,
  // the second needs the damaged third chunk and is dropped.
  EXPECT_TRUE(unzipped(badLength) == data.substr(0, 8192));

  const std::string truncated = unzipped(good.substr(0, good.size() - 5000));
  EXPECT_EQ(truncated.size() % 8192, 0u);
  EXPECT_LT(truncated.size(), data.size());
  EXPECT_TRUE(truncated == data.substr(0, truncated.size()));

  // Damaged deflate data: the Adler-32 check at the end fails at the latest.
  const std::string text = sampleData(40'000);
  std::string corrupt = zipped(text);
  for (size_t i = HEADER_SIZE + 200; i < HEADER_SIZE + 300; ++i)
    corrupt[i] = char(~corrupt[i]);
  const std::string decoded = unzipped(corrupt);
  EXPECT_LT(decoded.size(), text.size());
  EXPECT_EQ(decoded.size() % 8192, 0u);
}

TEST(ZipInStream, BytesBehindTheZlibStreamInTheSameChunkEndTheStream)
{
  std::string stream = zipped("abc");
  const unsigned length = u16At(stream, HEADER_SIZE);
  stream.insert(HEADER_SIZE + 2 + length, "junk");
  stream[HEADER_SIZE] = char(length + 4);
  EXPECT_EQ(unzipped(stream), "abc");
}

TEST(ZipInStream, LeavesTheSourceBehindTheEndMarkUnread)
{
  std::istringstream source(zipped("inner") + "outer");
  EXPECT_EQ(unzipped(source), "inner");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()), "outer");
}

TEST(ZipInStream, IsZipStreamNeedsEnoughBytes)
{
  const std::string current = zipped(sampleData(100));
  const std::string old = std::string("Kyb-ZIP\0", 8) + "abcdefgh";
  struct Case
  {
    std::string prefix;
    bool expected;
  };
  const Case cases[] = {
      {old.substr(0, 11), false},    {old.substr(0, 12), true}, {current.substr(0, 51), false},
      {current.substr(0, 52), true}, {"Kyb-V5.x", false},       {std::string(200, 'x'), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kyb::ZipInStream::isZipStream(bytes(c.prefix)), c.expected) << c.prefix.size();
}

TEST(ZipInStream, DecompressHeaderPeeksIntoTheFirstChunk)
{
  const std::string data = sampleData(5000);
  const std::string stream = zipped(data);
  std::vector<char> out(3, 'x');
  ASSERT_TRUE(Kyb::ZipInStream::decompressHeader(bytes(stream.substr(0, 400)), out));
  ASSERT_FALSE(out.empty());
  EXPECT_LE(out.size(), 1000u);
  EXPECT_EQ(std::string(out.begin(), out.end()), data.substr(0, out.size()));

  ASSERT_TRUE(Kyb::ZipInStream::decompressHeader(bytes(stream), out));
  EXPECT_EQ(out.size(), 1000u);

  const std::string old = std::string("Kyb-ZIP\0", 8) + stream.substr(HEADER_SIZE);
  ASSERT_TRUE(Kyb::ZipInStream::decompressHeader(bytes(old), out));
  EXPECT_EQ(out.size(), 1000u);

  const std::string endOnly = stream.substr(0, HEADER_SIZE) + std::string(2, '\0');
  EXPECT_FALSE(Kyb::ZipInStream::decompressHeader(bytes(endOnly), out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(Kyb::ZipInStream::decompressHeader(bytes(stream.substr(0, 105)), out));
  std::string asciiFtp = stream;
  asciiFtp[53] = ' ';
  EXPECT_FALSE(Kyb::ZipInStream::decompressHeader(bytes(asciiFtp), out));
  std::string garbage = stream;
  garbage[HEADER_SIZE + 2] = 0x12; // no zlib header
  EXPECT_FALSE(Kyb::ZipInStream::decompressHeader(bytes(garbage), out));
}
