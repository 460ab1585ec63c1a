#include "fig_rich_text.h"

#include "fig_tools.h"
#include "kyb_error.h"
#include "kyb_font.h"

#include <QRegularExpression>
#include <set>

namespace Kyb::Fig2
{
namespace
{
const QLatin1String COLOR_TAG("<color ");

QString hexColor(const Kyb::Color& color)
{
  return QStringLiteral("%1%2%3")
      .arg(color.r, 2, 16, QLatin1Char('0'))
      .arg(color.g, 2, 16, QLatin1Char('0'))
      .arg(color.b, 2, 16, QLatin1Char('0'));
}
} // namespace

bool RTFTools::isRichText(const QString& text)
{
  return text.startsWith(QLatin1String("<html>"), Qt::CaseSensitive);
}

bool RTFTools::startsWith(const QString& text, const QString& prefix)
{
  return text.startsWith(prefix, Qt::CaseSensitive);
}

QString RTFTools::stripTags(const QString& text, const QString& tagName)
{
  QString result = text;
  if (result.startsWith(QLatin1Char('<') + tagName, Qt::CaseSensitive))
  {
    const qsizetype close = result.indexOf(QLatin1Char('>'));
    if (close >= 0)
      result.remove(0, close + 1);
  }
  const qsizetype last = result.lastIndexOf(QLatin1Char('<'));
  if (last >= 0 && last < result.size() - 2 && result.mid(last + 2).startsWith(tagName, Qt::CaseSensitive))
    result.truncate(last);
  return result;
}

QString RTFTools::convertText(const QString& text)
{
  QString marked;
  std::set<qsizetype> generated;
  for (RTFIterator it(text); it.hasElement(); it.next())
  {
    const QString element = it.getElement();
    const qsizetype close = element.indexOf(QLatin1Char('>'), COLOR_TAG.size() + 1);
    if (element.startsWith(COLOR_TAG, Qt::CaseSensitive) && close >= 0)
    {
      generated.insert(marked.size());
      marked +=
          QStringLiteral("<span style=\"color:%1\">").arg(element.mid(COLOR_TAG.size(), close - COLOR_TAG.size()));
    }
    else if (element == QLatin1String("</color>"))
    {
      generated.insert(marked.size());
      marked += QStringLiteral("</span>");
    }
    else
      marked += element;
  }
  QString result;
  bool inGenerated = false;
  for (qsizetype i = 0; i < marked.size(); ++i)
  {
    const QChar c = marked[i];
    if (c == QLatin1Char('<'))
    {
      if (generated.count(i))
      {
        inGenerated = true;
        result += c;
      }
      else
        result += QLatin1String("&lt;");
    }
    else if (c == QLatin1Char('>'))
    {
      result += inGenerated ? QString(c) : QStringLiteral("&gt;");
      inGenerated = false;
    }
    else if (c == QLatin1Char('\n'))
      result += QLatin1String("<br>\n");
    else if (c == QLatin1Char('"') && !inGenerated)
      result += QLatin1String("&quot;");
    else
      result += c;
  }
  return result;
}

QString RTFTools::convertText(const QString& text, const Kyb::Color& color)
{
  return QStringLiteral("<span style=\"color:#%1\">").arg(hexColor(color)) + convertText(text) +
         QLatin1String("</span>");
}

QString RTFTools::convertToQt4(const QString& text)
{
  // An attribute value must end at the value: "width=150" is not "width=1".
  static const QRegularExpression tableWidth(QStringLiteral(R"((<table\s[^>]*)\swidth=1(?=[\s>]))"));
  static const QRegularExpression tablePadding(QStringLiteral(R"((<table\s[^>]*)\scellpadding=-1(?=[\s>]))"));
  static const QRegularExpression cellWidth(QStringLiteral(R"((<td\s[^>]*)\swidth=1(?=[\s>]))"));
  static const QRegularExpression cellOpen(QStringLiteral(R"(<td([^>]*)>)"));
  QString result = text;
  result.replace(tableWidth, QStringLiteral("\\1"));
  result.replace(tablePadding, QStringLiteral("\\1"));
  result.replace(cellWidth, QStringLiteral("\\1"));
  result.replace(cellOpen, QStringLiteral("<td\\1><p>"));
  result.replace(QLatin1String("</td>"), QLatin1String("</p></td>"));
  return result;
}

QString RTFTools::getStyleAttribute(const Kyb::Font& font)
{
  QString style = QStringLiteral("style=\"font-family:%1;font-size:%2pt;")
                      .arg(font.getFamily())
                      .arg(QString::number(font.getSize(), 'f', 0));
  if (font.getStyle() & Kyb::Font::ITALIC)
    style += QLatin1String("font-style:italic;");
  if (font.getStyle() & Kyb::Font::UNDERLINE)
    style += QLatin1String("text-decoration:underline;");
  if (font.getStyle() & Kyb::Font::BOLD)
    style += QLatin1String("font-weight:bold;");
  else if (font.getStyle() & Kyb::Font::LIGHT)
    style += QLatin1String("font-weight:lighter;");
  return style + QLatin1Char('"');
}

QString RTFTools::getStyleAttribute(const Kyb::Color& color)
{
  return QStringLiteral("style=\"color:#%1;\"").arg(hexColor(color));
}

QString RTFTools::getStyleAttribute(const Kyb::Font& font, const Kyb::Color& color)
{
  const QString fontStyle = getStyleAttribute(font);
  if (fontStyle.size() <= 1 || !fontStyle.endsWith(QLatin1Char('"')))
    KYB_PROG_ERROR("Font attribute format error");
  return fontStyle.left(fontStyle.size() - 1) + QStringLiteral("color:#%1;\"").arg(hexColor(color));
}

QString RTFTools::getStyleAttribute(const std::map<QString, QString>& declarations)
{
  QString style = QStringLiteral("style=\"");
  for (const auto& [name, value] : declarations)
    style += name + QLatin1Char(':') + value + QLatin1Char(';');
  return style + QLatin1Char('"');
}

std::map<QString, QString> RTFTools::parseStyleAttribute(const QString& text)
{
  std::map<QString, QString> declarations;
  const QLatin1String prefix("style=\"");
  const qsizetype start = text.indexOf(prefix);
  if (start < 0)
    return declarations;
  const qsizetype valueStart = start + prefix.size();
  const qsizetype end = text.indexOf(QLatin1Char('"'), valueStart);
  if (end < 0)
    return declarations;
  for (const QString& part : Tools::tokenize(text.mid(valueStart, end - valueStart), QStringLiteral(";")))
  {
    const qsizetype colon = part.indexOf(QLatin1Char(':'));
    if (colon < 0)
      continue;
    QString value = part.mid(colon + 1).trimmed();
    if (value.endsWith(QLatin1Char(';')))
      value.chop(1);
    declarations[part.left(colon).trimmed()] = value;
  }
  return declarations;
}

RTFIterator::RTFIterator(const QString& text) : m_text(text)
{
  if (!m_text.isEmpty())
    m_next = elementLength(0);
}

qsizetype RTFIterator::elementLength(qsizetype position) const
{
  if (m_text[position] == QLatin1Char('<'))
  {
    const qsizetype close = m_text.indexOf(QLatin1Char('>'), position);
    return (close < 0 ? m_text.size() : close + 1) - position;
  }
  const qsizetype open = m_text.indexOf(QLatin1Char('<'), position);
  return (open < 0 ? m_text.size() : open) - position;
}

RTFIterator::Type RTFIterator::getType() const
{
  if (!hasElement())
    KYB_PROG_ERROR("Text end reached");
  return m_text[m_current] == QLatin1Char('<') ? TAG : TEXT;
}

QString RTFIterator::getElement() const
{
  return hasElement() ? m_text.mid(m_current, elementLength(m_current)) : QString();
}

void RTFIterator::next()
{
  if (!hasElement())
    KYB_PROG_ERROR("No more elements");
  m_current = m_next;
  if (hasElement())
    m_next = m_current + elementLength(m_current);
}

RTFDocument::RTFDocument(const QString& text)
{
  QString current;
  for (RTFIterator it(text); it.hasElement(); it.next())
  {
    const QString element = it.getElement();
    if (element == QLatin1String("<p>"))
    {
      if (!current.isEmpty())
        m_paragraphs.emplace_back(current);
      current = element;
    }
    else
      current += element;
  }
  if (!current.isEmpty())
    m_paragraphs.emplace_back(current);
}

QString RTFDocument::toString() const
{
  QString text;
  for (const RTFParagraph& paragraph : m_paragraphs)
    text += paragraph.toString();
  return text;
}

} // namespace Kyb::Fig2
