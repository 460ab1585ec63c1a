#include "kyb_text_tools.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

using Kyb::TString;

TEST(Tokenize, EscapesWhiteSpaceControlAndHighBytes)
{
  struct Case
  {
    std::string text;
    std::string token;
  };
  const Case cases[] = {
      {"a b", "a\\_b"},
      {"\\", "\\\\"},
      {"\xe4", "\\xe4"},
      {std::string("\0\x1f\x7f", 3), "\\x00\\x1f\\x7f"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {"!~\"#'", "!~\"#'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kyb::tokenize(c.text), c.token) << c.token;
  EXPECT_EQ(Kyb::tokenize(""), "");
  EXPECT_EQ(Kyb::tokenize("", true), "\\");
}

TEST(Tokenize, UntokenizeOfOddTokens)
{
  struct Case
  {
    std::string token;
    std::string text;
  };
  const Case cases[] = {
      {"\\x41", "A"},   {"\\x4", "\\x4"},   {"\\x", "\\x"},
      {"a\\q", "a"},    {"ab\\", "ab"},     {"\\xzz", std::string(1, '\0')},
      {"\\x414", "A4"}, {"\\_\\\\", " \\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kyb::untokenize(c.token), c.text) << c.token;
  EXPECT_EQ(Kyb::untokenize("\\", true), "");
  EXPECT_EQ(Kyb::untokenize("\\", false), "");
  EXPECT_EQ(Kyb::untokenize("", true), "");
}

TEST(Tokenize, RoundTripOfEveryByte)
{
  std::string all;
  for (int c = 0; c < 256; ++c)
    all += static_cast<char>(c);
  for (const bool marker : {false, true})
  {
    const TString token = Kyb::tokenize(all, marker);
    EXPECT_EQ(token.find_first_of(" \t\n\r\v\f"), std::string::npos);
    for (const char c : token)
      EXPECT_TRUE(c >= 0x21 && c <= 0x7e);
    EXPECT_EQ(Kyb::untokenize(token, marker), all);
    EXPECT_EQ(Kyb::untokenize(Kyb::tokenize("", marker), marker), "");
    EXPECT_EQ(Kyb::untokenize(Kyb::tokenize("\\", marker), marker), "\\");
  }
}

TEST(TextTools, RichText)
{
  EXPECT_EQ(Kyb::tokenizeRT(QStringLiteral("a<b & c")), QStringLiteral("a&lt;b &amp; c"));
  EXPECT_EQ(Kyb::tokenizeRT(QStringLiteral("a<b & c"), true), QStringLiteral("a&lt;b&nbsp;&amp;&nbsp;c"));
  EXPECT_EQ(Kyb::tokenizeRT(QStringLiteral("\"x'\n>")), QStringLiteral("&quot;x&apos;<br>&gt;"));
  EXPECT_EQ(Kyb::tokenizeRT(QString::fromUtf8("\u00e4")), QString::fromUtf8("\u00e4"));
  EXPECT_EQ(Kyb::tokenizeRT(QStringLiteral("a b")), QStringLiteral("a b"));
  EXPECT_EQ(Kyb::tokenizeRT(QStringLiteral("a b"), true), QStringLiteral("a&nbsp;b"));
}

TEST(TextTools, PythonQuoting)
{
  EXPECT_EQ(Kyb::quotePythonString(QStringLiteral("it's")), QStringLiteral("it\\'s"));
  EXPECT_EQ(Kyb::quotePythonString(QStringLiteral("a\\b\n\r\f\t\"")), QStringLiteral("a\\\\b\\n\\r\\f\\t\""));
  EXPECT_EQ(Kyb::unquotePythonString(QStringLiteral("it\\'s\\n")), QStringLiteral("it's\n"));
  EXPECT_EQ(Kyb::unquotePythonString(QStringLiteral("\\\\\\x\\")), QStringLiteral("\\x"));
  const QString text = QStringLiteral("C:\\dir\t'quoted'\r\n\f\"");
  EXPECT_EQ(Kyb::unquotePythonString(Kyb::quotePythonString(text)), text);
}

TEST(TextTools, ShellQuoting)
{
  EXPECT_EQ(Kyb::toQuotedShellString(QStringLiteral("say \"$HOME\"")), QByteArray("\"say \\\"\\$HOME\\\"\""));
  EXPECT_EQ(Kyb::toQuotedShellString(QStringLiteral("a\\b`c`")), QByteArray("\"a\\\\b\\`c\\`\""));
  EXPECT_EQ(Kyb::toQuotedShellString(QString()), QByteArray("\"\""));
}

TEST(TextTools, StripQuotes)
{
  struct Case
  {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"\"  a b  \"", "a b"}, {"\"", ""},         {"\"\"", ""},  {" \"word\"", "\"word"}, {"\"word\" ", "word\""},
      {"\"word", "word"},     {"word\"", "word"}, {"  \t ", ""}, {"plain", "plain"},      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kyb::qstringStripQuotes(QString::fromUtf8(c.text)), QString::fromUtf8(c.stripped)) << c.text;
  // White space of Unicode counts as well.
  EXPECT_EQ(Kyb::qstringStripQuotes(QString::fromUtf8("\"\u3000x\u00a0\"")), QStringLiteral("x"));
}

TEST(TextCodecs, ConversionsNamesAndMarkerLines)
{
  const QString text = QString::fromUtf8("\u00e4\u20ac");
  EXPECT_EQ(Kyb::actualExportCodec(), Kyb::Utf8);
  EXPECT_EQ(Kyb::toExportCodec(text), text.toUtf8());
  EXPECT_EQ(Kyb::fromExportCodec(text.toUtf8().toStdString()), text);
  EXPECT_EQ(Kyb::toCodec(Kyb::Latin1, QString::fromUtf8("\u00e4")), QByteArray("\xe4"));
  EXPECT_EQ(Kyb::toCodec(static_cast<Kyb::TextCodec_t>(7), QString::fromUtf8("\u00e4")), QByteArray("\xe4"));
  EXPECT_EQ(Kyb::fromCodec(Kyb::Latin1, "\xe4", -1), QString::fromUtf8("\u00e4"));
  EXPECT_EQ(Kyb::fromCodec(Kyb::Utf8, "\xc3\xa4xyz", 2), QString::fromUtf8("\u00e4"));
  EXPECT_EQ(Kyb::fromCodec(Kyb::Latin1, std::string("a\0b", 3)), QString::fromLatin1("a\0b", 3));
  EXPECT_EQ(Kyb::fromExportCodec("\xe2\x82\xac", -1), QString::fromUtf8("\u20ac"));

  EXPECT_EQ(Kyb::getNameForCodec(Kyb::Latin1), "iso8859-1");
  EXPECT_EQ(Kyb::getNameForCodec(Kyb::Utf8), "utf-8");
  EXPECT_EQ(Kyb::getNameForCodec(static_cast<Kyb::TextCodec_t>(2)), "");
  EXPECT_EQ(Kyb::getCodecForLine(Kyb::Latin1), "# <defaultcodec>iso8859-1</defaultcodec>");
  EXPECT_EQ(Kyb::getCodecForLine(Kyb::Utf8), "# <defaultcodec>utf-8</defaultcodec>");
  EXPECT_EQ(Kyb::getCodecForLine(static_cast<Kyb::TextCodec_t>(-1)), "");
}

TEST(TextCodecs, RecognisesMarkerLines)
{
  struct Case
  {
    const char* line;
    bool isMarker;
    Kyb::TextCodec_t codec;
  };
  const Case cases[] = {
      {"# <defaultcodec>utf-8</defaultcodec>", true, Kyb::Utf8},
      {"# <defaultcodec>iso8859-1</defaultcodec>\n", true, Kyb::Latin1},
      {"<defaultcodec>iso8859-1 utf-8", true, Kyb::Utf8},
      {"# utf-8", false, Kyb::Latin1},
      {"# <defaultcodec>UTF-8</defaultcodec>", false, Kyb::Latin1},
      {"", false, Kyb::Latin1},
  };
  for (const Case& c : cases)
  {
    Kyb::TextCodec_t codec = Kyb::Latin1;
    if (c.codec == Kyb::Latin1 && c.isMarker)
      codec = Kyb::Utf8;
    const Kyb::TextCodec_t before = codec;
    EXPECT_EQ(Kyb::getCodecInLine(c.line, &codec), c.isMarker) << c.line;
    EXPECT_EQ(codec, c.isMarker ? c.codec : before) << c.line;
  }
}
