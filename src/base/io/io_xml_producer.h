#pragma once

#include "io_global.h"

#include <QString>
#include <iosfwd>
#include <map>
#include <vector>

namespace Kyb::IO
{
// Writes an XML document element by element onto a byte stream, in UTF-8,
// indented by two blanks per level. Forward only: it keeps nothing but the open
// elements and the attributes waiting for the next start tag. The stream is not
// owned; endDocument forgets it, and every later write throws.
class KYBIO_EXPORT XMLProducer
{
public:
  explicit XMLProducer(std::ostream* stream);
  XMLProducer(const XMLProducer&) = default;
  XMLProducer& operator=(const XMLProducer&) = default;
  ~XMLProducer();

  void beginDocument();
  void endDocument();
  void beginElement(const QString& name);
  void emptyElement(const QString& name);
  void endElement();
  void elementWithCharData(const QString& name, const QString& text);
  void charData(const QString& text);
  void comment(const QString& text);
  // Kept for the next start tag; a second value for a name replaces the first.
  void addAttribute(const QString& name, const QString& value);

  // Escapes markup characters and replaces characters that XML cannot hold
  // (controls other than tab and line ends, lone surrogates, U+FFFE, U+FFFF)
  // by U+FFFD, so that every text gives a well-formed document.
  static QString escapeString(const QString& text, bool escapeQuotationMarks, bool escapeApostrophes);

private:
  void nextLine();
  void internalBeginElement(const QString& name, bool empty);
  void checkOpen() const;
  void checkWritten() const;
  void write(const QString& text);
  void write(const char* text);

  std::ostream* m_stream;
  bool m_stayOnLine = false;
  bool m_afterCharData = false;
  std::vector<QString> m_elements;
  std::map<QString, QString> m_attributes; // name to escaped value
};

} // namespace Kyb::IO
