#include "io_xml_producer.h"

#include "io_stream.h"
#include "kyb_error.h"
#include "kyb_translator.h"

#include <QList>
#include <ostream>

namespace Kyb::IO
{
namespace
{
constexpr char16_t REPLACEMENT = 0xFFFD;

bool isNameStart(char32_t c)
{
  return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
  return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

// Element and attribute names come from code, so a bad one is a programming error.
void checkName(const QString& name)
{
  const QList<uint> codePoints = name.toUcs4();
  bool valid = !codePoints.isEmpty() && isNameStart(codePoints.front());
  for (qsizetype i = 1; valid && i < codePoints.size(); ++i)
    valid = isNameChar(codePoints[i]);
  if (!valid)
    KYB_PROG_ERROR("invalid XML name");
}

bool isForbiddenSingle(char16_t c)
{
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// Copies the text without the characters XML 1.0 cannot hold; `append` gets
// each kept character and may escape it.
template <typename Append>
void forEachAllowed(const QString& text, Append append)
{
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
    {
      append(c);
      append(text[++i].unicode());
    }
    else if (QChar::isSurrogate(c) || isForbiddenSingle(c))
      append(REPLACEMENT);
    else
      append(c);
  }
}
} // namespace

XMLProducer::XMLProducer(std::ostream* stream) : m_stream(stream) {}

XMLProducer::~XMLProducer() = default;

QString XMLProducer::escapeString(const QString& text, bool escapeQuotationMarks, bool escapeApostrophes)
{
  QString result;
  result.reserve(text.size());
  forEachAllowed(text, [&](char16_t c) {
    if (c == '<')
      result += QLatin1String("&lt;");
    else if (c == '&')
      result += QLatin1String("&amp;");
    else if (c == '>')
      result += QLatin1String("&gt;");
    else if (c == '"' && escapeQuotationMarks)
      result += QLatin1String("&quot;");
    else if (c == '\'' && escapeApostrophes)
      result += QLatin1String("&apos;");
    else
      result += QChar(c);
  });
  return result;
}

void XMLProducer::checkOpen() const
{
  if (!m_stream)
    throw StreamException(Kyb::translate("IO_err", "XML-Document already closed"));
}

void XMLProducer::checkWritten() const
{
  if (m_stream->fail())
    throw StreamException(Kyb::translate("IO_err", "error writing XML-Data"));
}

void XMLProducer::write(const QString& text)
{
  const QByteArray bytes = text.toUtf8();
  m_stream->write(bytes.constData(), bytes.size());
}

void XMLProducer::write(const char* text)
{
  *m_stream << text;
}

void XMLProducer::nextLine()
{
  if (m_stayOnLine)
    return;
  *m_stream << '\n' << std::flush;
  for (std::size_t level = 0; level < m_elements.size(); ++level)
    write("  ");
  m_afterCharData = false;
}

void XMLProducer::beginDocument()
{
  checkOpen();
  write(R"(<?xml version="1.0" encoding="UTF-8"?>)");
  checkWritten();
}

void XMLProducer::endDocument()
{
  checkOpen();
  if (!m_elements.empty())
    KYB_PROG_ERROR("element not closed");
  *m_stream << '\n' << std::flush;
  checkWritten();
  m_stream = nullptr;
}

void XMLProducer::internalBeginElement(const QString& name, bool empty)
{
  checkOpen();
  checkName(name);
  m_stayOnLine = false;
  nextLine();
  write("<");
  write(name);
  for (const auto& [attribute, value] : m_attributes)
    write(QLatin1Char(' ') + attribute + QLatin1String("=\"") + value + QLatin1Char('"'));
  m_attributes.clear();
  if (empty)
    write("/>");
  else
  {
    write(">");
    m_elements.push_back(name);
    m_stayOnLine = true;
  }
  checkWritten();
}

void XMLProducer::beginElement(const QString& name)
{
  internalBeginElement(name, false);
}

void XMLProducer::emptyElement(const QString& name)
{
  internalBeginElement(name, true);
}

void XMLProducer::endElement()
{
  checkOpen();
  if (m_elements.empty())
    KYB_PROG_ERROR("no more element to close");
  const QString name = m_elements.back();
  m_elements.pop_back();
  nextLine();
  write(QLatin1String("</") + name + QLatin1Char('>'));
  m_stayOnLine = false;
  checkWritten();
}

void XMLProducer::elementWithCharData(const QString& name, const QString& text)
{
  beginElement(name);
  charData(text);
  endElement();
}

void XMLProducer::charData(const QString& text)
{
  checkOpen();
  if (m_afterCharData)
    m_stayOnLine = false;
  nextLine();
  write(escapeString(text, false, false));
  m_stayOnLine = true;
  m_afterCharData = true;
  checkWritten();
}

void XMLProducer::comment(const QString& text)
{
  checkOpen();
  // A comment may not hold two hyphens in a row: each run becomes one hyphen.
  QString cleaned;
  forEachAllowed(text, [&](char16_t c) {
    if (c != '-' || !cleaned.endsWith(QLatin1Char('-')))
      cleaned += QChar(c);
  });
  m_stayOnLine = false;
  nextLine();
  write(QLatin1String("<!-- ") + cleaned + QLatin1String(" -->"));
  checkWritten();
}

void XMLProducer::addAttribute(const QString& name, const QString& value)
{
  checkName(name);
  m_attributes[name] = escapeString(value, true, false);
}

} // namespace Kyb::IO
