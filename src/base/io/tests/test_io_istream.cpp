#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_color.h"
#include "kyb_tstring.h"
#include "test_io_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

using IOTest::bytes;
using IOTest::streamError;
using Kyb::IO::InStream;
using Kyb::IO::OutStream;

namespace
{
// A stream of type "T", version 3, with the blocks the action writes.
template <typename Write>
std::string streamOf(Write write, bool longHeader = false)
{
  std::ostringstream out;
  OutStream writer(&out, longHeader, QStringLiteral("T"), 3);
  write(writer);
  return out.str();
}

// The short header of streamOf followed by raw block bytes.
std::string withHeader(const std::string& blocks)
{
  return streamOf([](OutStream&) {}) + blocks;
}

// The text thrown when the first block of `data` is opened.
QString openError(const std::string& data)
{
  std::istringstream in(data);
  InStream reader(&in);
  return streamError([&] { reader.openBlock(); });
}

// Serves bytes like a decompressing stream: no seeking, so the reader cannot
// learn the remaining size in advance.
class UnseekableBuffer : public std::streambuf
{
public:
  explicit UnseekableBuffer(std::string data) : m_data(std::move(data))
  {
    setg(m_data.data(), m_data.data(), m_data.data() + m_data.size());
  }

private:
  std::string m_data;
};

QString headerError(const std::string& data)
{
  std::istringstream in(data);
  return streamError([&] { InStream reader(&in); });
}
} // namespace

TEST(InStream, ReadsTheWorkedExample)
{
  std::istringstream in(IOTest::workedExample());
  InStream reader(&in);
  EXPECT_TRUE(reader.isInit());
  EXPECT_EQ(reader.getFileType(), QStringLiteral("CAD-SECTION"));
  EXPECT_EQ(reader.getVersion(), 3u);
  EXPECT_EQ(reader.getDate(), Kyb::Time(IOTest::WORKED_EXAMPLE_DATE, 0));

  reader.openBlock();
  EXPECT_EQ(reader.getBlockVersion(), 1u);
  EXPECT_EQ(reader.getBlockSize(), 12u);
  EXPECT_EQ(reader.getBytesLeft(), 12u);
  unsigned int number = 0;
  reader.readUInt(&number);
  EXPECT_EQ(number, 258u);
  EXPECT_EQ(reader.getBytesLeft(), 8u);
  QString text;
  reader.readString(&text);
  EXPECT_EQ(text, QStringLiteral("Hi"));
  reader.closeBlock();
  EXPECT_EQ(in.tellg(), std::streampos(94));
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(InStream, DamagedBlocks)
{
  const std::string example = IOTest::workedExample();
  std::string changedData = example;
  changedData[85] ^= 0x10;
  std::string badId = example;
  badId[72] = 0x34;
  badId[73] = 0x12;

  const struct
  {
    std::string data;
    const char* text;
  } cases[] = {
      {changedData, "invalid data block crc"},
      {example.substr(0, 92), "cannot read data block crc from file"},
      {example.substr(0, 93), "cannot read data block crc from file"},
      {example.substr(0, 91), "cannot read data from file"},
      {example.substr(0, 79), "error reading data block header"},
      {example.substr(0, 72), "error reading data block header"},
      {badId, "header-id is invalid (0x1234 != 0xabcd)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(openError(c.data), QString::fromLatin1(c.text)) << c.text;
}

TEST(InStream, DamagedMainHeaders)
{
  const std::string example = IOTest::workedExample();
  std::string foreign = example;
  foreign[0] = 'k';
  std::string sized80 = example;
  sized80[68] = 80;
  std::string lineEnds; // every LF turned into CR LF
  for (char c : example)
    lineEnds += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string longHeader = streamOf([](OutStream&) {}, true);

  const struct
  {
    std::string data;
    const char* text;
  } cases[] = {
      {example.substr(0, 71), "error reading stream main header"},
      {foreign, "invalid header: this is not a kyb stream"},
      {lineEnds, "invalid header: the file was transferred by ascii-ftp.\nit must be transferred by binary-ftp."},
      {sized80, "invalid header size"},
      {longHeader.substr(0, 103), "Error reading programm version from stream main header."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(headerError(c.data), QString::fromLatin1(c.text)) << c.text;
}

TEST(InStream, DamagedTypeFieldIsCutAt31Bytes)
{
  std::string example = IOTest::workedExample();
  for (int i = 16; i < 48; ++i)
    example[i] = 'A';
  std::istringstream in(example);
  InStream reader(&in);
  EXPECT_EQ(reader.getFileType(), QString(31, QLatin1Char('A')));
}

TEST(InStream, VersionCheck)
{
  const std::string shortHeader = IOTest::workedExample();
  EXPECT_EQ(headerError(shortHeader), QString());
  {
    std::istringstream in(shortHeader);
    EXPECT_EQ(streamError([&] { InStream reader(&in, true, 3); }), QString());
  }
  {
    std::istringstream in(shortHeader);
    EXPECT_EQ(streamError([&] { InStream reader(&in, true, 2); }),
              QStringLiteral("invalid file version: unknown file version. the file is newer than the actual "
                             "program version: 6.2.0-6"));
  }
  {
    std::istringstream in(streamOf([](OutStream&) {}, true));
    EXPECT_EQ(streamError([&] { InStream reader(&in, true, 2); }),
              QStringLiteral("invalid file version: 6.2.0-6. the file is newer than the actual program version: "
                             "6.2.0-6"));
  }
  {
    std::istringstream in(shortHeader);
    EXPECT_EQ(streamError([&] { InStream reader(&in, false, 2); }), QString());
  }
}

TEST(InStream, RoundTripOfEveryValueType)
{
  const QString wide = QStringLiteral("\u00E9\u20AC\U0001F600");
  const Kyb::TString narrow("bytes\xff");
  const std::string data = streamOf([&](OutStream& w) {
    w.beginBlock(1 + 1 + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 4 + 8 + 8 + 4 + Kyb::IO::Stream::sizeOf(wide) +
                     Kyb::IO::Stream::sizeOf(narrow),
                 2);
    w.writeBool(true);
    w.writeChar('c');
    w.writeByte(200);
    w.writeShort(-30000);
    w.writeUShort(60000);
    w.writeInt(std::numeric_limits<int>::min());
    w.writeUInt(4000000000u);
    w.writeInt64(std::numeric_limits<std::int64_t>::min());
    w.writeUInt64(std::numeric_limits<std::uint64_t>::max());
    w.writeFloat(-1.5f);
    w.writeDouble(std::nextafter(1.0, 2.0));
    w.writeTime(Kyb::Time(1265356800, 999999));
    w.writeColor(Kyb::Color(10, 20, 30, 40));
    w.writeString(wide);
    w.writeString(narrow);
    w.endBlock();
  });

  std::istringstream in(data);
  InStream reader(&in);
  reader.openBlock();
  EXPECT_EQ(reader.getBlockVersion(), 2u);
  bool b = false;
  char c = 0;
  unsigned char uc = 0;
  short s = 0;
  unsigned short us = 0;
  int i = 0;
  unsigned int ui = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  Kyb::Time t;
  Kyb::Color color(0, 0, 0, 0);
  QString text;
  Kyb::TString bytesText;
  reader.readBool(&b);
  reader.readChar(&c);
  reader.readByte(&uc);
  reader.readShort(&s);
  reader.readUShort(&us);
  reader.readInt(&i);
  reader.readUInt(&ui);
  reader.readInt64(&i64);
  reader.readUInt64(&u64);
  reader.readFloat(&f);
  reader.readDouble(&d);
  reader.readTime(&t);
  reader.readColor(&color);
  reader.readString(&text);
  reader.readString(&bytesText);
  reader.closeBlock();

  EXPECT_TRUE(b);
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(uc, 200);
  EXPECT_EQ(s, -30000);
  EXPECT_EQ(us, 60000);
  EXPECT_EQ(i, std::numeric_limits<int>::min());
  EXPECT_EQ(ui, 4000000000u);
  EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(f, -1.5f);
  EXPECT_EQ(d, std::nextafter(1.0, 2.0));
  EXPECT_EQ(t, Kyb::Time(1265356800, 999999));
  EXPECT_EQ(color, Kyb::Color(10, 20, 30, 40));
  EXPECT_EQ(text, wide);
  EXPECT_EQ(bytesText, narrow);
}

TEST(InStream, ImplicitBlocksMirrorTheWriter)
{
  const std::string data = streamOf([](OutStream& w) {
    w.writeUInt(258);
    w.writeTime(Kyb::Time(5, 6));
    w.writeString(QStringLiteral("x"));
    w.writeString(Kyb::TString("y"));
    w.writeBool(true);
  });
  std::istringstream in(data);
  InStream reader(&in);
  unsigned int number = 0;
  Kyb::Time time;
  QString text;
  Kyb::TString narrow;
  bool flag = false;
  reader.readUInt(&number);
  reader.readTime(&time);
  reader.readString(&text);
  reader.readString(&narrow);
  reader.readBool(&flag);
  EXPECT_EQ(number, 258u);
  EXPECT_EQ(time, Kyb::Time(5, 6));
  EXPECT_EQ(text, QStringLiteral("x"));
  EXPECT_EQ(narrow, Kyb::TString("y"));
  EXPECT_TRUE(flag);
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(InStream, ReadingBeyondTheBlockThrowsAndKeepsThePosition)
{
  const std::string data = withHeader(bytes("CD AB 01 00 03 00 00 00 0A 0B 0C"));
  std::istringstream in(data);
  InStream reader(&in);
  reader.openBlock();
  unsigned int number = 0xDEADBEEF;
  EXPECT_EQ(streamError([&] { reader.readUInt(&number); }), QStringLiteral("cannot read data from file"));
  EXPECT_EQ(number, 0xDEADBEEF);
  char three[3] = {};
  reader.readData(three, 3);
  EXPECT_EQ(std::string(three, 3), bytes("0A 0B 0C"));
  reader.readData(nullptr, 0);
  EXPECT_EQ(streamError([&] { reader.externalReadIsNotGood(1); }), QStringLiteral("more bytes read than block size"));
}

TEST(InStream, UncheckedAndEmptyBlocks)
{
  // 0xABCD carries no checksum; the next block follows directly.
  const std::string data = withHeader(bytes("CD AB 05 00 02 00 00 00 AA BB  CE AB 01 00 00 00 00 00 00 10"));
  std::istringstream in(data);
  InStream reader(&in);
  reader.openBlock();
  EXPECT_EQ(reader.getBlockVersion(), 5u);
  reader.closeBlock();
  reader.openBlock();
  EXPECT_EQ(reader.getBlockVersion(), 1u);
  EXPECT_EQ(reader.getBlockSize(), 0u);
  reader.readData(nullptr, 0);
  reader.closeBlock();
}

TEST(InStream, ClosingEarlyDropsTheRestAndSkipOpensWhenNeeded)
{
  const std::string data = streamOf([](OutStream& w) {
    w.beginBlock(12, 1);
    w.writeUInt(1);
    w.writeUInt(2);
    w.writeUInt(3);
    w.endBlock();
    w.writeUInt(4);
    w.writeUInt(5);
    w.writeUInt(6);
  });
  std::istringstream in(data);
  InStream reader(&in);
  unsigned int value = 0;
  reader.openBlock();
  reader.readUInt(&value);
  reader.closeBlock();
  reader.openBlock();
  reader.readUInt(&value);
  EXPECT_EQ(value, 4u);
  reader.skipBlock();
  reader.skipBlock(); // no block open: skips the block of 5
  reader.readUInt(&value);
  EXPECT_EQ(value, 6u);
}

TEST(InStream, TextEncodings)
{
  const std::string latin1 = withHeader(bytes("CD AB 01 00 05 00 00 00 01 00 00 00 E9"));
  std::istringstream in(latin1);
  InStream reader(&in);
  QString text;
  reader.readString(&text);
  EXPECT_EQ(text, QStringLiteral("\u00E9"));

  const std::string wide = streamOf([](OutStream& w) { w.writeString(QStringLiteral("ab")); });
  std::istringstream wideIn(wide);
  InStream wideReader(&wideIn);
  Kyb::TString narrow("kept");
  EXPECT_EQ(streamError([&] { wideReader.readString(&narrow); }), QStringLiteral("invalid data in file"));
  EXPECT_EQ(narrow, Kyb::TString("kept"));
}

TEST(InStream, TextLengthBeyondTheBlockIsRefusedBeforeAllocating)
{
  const struct
  {
    const char* block;
    bool wide;
  } cases[] = {
      {"CD AB 01 00 06 00 00 00 FF FF FF FF 41 00", true},
      {"CD AB 01 00 05 00 00 00 02 00 00 80 41", true},
      {"CD AB 01 00 05 00 00 00 FF FF FF 7F 41", false},
  };
  for (const auto& c : cases)
  {
    std::istringstream in(withHeader(bytes(c.block)));
    InStream reader(&in);
    QString text = QStringLiteral("kept");
    EXPECT_EQ(streamError([&] { reader.readString(&text); }), QStringLiteral("cannot read data from file")) << c.block;
    EXPECT_EQ(text, QStringLiteral("kept"));
  }
}

TEST(InStream, EmbeddedStreamBetweenBlocks)
{
  std::ostringstream out;
  {
    OutStream outer(&out, QStringLiteral("OUTER"), 1);
    outer.writeUInt(1);
    OutStream inner(outer.getStream(), QStringLiteral("INNER"), 2);
    inner.writeString(QStringLiteral("part"));
    outer.writeUInt(3);
  }
  std::istringstream in(out.str());
  InStream outer(&in);
  unsigned int value = 0;
  outer.readUInt(&value);
  InStream inner(outer.getStream());
  EXPECT_EQ(inner.getFileType(), QStringLiteral("INNER"));
  QString part;
  inner.readString(&part);
  EXPECT_EQ(part, QStringLiteral("part"));
  outer.readUInt(&value);
  EXPECT_EQ(value, 3u);
}

class InStreamSource : public testing::TestWithParam<bool>
{
protected:
  // Reads from a seekable string stream or from an unseekable buffer.
  std::istream& source(const std::string& data)
  {
    if (GetParam())
      m_stream = std::make_unique<std::istringstream>(data);
    else
    {
      m_buffer = std::make_unique<UnseekableBuffer>(data);
      m_stream = std::make_unique<std::istream>(m_buffer.get());
    }
    return *m_stream;
  }

private:
  std::unique_ptr<UnseekableBuffer> m_buffer;
  std::unique_ptr<std::istream> m_stream;
};

INSTANTIATE_TEST_SUITE_P(Seekable, InStreamSource, testing::Values(true, false));

TEST_P(InStreamSource, LargeBlocksAcrossBufferGrowth)
{
  // Sizes around the growth steps of the block buffer.
  const std::uint32_t sizes[] = {1, (1u << 20) + 1, 0, 5u << 20, 3u << 20};
  const std::string data = streamOf([&](OutStream& w) {
    for (std::uint32_t size : sizes)
    {
      std::string block(size, '\0');
      for (std::uint32_t i = 0; i < size; ++i)
        block[i] = static_cast<char>(i * 7 + size);
      w.beginBlock(size, 1);
      w.writeData(block.data(), size);
      w.endBlock();
    }
  });
  InStream reader(&source(data));
  for (std::uint32_t size : sizes)
  {
    reader.openBlock();
    ASSERT_EQ(reader.getBlockSize(), size);
    std::string block(size, '\0');
    reader.readData(block.data(), size);
    for (std::uint32_t i = 0; i < size; i += 4093)
      ASSERT_EQ(block[i], static_cast<char>(i * 7 + size)) << i;
    reader.closeBlock();
  }
}

TEST_P(InStreamSource, HugeSizeFieldFailsOnTheMissingData)
{
  const std::string data = withHeader(bytes("CE AB 01 00 F0 FF FF FF") + std::string(3u << 20, 'x'));
  InStream reader(&source(data));
  EXPECT_EQ(streamError([&] { reader.openBlock(); }), QStringLiteral("cannot read data from file"));
}

namespace
{
std::string blockData(std::uint32_t size, unsigned seed)
{
  std::string data(size, '\0');
  for (std::uint32_t i = 0; i < size; ++i)
    data[i] = static_cast<char>(i * 2654435761u >> 24 ^ seed);
  return data;
}

void writeBlock(OutStream& writer, const std::string& data)
{
  writer.beginBlock(std::uint32_t(data.size()), 1);
  writer.writeData(data.data(), std::uint32_t(data.size()));
  writer.endBlock();
}

// The ways a loader uses a block; each leaves the block closed.
enum class Use
{
  WHOLE,        // one readData of the whole block
  IMPLICIT,     // the same outside any block
  PIECEWISE,    // a typed read, then the rest
  UNREAD,       // opened and closed
  SKIPPED,      // skipBlock with no block open
  STREAM_TAKEN, // getStream while the block is open, then a whole read
};

// Uses the next block as told and returns the data it read (empty when none).
std::string useBlock(InStream& reader, Use use, std::uint32_t size)
{
  std::string data(size, '\0');
  switch (use)
  {
  case Use::IMPLICIT:
    reader.readData(data.data(), size);
    return data;
  case Use::SKIPPED:
    reader.skipBlock();
    return std::string();
  default:
    break;
  }
  reader.openBlock();
  if (use == Use::PIECEWISE)
  {
    reader.readData(data.data(), 4);
    reader.readData(data.data() + 4, size - 4);
  }
  else if (use == Use::UNREAD)
    data.clear();
  else
  {
    if (use == Use::STREAM_TAKEN)
      reader.getStream();
    reader.readData(data.data(), size);
  }
  reader.closeBlock();
  return data;
}

constexpr std::uint32_t LARGE = 100u << 10;
} // namespace

TEST_P(InStreamSource, MixedSmallAndLargeBlocksInEveryUse)
{
  const struct
  {
    std::uint32_t size;
    Use use;
  } blocks[] = {
      {10, Use::PIECEWISE}, {(64u << 10) - 1, Use::WHOLE},   {64u << 10, Use::PIECEWISE}, {(1u << 20) + 3, Use::UNREAD},
      {5, Use::WHOLE},      {300u << 10, Use::STREAM_TAKEN}, {300u << 10, Use::SKIPPED},  {200u << 10, Use::IMPLICIT},
      {0, Use::WHOLE},      {LARGE, Use::PIECEWISE},         {LARGE, Use::WHOLE},
  };
  std::string data = streamOf([&](OutStream& w) {
    for (unsigned i = 0; i < std::size(blocks); ++i)
      writeBlock(w, blockData(blocks[i].size, i));
  });
  // Unchecked blocks take the same paths without a checksum.
  const std::string unchecked = blockData(LARGE, 99);
  data += bytes("CD AB 01 00 00 90 01 00") + unchecked;

  std::istream& in = source(data);
  InStream reader(&in);
  for (unsigned i = 0; i < std::size(blocks); ++i)
  {
    const std::string read = useBlock(reader, blocks[i].use, blocks[i].size);
    const bool reads = blocks[i].use != Use::UNREAD && blocks[i].use != Use::SKIPPED;
    ASSERT_EQ(read, reads ? blockData(blocks[i].size, i) : std::string()) << i;
  }
  EXPECT_EQ(useBlock(reader, Use::WHOLE, LARGE), unchecked);
  EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST_P(InStreamSource, TakingTheStreamLeavesItAfterTheOpenBlock)
{
  const std::string data = streamOf([](OutStream& w) {
    writeBlock(w, blockData(LARGE, 1));
    w.writeUInt(7);
  });
  InStream reader(&source(data));
  reader.openBlock();
  EXPECT_EQ(reader.getStream()->peek(), 0xCE); // the id of the next block
  std::string read(LARGE, '\0');
  reader.readData(read.data(), LARGE);
  EXPECT_EQ(read, blockData(LARGE, 1));
  reader.closeBlock();
  unsigned int value = 0;
  reader.readUInt(&value);
  EXPECT_EQ(value, 7u);
}

// However a loader uses a damaged large block, the load fails with the text
// the damage gives, and closeBlock then resets the reader.
TEST_P(InStreamSource, DamagedLargeBlockFailsInEveryUse)
{
  const std::string data = streamOf([](OutStream& w) { writeBlock(w, blockData(LARGE, 1)); });
  const std::size_t dataStart = IOTest::MAIN_HEADER_SIZE + 8;
  std::string changed = data;
  changed[dataStart + LARGE / 2] ^= 0x01;
  std::string changedSum = data;
  changedSum[data.size() - 1] ^= 0x80;

  const struct
  {
    std::string data;
    const char* text;
  } damages[] = {
      {changed, "invalid data block crc"},
      {changedSum, "invalid data block crc"},
      {data.substr(0, data.size() - 1), "cannot read data block crc from file"},
      {data.substr(0, dataStart + LARGE - 1), "cannot read data from file"},
  };
  const Use uses[] = {Use::WHOLE, Use::IMPLICIT, Use::PIECEWISE, Use::UNREAD, Use::SKIPPED, Use::STREAM_TAKEN};
  for (const auto& damage : damages)
    for (Use use : uses)
    {
      InStream reader(&source(damage.data));
      EXPECT_EQ(streamError([&] { useBlock(reader, use, LARGE); }), QString::fromLatin1(damage.text))
          << damage.text << " use " << int(use);
      EXPECT_EQ(streamError([&] { reader.closeBlock(); }), QString()) << damage.text << " use " << int(use);
    }
}

TEST(InStream, FileThatGrowsWhileRead)
{
  QTemporaryDir dir;
  const std::string name = QFile::encodeName(dir.filePath(QStringLiteral("g.kyb"))).toStdString();
  const std::string data = streamOf([](OutStream& w) {
    writeBlock(w, blockData(LARGE, 1));
    writeBlock(w, blockData(LARGE, 2));
  });
  // The file ends within the second block while the first is read.
  const std::size_t written = IOTest::MAIN_HEADER_SIZE + 8 + LARGE + 2 + 8 + LARGE / 2;
  std::ofstream(name, std::ios::binary) << data.substr(0, written);

  std::ifstream in(name, std::ios::binary);
  InStream reader(&in);
  EXPECT_EQ(useBlock(reader, Use::WHOLE, LARGE), blockData(LARGE, 1));
  std::ofstream(name, std::ios::binary | std::ios::app) << data.substr(written);
  EXPECT_EQ(useBlock(reader, Use::WHOLE, LARGE), blockData(LARGE, 2));
}

TEST(InStream, FileRoundTripAndMissingFile)
{
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("f.kyb"));
  {
    OutStream writer(name, true, QStringLiteral("T"), 9);
    writer.writeDouble(0.25);
    writer.close();
  }
  InStream reader(name);
  EXPECT_EQ(reader.getVersion(), 9u);
  double value = 0;
  reader.readDouble(&value);
  EXPECT_EQ(value, 0.25);

  EXPECT_EQ(streamError([&] { InStream missing(dir.filePath(QStringLiteral("none"))); }),
            QStringLiteral("error reading stream main header"));
}

TEST(InStreamDeathTest, BlockProtocolErrors)
{
  std::istringstream in(IOTest::workedExample());
  InStream reader(&in);
  EXPECT_DEATH(reader.getBlockVersion(), "Internal program error: No block is opened");
  EXPECT_DEATH(reader.getBlockSize(), "Internal program error: No block is opened");
  EXPECT_DEATH(reader.closeBlock(), "Internal program error: No block is opened");
  EXPECT_DEATH(reader.externalReadIsNotGood(0), "Internal program error: No block is opened");
  reader.openBlock();
  EXPECT_DEATH(reader.openBlock(), "Internal program error: Error - Block is already open");
}
