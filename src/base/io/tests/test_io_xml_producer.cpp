#include "io_xml_producer.h"
#include "test_io_support.h"

#include <gtest/gtest.h>

using Kyb::IO::XMLProducer;

namespace
{
class XMLProducerTest : public testing::Test
{
protected:
  QString written() const { return QString::fromUtf8(m_out.str()); }
  std::ostringstream m_out;
  XMLProducer m_xml{&m_out};
};
} // namespace

TEST_F(XMLProducerTest, NestedDocument)
{
  m_xml.beginDocument();
  m_xml.beginElement(QStringLiteral("pmp_elements"));
  m_xml.beginElement(QStringLiteral("header"));
  m_xml.elementWithCharData(QStringLiteral("version"), QStringLiteral("1 < 2"));
  m_xml.endElement();
  m_xml.endElement();
  m_xml.endDocument();
  EXPECT_EQ(written(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                      "<pmp_elements>\n"
                                      "  <header>\n"
                                      "    <version>1 &lt; 2</version>\n"
                                      "  </header>\n"
                                      "</pmp_elements>\n"));
}

TEST(XMLProducer, EscapeString)
{
  const QString markup = QStringLiteral("<&>\"'");
  EXPECT_EQ(XMLProducer::escapeString(markup, false, false), QStringLiteral("&lt;&amp;&gt;\"'"));
  EXPECT_EQ(XMLProducer::escapeString(markup, true, true), QStringLiteral("&lt;&amp;&gt;&quot;&apos;"));
  EXPECT_EQ(XMLProducer::escapeString(markup, true, false), QStringLiteral("&lt;&amp;&gt;&quot;'"));
}

// Characters XML 1.0 cannot hold would make the whole file unreadable.
TEST(XMLProducer, EscapeStringReplacesWhatXmlCannotHold)
{
  const struct
  {
    QString text;
    QString expected;
  } cases[] = {
      {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
      {QString::fromUtf16(u"a\u0001b\u001Fc"), QString::fromUtf16(u"a\uFFFDb\uFFFDc")},
      {QString(QChar(0)), QString::fromUtf16(u"\uFFFD")},
      {QLatin1Char('a') + QChar(0xFFFE) + QChar(0xFFFF), QString::fromUtf16(u"a\uFFFD\uFFFD")},
      {QStringLiteral("\U0001F600"), QStringLiteral("\U0001F600")},
      {QString(QChar(0xD83D)) + QLatin1Char('x'), QString::fromUtf16(u"\uFFFDx")},
      {QLatin1Char('x') + QString(QChar(0xDE00)), QString::fromUtf16(u"x\uFFFD")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(XMLProducer::escapeString(c.text, false, false), c.expected) << c.text.toStdString();
}

TEST_F(XMLProducerTest, AttributesAreSortedReplacedAndEscaped)
{
  m_xml.addAttribute(QStringLiteral("z"), QStringLiteral("1"));
  m_xml.addAttribute(QStringLiteral("a"), QStringLiteral("first"));
  m_xml.addAttribute(QStringLiteral("a"), QStringLiteral("say \"hi\" & 'bye'"));
  m_xml.beginElement(QStringLiteral("e"));
  m_xml.beginElement(QStringLiteral("f")); // attributes went with the first tag
  m_xml.endElement();
  m_xml.endElement();
  EXPECT_EQ(written(), QStringLiteral("\n<e a=\"say &quot;hi&quot; &amp; 'bye'\" z=\"1\">\n  <f></f>\n</e>"));
}

TEST_F(XMLProducerTest, EmptyElementStandsOnItsOwnLine)
{
  m_xml.beginElement(QStringLiteral("list"));
  m_xml.addAttribute(QStringLiteral("id"), QStringLiteral("7"));
  m_xml.emptyElement(QStringLiteral("item"));
  m_xml.elementWithCharData(QStringLiteral("next"), QString());
  m_xml.endElement();
  EXPECT_EQ(written(), QStringLiteral("\n<list>\n  <item id=\"7\"/>\n  <next></next>\n</list>"));
}

TEST_F(XMLProducerTest, SecondCharDataStartsAnIndentedLine)
{
  m_xml.beginElement(QStringLiteral("text"));
  m_xml.charData(QStringLiteral("one"));
  m_xml.charData(QStringLiteral("two"));
  m_xml.endElement();
  EXPECT_EQ(written(), QStringLiteral("\n<text>one\n  two</text>"));
}

TEST_F(XMLProducerTest, CommentCollapsesHyphenRuns)
{
  m_xml.beginElement(QStringLiteral("a"));
  m_xml.comment(QStringLiteral("x--y---z-"));
  m_xml.endElement();
  EXPECT_EQ(written(), QStringLiteral("\n<a>\n  <!-- x-y-z- -->\n</a>"));
}

TEST_F(XMLProducerTest, ClosedDocumentRefusesWrites)
{
  m_xml.endDocument();
  const QString closed = QStringLiteral("XML-Document already closed");
  EXPECT_EQ(IOTest::streamError([&] { m_xml.beginElement(QStringLiteral("a")); }), closed);
  EXPECT_EQ(IOTest::streamError([&] { m_xml.charData(QStringLiteral("a")); }), closed);
  EXPECT_EQ(IOTest::streamError([&] { m_xml.comment(QStringLiteral("a")); }), closed);
  EXPECT_EQ(IOTest::streamError([&] { m_xml.endElement(); }), closed);
  EXPECT_EQ(IOTest::streamError([&] { m_xml.endDocument(); }), closed);
  m_xml.addAttribute(QStringLiteral("a"), QStringLiteral("b"));

  XMLProducer noStream(nullptr);
  EXPECT_EQ(IOTest::streamError([&] { noStream.beginDocument(); }), closed);
}

TEST(XMLProducer, FailedStreamThrows)
{
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  XMLProducer xml(&out);
  EXPECT_EQ(IOTest::streamError([&] { xml.beginElement(QStringLiteral("a")); }),
            QStringLiteral("error writing XML-Data"));
}

TEST(XMLProducerDeathTest, ProtocolAndNameErrors)
{
  std::ostringstream out;
  XMLProducer xml(&out);
  EXPECT_DEATH(xml.endElement(), "Internal program error: no more element to close");
  xml.beginElement(QStringLiteral("open"));
  EXPECT_DEATH(xml.endDocument(), "Internal program error: element not closed");
  for (const char* name : {"", "1a", "a b", "a<b", "-a"})
    EXPECT_DEATH(xml.beginElement(QString::fromLatin1(name)), "Internal program error: invalid XML name") << name;
  EXPECT_DEATH(xml.addAttribute(QStringLiteral("a=b"), QString()), "Internal program error: invalid XML name");
  xml.beginElement(QStringLiteral("ns:x-1.\u00E9_"));
}
