#include "kyb_file_parse.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using Kyb::FileParse::EndOfFile;
using Kyb::FileParse::Error;
using Kyb::FileParse::File;

namespace
{
// A temporary stream holding the given bytes, positioned at its start.
struct TextFile
{
  explicit TextFile(const std::string& content) : stream(std::tmpfile(), &std::fclose)
  {
    std::fwrite(content.data(), 1, content.size(), stream.get());
    std::rewind(stream.get());
  }
  FILE* get() const { return stream.get(); }

  std::unique_ptr<FILE, decltype(&std::fclose)> stream;
};
} // namespace

TEST(FileParse, CodecMarkerCommentsAndLineNumbers)
{
  TextFile text("# <defaultcodec>utf-8</defaultcodec>\n# comment\nK 1 2\n");
  File file(text.get());
  int value = 0;
  file.getInt("K", value);
  EXPECT_EQ(value, 1);
  file.nextInt(value);
  EXPECT_EQ(value, 2);
  EXPECT_THROW(file.nextInt(value), Error);
  EXPECT_EQ(file.getLineNumber(), 2);
  EXPECT_THROW(file.getLine(""), EndOfFile);
  EXPECT_EQ(file.getLineNumber(), 3);
}

TEST(FileParse, CodecDecidesDecoding)
{
  const std::string umlautLine = "N \xc3\xa4\n";
  QString word;
  {
    TextFile text("# <defaultcodec>utf-8</defaultcodec>\n" + umlautLine);
    File file(text.get());
    file.getString("N", word);
    EXPECT_EQ(word, QString::fromUtf8("\u00e4"));
  }
  {
    TextFile text(umlautLine);
    File file(text.get());
    file.getString("N", word);
    EXPECT_EQ(word, QString::fromLatin1("\xc3\xa4"));
    EXPECT_EQ(file.getLineNumber(), 1);
  }
  {
    TextFile text(umlautLine);
    File file(text.get(), Kyb::Utf8);
    file.getString("N", word);
    EXPECT_EQ(word, QString::fromUtf8("\u00e4"));
  }
  {
    TextFile text("# <defaultcodec>iso8859-1</defaultcodec>\r\nN \xe4\r\n");
    File file(text.get(), Kyb::Utf8);
    file.getString("N", word);
    EXPECT_EQ(word, QString::fromUtf8("\u00e4"));
  }
}

TEST(FileParse, ContinuationLines)
{
  TextFile text("a\\\nb\n\n   # not a comment\nlast\\");
  File file(text.get());
  QString line;
  file.getStringLine("", line);
  EXPECT_EQ(line, QStringLiteral("ab"));
  EXPECT_EQ(file.getLineNumber(), 2);
  file.getStringLine("", line);
  EXPECT_EQ(line, QStringLiteral("# not a comment"));
  file.getStringLine("", line);
  EXPECT_EQ(line, QStringLiteral("last"));
  EXPECT_THROW(file.getStringLine("", line), EndOfFile);
}

TEST(FileParse, KeysTabsAndWords)
{
  TextFile text("Key\t7\tx\nName a\tb  c\nNumbers 5\nOther 1\n");
  File file(text.get());
  int value = 0;
  file.getInt("Key", value);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral("x"));

  QString line;
  file.getStringLine("Name", line);
  EXPECT_EQ(line, QStringLiteral("a b  c"));
  EXPECT_TRUE(file.getCurrentLine().isEmpty());

  // The key is a plain prefix.
  file.getLine("Number");
  EXPECT_EQ(file.getNextChar(), QStringLiteral("s 5"));
  EXPECT_THROW(file.nextInt(value), Error);
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral("s 5"));
  QString word;
  file.nextString(word);
  EXPECT_EQ(word, QStringLiteral("s"));
  file.nextInt(value);
  EXPECT_EQ(value, 5);

  // A line with another key is consumed and reported as the end.
  EXPECT_THROW(file.getInt("Key", value), EndOfFile);
  EXPECT_THROW(file.getLine(""), EndOfFile);
}

TEST(FileParse, IntegerTargetsAndRange)
{
  TextFile text("2147483648\n-1\n7\n-2147483648 x\n300\nnone\nempty\n");
  File file(text.get());
  int i = 0;
  EXPECT_THROW(file.getInt("", i), Error);
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral("2147483648"));
  unsigned int u = 0;
  file.getInt("", u);
  EXPECT_EQ(u, 4294967295u);
  bool b = false;
  file.getInt("", b);
  EXPECT_TRUE(b);
  file.getInt("", i);
  EXPECT_EQ(i, INT_MIN);
  unsigned char c = 0;
  file.getInt("", c);
  EXPECT_EQ(c, 300 % 256);
  EXPECT_THROW(file.getInt("", i), Error);
  EXPECT_THROW(file.getInt("empty", i), Error);
}

TEST(FileParse, Doubles)
{
  TextFile text("P 1.5 -2e3\t x\nQ\n");
  File file(text.get());
  double x = 0;
  file.getDouble("P", x);
  EXPECT_EQ(x, 1.5);
  file.nextDouble(x);
  EXPECT_EQ(x, -2000.0);
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral("x"));
  EXPECT_THROW(file.nextDouble(x), Error);
  EXPECT_THROW(file.getDouble("Q", x), Error);
}

TEST(FileParse, NameValuePairs)
{
  TextFile text("n=\"a b\" m=\"c\"\nn =\"x\"\nn=x\nn=\"open\n");
  File file(text.get());
  QString value;
  file.getLine("");
  file.nextStringValue("n", value);
  EXPECT_EQ(value, QStringLiteral("a b"));
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral(" m=\"c\""));
  file.nextStringValue("m", value);
  EXPECT_EQ(value, QStringLiteral("c"));
  EXPECT_THROW(file.nextStringValue("m", value), Error);
  for (int line = 0; line < 3; ++line)
  {
    file.getLine("");
    EXPECT_THROW(file.nextStringValue("n", value), Error) << line;
  }
}

TEST(FileParse, SkipChars)
{
  TextFile text("L abcdef\n");
  File file(text.get());
  file.getLine("L");
  file.skipChars(2);
  EXPECT_EQ(file.getCurrentLine(), QStringLiteral("cdef"));
  EXPECT_THROW(file.skipChars(5), Error);
  file.skipChars(4);
  EXPECT_THROW(file.skipChars(0), Error);
}

TEST(FileParse, LongLinesStayWhole)
{
  std::string numbers;
  for (int i = 0; numbers.size() < 10000; ++i)
    numbers += " " + std::to_string(i);
  // A multi-byte character across the old 4095-byte boundary.
  const std::string word = std::string(4094, 'w') + "\xc3\xa4";
  TextFile text("# <defaultcodec>utf-8</defaultcodec>\nV" + numbers + "\nW " + word + "\n");
  File file(text.get());
  int value = -1;
  file.getInt("V", value);
  EXPECT_EQ(value, 0);
  int count = 1;
  while (!file.getCurrentLine().isEmpty())
  {
    file.nextInt(value);
    EXPECT_EQ(value, count++);
  }
  QString read;
  file.getString("W", read);
  EXPECT_EQ(read, QString::fromUtf8(word.c_str()));
  EXPECT_EQ(file.getLineNumber(), 2);
}

TEST(FileParse, NumberOfLinesKeepsPosition)
{
  TextFile text("\na\nb\n");
  File file(text.get());
  QString line;
  file.getStringLine("", line);
  const long before = std::ftell(text.get());
  EXPECT_EQ(file.getNumberOfLines(), 3);
  EXPECT_EQ(std::ftell(text.get()), before);
  file.getStringLine("", line);
  EXPECT_EQ(line, QStringLiteral("b"));

  TextFile unterminated("a\nb");
  EXPECT_EQ(File(unterminated.get()).getNumberOfLines(), 1);
}

TEST(FileParse, RawLines)
{
  TextFile text("K 1\n  # raw\t\\\r\n");
  File file(text.get());
  int value = 0;
  file.getInt("K", value);
  EXPECT_EQ(file.getStringFromBlankLine(), QStringLiteral("  # raw\t\\\r"));
  EXPECT_EQ(file.getLineNumber(), 1);
  EXPECT_EQ(file.getCurrentLine(), QString());
  EXPECT_THROW(file.getStringFromBlankLine(), EndOfFile);
}

TEST(FileParse, CopySharesTheStream)
{
  TextFile text("A 1\nB 2\n");
  File first(text.get());
  first.getLine("A");
  File second(first);
  EXPECT_EQ(second.getCurrentLine(), QStringLiteral("1"));
  second.getLine("B");
  EXPECT_THROW(first.getLine(""), EndOfFile);
}

TEST(FileParse, EndOfFileIsAnError)
{
  TextFile text("");
  File file(text.get());
  try
  {
    file.getLine("");
    FAIL() << "no exception";
  }
  catch (const Error& error)
  {
    EXPECT_NE(dynamic_cast<const EndOfFile*>(&error), nullptr);
    EXPECT_TRUE(error.getText().isEmpty());
  }
}
