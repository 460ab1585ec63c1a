#include "fig_rich_text.h"
#include "fig_token.h"
#include "fig_tools.h"
#include "io_istream.h"
#include "io_ostream.h"
#include "kyb_font.h"
#include "kyb_param_error.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Kyb::Fig2;

TEST(FigRichText, RecognisingAndStripping)
{
  EXPECT_TRUE(RTFTools::isRichText("<html>x"));
  EXPECT_FALSE(RTFTools::isRichText(" <html>x"));
  EXPECT_FALSE(RTFTools::isRichText("<HTML>x"));
  EXPECT_EQ(RTFTools::stripTags("<html>inner</html>", "html"), "inner");
  EXPECT_EQ(RTFTools::stripTags("<html>inner</html>", "body"), "<html>inner</html>");
}

TEST(FigRichText, OldPlainTextBecomesRichText)
{
  EXPECT_EQ(RTFTools::convertText("a<b & c\nd"), "a&lt;b & c<br>\nd");
  EXPECT_EQ(RTFTools::convertText("<color #ff\"00>x</color> \"q\""),
            "<span style=\"color:#ff\"00\">x</span> &quot;q&quot;");
  EXPECT_EQ(RTFTools::convertText("x", Kyb::Color(255, 0, 10)), "<span style=\"color:#ff000a\">x</span>");
}

TEST(FigRichText, TableConversionTouchesOnlyExactValues)
{
  EXPECT_EQ(RTFTools::convertToQt4("no tables"), "no tables");
  EXPECT_EQ(RTFTools::convertToQt4("<td>x</td>"), "<td><p>x</p></td>");
  EXPECT_EQ(RTFTools::convertToQt4("<table border=1 width=1>"), "<table border=1>");
  EXPECT_EQ(RTFTools::convertToQt4("<table border=1 width=100>"), "<table border=1 width=100>");
  EXPECT_EQ(RTFTools::convertToQt4("<td class=a width=150>"), "<td class=a width=150><p>");
}

TEST(FigRichText, StyleAttributes)
{
  EXPECT_EQ(RTFTools::getStyleAttribute(Kyb::Color(255, 0, 0)), "style=\"color:#ff0000;\"");
  const Kyb::Font font("Arial", 10, Kyb::Font::BOLD | Kyb::Font::ITALIC);
  EXPECT_EQ(RTFTools::getStyleAttribute(font, Kyb::Color(0, 0, 255)),
            "style=\"font-family:Arial;font-size:10pt;font-style:italic;font-weight:bold;color:#0000ff;\"");
  const auto parsed = RTFTools::parseStyleAttribute("<span style=\"color:#ff0000; font-size: 12pt\">");
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed.at("color"), "#ff0000");
  EXPECT_EQ(parsed.at("font-size"), "12pt");
  EXPECT_EQ(RTFTools::getStyleAttribute(parsed), "style=\"color:#ff0000;font-size:12pt;\"");
}

TEST(FigRichText, ParagraphsAndIteration)
{
  const QString text = "<html><body><p>one</p><p>two</p></body></html>";
  const RTFDocument document(text);
  EXPECT_EQ(document.getParagraphs().size(), 3u);
  EXPECT_EQ(document.toString(), text);
  EXPECT_EQ(RTFDocument("<p>one<p>two").getParagraphs().size(), 2u);
  RTFIterator it("a<b>");
  EXPECT_EQ(it.getType(), RTFIterator::TEXT);
  it.next();
  EXPECT_EQ(it.getElement(), "<b>");
  it.next();
  EXPECT_FALSE(it.hasElement());
  EXPECT_DEATH(it.next(), "No more elements");
}

TEST(FigTokens, ParsingTokenTexts)
{
  struct Case
  {
    const char* text;
    const char* format;
    const char* name;
    bool ok;
  };
  for (const Case& c : {Case{"12.5abc", "12.5", "abc", true}, Case{"[mm]x", "[mm]", "x", true},
                        Case{"abc", "", "abc", true}, Case{"123", "", "123", true}, Case{"", "", "", false}})
  {
    SCOPED_TRACE(c.text);
    QString name;
    QString format;
    EXPECT_EQ(Tools::parseToken(c.text, &name, &format), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(format, c.format);
  }
  std::vector<QString> names;
  std::vector<QString> formats;
  Tools::parseTokens("a $x$ b $$ c $2y$", '$', &names, &formats);
  EXPECT_EQ(names, (std::vector<QString>{"x", "y"}));
  EXPECT_EQ(formats, (std::vector<QString>{"", "2"}));
  EXPECT_EQ(Tools::tokenize("a,,b,", ","), (std::vector<QString>{"a", "", "b"}));
}

TEST(FigTokens, ReferencesCompareAndPersist)
{
  EXPECT_EQ(Token_t("", VARIABLE_DOUBLE), Token_t("", VARIABLE_IMAGE_REFERENCE));
  EXPECT_NE(Token_t("a", VARIABLE_DOUBLE), Token_t("a", VARIABLE_STRING));
  EXPECT_LT(Token_t("a", VARIABLE_DOUBLE), Token_t("a", VARIABLE_STRING));

  Token_t token("snap", VARIABLE_SNAPSHOT);
  QString text = token.getParameterString("token");
  Token_t read;
  read.createFromParameterString(text, "token");
  EXPECT_EQ(read, token);
  QString boolean = QStringLiteral("token=['b', 'boolean']");
  read.createFromParameterString(boolean, "token");
  EXPECT_EQ(read.getType(), VARIABLE_STRING);
  QString wrong = QStringLiteral("token=['b', 'nothing']");
  EXPECT_THROW(read.createFromParameterString(wrong, "token"), Kyb::ParamError);

  std::stringstream bytes;
  {
    Kyb::IO::OutStream out(&bytes, QStringLiteral("Test"), 1);
    out.beginBlock(Kyb::IO::Stream::sizeOf(QStringLiteral("t")) + 4, 1);
    out.writeString(QStringLiteral("t"));
    out.writeUInt(4);
    out.endBlock();
    out.close();
  }
  Kyb::IO::InStream in(&bytes);
  read.load(in);
  EXPECT_EQ(read.getType(), VARIABLE_IMAGE);
}
