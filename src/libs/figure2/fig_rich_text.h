#pragma once

#include "fig_global.h"
#include "kyb_color.h"

#include <QString>
#include <map>
#include <vector>

namespace Kyb
{
class Font;

namespace Fig2
{
// Helpers for the rich text (an HTML subset) of figure labels.
class KYBFIGURE2_EXPORT RTFTools
{
public:
  RTFTools() = delete;

  static bool isRichText(const QString& text);
  static bool startsWith(const QString& text, const QString& prefix);
  // The text without an enclosing opening and closing tag of that name.
  static QString stripTags(const QString& text, const QString& tagName);
  // Rich text from plain text in which only colour pseudo tags are markup.
  static QString convertText(const QString& text);
  static QString convertText(const QString& text, const Kyb::Color& color);
  static QString convertToQt4(const QString& text);
  static QString getStyleAttribute(const Kyb::Font& font);
  static QString getStyleAttribute(const Kyb::Color& color);
  static QString getStyleAttribute(const Kyb::Font& font, const Kyb::Color& color);
  static QString getStyleAttribute(const std::map<QString, QString>& declarations);
  static std::map<QString, QString> parseStyleAttribute(const QString& text);
};

// Walks a rich text element by element: tags and text runs.
class KYBFIGURE2_EXPORT RTFIterator
{
public:
  enum Type
  {
    TAG = 0,
    TEXT = 1
  };

  explicit RTFIterator(const QString& text);

  bool hasElement() const { return m_current < m_text.size(); }
  Type getType() const;
  QString getElement() const;
  void next();

private:
  qsizetype elementLength(qsizetype position) const;

  QString m_text;
  qsizetype m_current = 0;
  qsizetype m_next = 0;
};

class KYBFIGURE2_EXPORT RTFParagraph
{
public:
  explicit RTFParagraph(const QString& text) : m_text(text) {}
  const QString& toString() const { return m_text; }

private:
  QString m_text;
};

// A rich text split into paragraphs at every "<p>".
class KYBFIGURE2_EXPORT RTFDocument
{
public:
  explicit RTFDocument(const QString& text);

  const std::vector<RTFParagraph>& getParagraphs() const { return m_paragraphs; }
  QString toString() const;

private:
  std::vector<RTFParagraph> m_paragraphs;
};

} // namespace Fig2
} // namespace Kyb
