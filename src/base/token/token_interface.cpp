#include "token_interface.h"

namespace Kyb
{
namespace
{
qsizetype skipNumbers(const QString& text, qsizetype i)
{
  while (i < text.size() && text.at(i).isNumber())
    ++i;
  return i;
}

// Past the closing '>' of an options part that opens at i; a '>' between
// double quotes does not close it. An unclosed part takes the rest.
qsizetype skipOptions(const QString& text, qsizetype i)
{
  bool quoted = false;
  for (++i; i < text.size(); ++i)
  {
    const QChar c = text.at(i);
    if (c == u'"')
      quoted = !quoted;
    else if (c == u'>' && !quoted)
      return i + 1;
  }
  return i;
}

bool charAt(const QString& text, qsizetype i, char16_t c)
{
  return i < text.size() && text.at(i) == c;
}

// The length of the format prefix (sign, width, precision, options, unit, in
// this order); -1 when a unit part opens and never closes.
qsizetype formatPrefixLength(const QString& text)
{
  qsizetype i = 0;
  if (charAt(text, 0, u'+') || charAt(text, 0, u'-'))
    i = 1;
  i = skipNumbers(text, i);
  if (charAt(text, i, u'.'))
    i = skipNumbers(text, i + 1);
  if (charAt(text, i, u'<'))
    i = skipOptions(text, i);
  if (charAt(text, i, u'['))
  {
    const qsizetype close = text.indexOf(u']', i);
    if (close < 0)
      return -1;
    i = close + 1;
  }
  return i;
}
} // namespace

TokenInterface::~TokenInterface() = default;

std::uint32_t TokenInterface::getModifiedCounter(const QString&) const
{
  return 0;
}

ChangeLog::Log TokenInterface::getTokenChangeLog() const
{
  return ChangeLog::Log();
}

bool TokenInterface::parseToken(const QString& token, QString* name, QString* format)
{
  const qsizetype length = formatPrefixLength(token);
  if (length < 0)
  {
    name->clear();
    if (format)
      format->clear();
    return false;
  }
  if (format)
    *format = token.left(length);
  *name = token.mid(length);
  return true;
}

QString TokenInterface::createToken(const QString& name, const QString& format)
{
  return format + name;
}

} // namespace Kyb
