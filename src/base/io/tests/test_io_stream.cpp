#include "io_ostream.h"
#include "kyb_tstring.h"
#include "test_io_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

using Kyb::IO::BlockChecksum;
using Kyb::IO::Stream;

namespace
{
std::uint16_t referenceChecksum(const std::string& data)
{
  std::uint16_t sum = 0;
  for (unsigned char byte : data)
    sum = std::rotr(static_cast<std::uint16_t>(sum ^ byte), 1);
  return sum;
}

std::vector<char> headerOf(const QString& fileType)
{
  std::ostringstream out;
  Kyb::IO::OutStream writer(&out, fileType, 1);
  const std::string text = out.str();
  return std::vector<char>(text.begin(), text.end());
}
} // namespace

TEST(BlockChecksum, KnownValues)
{
  BlockChecksum abc;
  abc.add("abc", 3);
  EXPECT_EQ(abc.value(), 0x2025);

  BlockChecksum emptyBlock; // size 0, version 1
  emptyBlock.addUInt32(0);
  emptyBlock.addUInt32(1);
  EXPECT_EQ(emptyBlock.value(), 0x1000);
}

// The word-wise fold must give exactly the byte-wise result, whatever the
// phase at which pieces start and end.
TEST(BlockChecksum, MatchesByteWiseDefinitionForAnySplit)
{
  std::mt19937 random(7);
  std::string data(1000, '\0');
  for (char& c : data)
    c = static_cast<char>(random());
  const std::uint16_t expected = referenceChecksum(data);

  for (std::size_t piece : {1u, 3u, 7u, 15u, 16u, 17u, 33u, 100u, 999u, 1000u})
  {
    BlockChecksum checksum;
    for (std::size_t at = 0; at < data.size(); at += piece)
      checksum.add(data.data() + at, std::min(piece, data.size() - at));
    EXPECT_EQ(checksum.value(), expected) << "pieces of " << piece;
  }
}

TEST(Stream, SizeOfTexts)
{
  EXPECT_EQ(Stream::sizeOf(QStringLiteral("abcde")), 14u);
  EXPECT_EQ(Stream::sizeOf(Kyb::TString("abcde")), 9u);
  EXPECT_EQ(Stream::sizeOf(QString()), 4u);
  EXPECT_EQ(Stream::getStreamHeaderSize(), 104u);
  EXPECT_EQ(Stream::getBlockHeaderSize(), 8u);
}

// Lengths from 2^31 on would set the encoding flag, and sizes past 32 bits
// would wrap: both must be refused, not truncated.
TEST(Stream, TextSizeRefusesWhatALengthWordCannotHold)
{
  EXPECT_EQ(Stream::textSize(0x7FFFFFFD, 2), 0xFFFFFFFEu);
  EXPECT_EQ(Stream::textSize(0x7FFFFFFF, 1), 0x80000003u);
  const QString tooLong = QStringLiteral("text too long for a stream");
  EXPECT_EQ(IOTest::streamError([] { Stream::textSize(0x7FFFFFFE, 2); }), tooLong);
  EXPECT_EQ(IOTest::streamError([] { Stream::textSize(0x80000000, 1); }), tooLong);
  EXPECT_EQ(IOTest::streamError([] { Stream::textSize(-1, 1); }), tooLong);
}

TEST(Stream, IsOfFileTypeNeedsMagicAndTheWholeType)
{
  const std::vector<char> section = headerOf(QStringLiteral("CAD-SECTION"));
  EXPECT_TRUE(Stream::isOfFileType(section, QStringLiteral("CAD-SECTION")));
  EXPECT_FALSE(Stream::isOfFileType(section, QStringLiteral("CAD"))); // a prefix is another type
  EXPECT_FALSE(Stream::isOfFileType(section, QStringLiteral("CAD-SECTIONS")));
  EXPECT_FALSE(Stream::isOfFileType(section, QStringLiteral("cad-section")));
  EXPECT_FALSE(
      Stream::isOfFileType(std::vector<char>(section.begin(), section.begin() + 47), QStringLiteral("CAD-SECTION")));
  EXPECT_TRUE(
      Stream::isOfFileType(std::vector<char>(section.begin(), section.begin() + 48), QStringLiteral("CAD-SECTION")));

  std::vector<char> foreign = section;
  foreign[3] = 'X';
  EXPECT_FALSE(Stream::isOfFileType(foreign, QStringLiteral("CAD-SECTION")));

  const QString longest(31, QLatin1Char('T'));
  EXPECT_TRUE(Stream::isOfFileType(headerOf(longest), longest));
  EXPECT_FALSE(Stream::isOfFileType(headerOf(longest), QString(32, QLatin1Char('T'))));
}

TEST(Stream, FileTypeOf31CharactersFillsTheField)
{
  const QString longest(31, QLatin1Char('T'));
  const std::vector<char> header = headerOf(longest);
  EXPECT_EQ(std::string(header.begin() + 16, header.begin() + 47), std::string(31, 'T'));
  EXPECT_EQ(header[47], 0);
}

TEST(StreamDeathTest, FileTypeOf32CharactersIsAProgrammingError)
{
  std::ostringstream out;
  EXPECT_DEATH(Kyb::IO::OutStream(&out, QString(32, QLatin1Char('T')), 1),
               "Internal program error: File type too long \\(> 31 Characters\\)");
  Kyb::IO::OutStream writer(&out, QStringLiteral("T"), 1);
  EXPECT_DEATH(writer.setFileType(QString(32, QLatin1Char('T'))),
               "Internal program error: File type too long \\(> 31 Characters\\)");
}

TEST(Stream, SettersChangeOnlyTheObject)
{
  std::ostringstream out;
  Kyb::IO::OutStream writer(&out, QStringLiteral("A"), 2);
  writer.setFileType(QStringLiteral("B"));
  writer.setVersion(5);
  EXPECT_TRUE(writer.isOfType(QStringLiteral("B")));
  EXPECT_FALSE(writer.isOfType(QStringLiteral("b")));
  EXPECT_EQ(writer.getVersion(), 5u);
  EXPECT_EQ(out.str().substr(16, 2), std::string("A\0", 2));
  EXPECT_TRUE(writer.isInit());
}

TEST(StreamException, DefaultText)
{
  EXPECT_EQ(Kyb::IO::StreamException().getText(), QStringLiteral("Stream Exception."));
  EXPECT_EQ(Kyb::IO::StreamException(QStringLiteral("x")).getText(), QStringLiteral("x"));
}
