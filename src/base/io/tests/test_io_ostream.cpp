#include "io_ostream.h"
#include "kyb_color.h"
#include "kyb_tstring.h"
#include "test_io_support.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <fstream>

using IOTest::bytes;
using Kyb::IO::OutStream;

namespace
{
// An output buffer that takes only `capacity` bytes and can refuse to flush.
class LimitedBuffer : public std::streambuf
{
public:
  explicit LimitedBuffer(std::size_t capacity, bool failFlush = false) : m_capacity(capacity), m_failFlush(failFlush) {}
  std::string data;

protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override
  {
    const std::size_t room = m_capacity > data.size() ? m_capacity - data.size() : 0;
    const std::size_t taken = n > 0 ? std::min(std::size_t(n), room) : 0;
    data.append(s, taken);
    return std::streamsize(taken);
  }
  int overflow(int c) override { return xsputn(reinterpret_cast<const char*>(&c), 1) == 1 ? c : EOF; }
  int sync() override { return m_failFlush ? -1 : 0; }

private:
  std::size_t m_capacity;
  bool m_failFlush;
};

// What a writer of stream version 3 produced after its 72-byte header.
template <typename Write>
std::string blocksOf(Write write)
{
  std::ostringstream out;
  OutStream writer(&out, QStringLiteral("T"), 3);
  write(writer);
  return out.str().substr(IOTest::MAIN_HEADER_SIZE);
}

std::string readFile(const QString& path)
{
  std::ifstream in(QFile::encodeName(path).constData(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const QString& path, const std::string& content)
{
  std::ofstream(QFile::encodeName(path).constData(), std::ios::binary) << content;
}
} // namespace

TEST(OutStream, WritesTheWorkedExample)
{
  std::ostringstream out;
  // time() reads a coarse clock that can lag the writer's by a tick.
  const auto secondsNow = [] {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  };
  const std::uint32_t before = secondsNow();
  {
    OutStream writer(&out, QStringLiteral("CAD-SECTION"), 3);
    writer.beginBlock(12, 1);
    writer.writeUInt(258);
    writer.writeString(QStringLiteral("Hi"));
    writer.endBlock();
    writer.close();
  }
  const std::uint32_t after = secondsNow();

  std::string written = out.str();
  ASSERT_EQ(written.size(), 94u);
  std::uint32_t date = 0;
  std::memcpy(&date, written.data() + 64, 4);
  EXPECT_GE(date, before);
  EXPECT_LE(date, after);

  std::string expected = IOTest::workedExample();
  std::memcpy(expected.data() + 64, &date, 4);
  EXPECT_EQ(written, expected);
}

TEST(OutStream, BlockBytes)
{
  struct Case
  {
    const char* name;
    void (*write)(OutStream&);
    const char* expected;
  };
  const Case cases[] = {
      {"empty block",
       [](OutStream& w) {
         w.beginBlock(0, 1);
         w.endBlock();
       },
       "CE AB 01 00 00 00 00 00 00 10"},
      {"implicit uint", [](OutStream& w) { w.writeUInt(258); }, "CE AB 03 00 04 00 00 00 02 01 00 00 40 03"},
      {"implicit empty QString", [](OutStream& w) { w.writeString(QString()); },
       "CE AB 03 00 04 00 00 00 00 00 00 80 00 03"},
      {"version 0 is the stream version",
       [](OutStream& w) {
         w.beginBlock(0, 0);
         w.endBlock();
       },
       "CE AB 03 00 00 00 00 00 00 30"},
      {"implicit TString", [](OutStream& w) { w.writeString(Kyb::TString("ab")); },
       "CE AB 03 00 06 00 00 00 02 00 00 00 61 62 F1 48"},
      {"values in one block",
       [](OutStream& w) {
         w.beginBlock(35, 7);
         w.writeBool(true);
         w.writeChar('x');
         w.writeByte(0xFE);
         w.writeShort(-2);
         w.writeUShort(0xBEEF);
         w.writeInt(-1);
         w.writeInt64(-2);
         w.writeFloat(1.0f);
         w.writeDouble(-2.0);
         w.writeColor(Kyb::Color(1, 2, 3, 4));
         w.endBlock();
       },
       "CE AB 07 00 23 00 00 00 01 78 FE FE FF EF BE FF FF FF FF FE FF FF FF FF FF FF FF 00 00 80 3F"
       " 00 00 00 00 00 00 00 C0 01 02 03 04 B4 BA"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(blocksOf(c.write), bytes(c.expected)) << c.name;
}

TEST(OutStream, TimeOutsideABlockMakesTwoBlocks)
{
  const std::string written = blocksOf([](OutStream& w) { w.writeTime(Kyb::Time(0x01020304, 5)); });
  ASSERT_EQ(written.size(), 28u);
  EXPECT_EQ(written.substr(0, 12), bytes("CE AB 03 00 04 00 00 00 04 03 02 01"));
  EXPECT_EQ(written.substr(14, 12), bytes("CE AB 03 00 04 00 00 00 05 00 00 00"));
}

TEST(OutStream, TextsAreLengthWordAndUnits)
{
  const QString text = QStringLiteral("\u00E9\u20AC");
  const std::string written = blocksOf([&](OutStream& w) {
    w.beginBlock(Kyb::IO::Stream::sizeOf(text), 1);
    w.writeString(text);
    w.endBlock();
  });
  EXPECT_EQ(written.substr(8, 8), bytes("02 00 00 80 E9 00 AC 20"));
}

TEST(OutStream, HeaderForms)
{
  std::ostringstream shortOut;
  OutStream shortWriter(&shortOut, false, QStringLiteral("T"), 1);
  EXPECT_EQ(shortOut.str().size(), 72u);

  std::ostringstream longOut;
  OutStream longWriter(&longOut, true, QStringLiteral("T"), 1);
  const std::string header = longOut.str();
  ASSERT_EQ(header.size(), 104u);
  EXPECT_EQ(header.substr(68, 4), bytes("68 00 00 00"));
  EXPECT_EQ(header.substr(72, 32), std::string("6.2.0-6") + std::string(25, '\0'));
}

TEST(OutStream, ByteStreamFailuresThrow)
{
  struct Case
  {
    std::size_t capacity;
    const char* text;
  };
  const Case cases[] = {
      {71, "error writing stream main header"},
      {75, "error writing data block header"},
      {82, "cannot write data into block"},
      {84, "cannot write data block crc"},
  };
  for (const Case& c : cases)
  {
    LimitedBuffer buffer(c.capacity);
    std::ostream out(&buffer);
    const QString error = IOTest::streamError([&] {
      OutStream writer(&out, QStringLiteral("T"), 1);
      writer.beginBlock(4, 1);
      writer.writeUInt(1);
      writer.endBlock();
    });
    EXPECT_EQ(error, QString::fromLatin1(c.text)) << "capacity " << c.capacity;
  }
}

TEST(OutStream, CloseReportsAFailedFlush)
{
  LimitedBuffer buffer(1000, true);
  std::ostream out(&buffer);
  OutStream writer(&out, QStringLiteral("T"), 1);
  EXPECT_EQ(IOTest::streamError([&] { writer.close(); }), QStringLiteral("cannot write data into block"));
}

TEST(OutStreamDeathTest, BlockProtocolErrors)
{
  std::ostringstream out;
  OutStream writer(&out, QStringLiteral("T"), 1);
  EXPECT_DEATH(writer.endBlock(), "Internal program error: No block is opened");
  writer.beginBlock(12, 1);
  EXPECT_DEATH(writer.beginBlock(1, 1), "Internal program error: Block is already opened");
  const char data[13] = {};
  EXPECT_DEATH(writer.writeData(data, 13), "Internal program error: Blocksize overrun");
  writer.writeData(data, 11);
  EXPECT_DEATH(writer.endBlock(), "Internal program error: Missing data in data block");
  EXPECT_DEATH(writer.close(), "Internal program error: Block is still open");
}

TEST(OutStreamDeathTest, BlockVersionMustFitItsSixteenBits)
{
  std::ostringstream out;
  OutStream writer(&out, QStringLiteral("T"), 0x10000);
  EXPECT_DEATH(writer.writeUInt(1), "Internal program error: Block version too large");
  EXPECT_DEATH(writer.beginBlock(0, 0x12345), "Internal program error: Block version too large");
}

class OutStreamFile : public testing::Test
{
protected:
  QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir m_dir;
};

TEST_F(OutStreamFile, CloseReplacesTheTargetOnlyWhenComplete)
{
  const QString target = path("data.bin");
  writeFile(target, "previous");
  {
    OutStream writer(target, QStringLiteral("T"), 1);
    writer.writeUInt(7);
    EXPECT_EQ(readFile(target), "previous");
    writer.close();
    EXPECT_EQ(readFile(target).size(), 72u + 14u);
  }
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
  EXPECT_EQ(readFile(target).substr(72), bytes("CE AB 01 00 04 00 00 00 07 00 00 00 40 71"));
}

TEST_F(OutStreamFile, AnAbandonedWriterKeepsThePreviousFile)
{
  const QString target = path("data.bin");
  writeFile(target, "previous");
  {
    OutStream writer(target, true, QStringLiteral("T"), 1);
    writer.beginBlock(4, 1);
  }
  EXPECT_EQ(readFile(target), "previous");
  EXPECT_FALSE(QFile::exists(target + QStringLiteral(".tmp")));
}

TEST_F(OutStreamFile, MissingDirectoryFailsAtTheHeader)
{
  const QString target = path("missing/data.bin");
  EXPECT_EQ(IOTest::streamError([&] { OutStream writer(target, QStringLiteral("T"), 1); }),
            QStringLiteral("error writing stream main header"));
  EXPECT_EQ(QDir(path("")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}
