#include "kyb_text_tools.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstring>

namespace Kyb
{
namespace
{
constexpr char CODEC_TAG[] = "<defaultcodec>";

// The escape letter of a byte that has one, else 0.
char escapeLetter(unsigned char c)
{
  switch (c)
  {
  case '\a':
    return 'a';
  case '\b':
    return 'b';
  case '\t':
    return 't';
  case '\n':
    return 'n';
  case '\v':
    return 'v';
  case '\f':
    return 'f';
  case '\r':
    return 'r';
  case ' ':
    return '_';
  case '\\':
    return '\\';
  default:
    return 0;
  }
}

// The byte of an escape letter of untokenize, else -1.
int unescapedByte(char letter)
{
  switch (letter)
  {
  case '\\':
    return '\\';
  case '_':
    return ' ';
  case 'a':
    return '\a';
  case 'b':
    return '\b';
  case 'f':
    return '\f';
  case 'n':
    return '\n';
  case 'r':
    return '\r';
  case 't':
    return '\t';
  case 'v':
    return '\v';
  default:
    return -1;
  }
}

// The text with each character for which escape gives a replacement replaced;
// a text that needs none is shared, not copied (most label texts).
template <typename Escape>
QString escaped(const QString& text, Escape escape)
{
  const auto needsEscape = [&escape](QChar c) { return escape(c) != nullptr; };
  if (std::none_of(text.begin(), text.end(), needsEscape))
    return text;
  QString result;
  result.reserve(text.size() + text.size() / 4);
  for (const QChar c : text)
  {
    if (const char* replacement = escape(c))
      result += QLatin1String(replacement);
    else
      result += c;
  }
  return result;
}

bool isQuote(const QString& text, qsizetype i)
{
  return text[i] == QLatin1Char('"');
}
} // namespace

TString tokenize(const TString& text, bool emptyMarker)
{
  if (text.empty())
    return emptyMarker ? TString("\\") : TString();
  TString token;
  token.reserve(text.size());
  for (const char byte : text)
  {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (const char letter = escapeLetter(c))
      token.append(1, '\\').append(1, letter);
    else if (c >= 0x21 && c <= 0x7e)
      token += byte;
    else
      token += TString("\\x%1").arg(TString::number(c, 16), 2, '0');
  }
  return token;
}

TString untokenize(const TString& token, bool emptyMarker)
{
  if (emptyMarker && token == "\\")
    return TString();
  TString text;
  text.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i)
  {
    if (token[i] != '\\')
    {
      text += token[i];
      continue;
    }
    if (++i == token.size())
      break;
    if (token[i] == 'x')
    {
      if (token.size() - i > 2)
      {
        text += static_cast<char>(token.substr(i + 1, 2).toInt(nullptr, 16) & 0xff);
        i += 2;
      }
      else
        text += "\\x";
    }
    else if (const int byte = unescapedByte(token[i]); byte >= 0)
      text += static_cast<char>(byte);
  }
  return text;
}

QString tokenizeRT(const QString& text, bool nonBreakingSpaces)
{
  return escaped(text, [nonBreakingSpaces](QChar c) -> const char* {
    switch (c.unicode())
    {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '&':
      return "&amp;";
    case '\n':
      return "<br>";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    case ' ':
      return nonBreakingSpaces ? "&nbsp;" : nullptr;
    default:
      return nullptr;
    }
  });
}

QString quotePythonString(const QString& text)
{
  return escaped(text, [](QChar c) -> const char* {
    switch (c.unicode())
    {
    case '\'':
      return "\\'";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\f':
      return "\\f";
    case '\t':
      return "\\t";
    case '\\':
      return "\\\\";
    default:
      return nullptr;
    }
  });
}

QString unquotePythonString(const QString& text)
{
  QString plain;
  plain.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i)
  {
    if (text[i] != QLatin1Char('\\'))
    {
      plain += text[i];
      continue;
    }
    if (++i == text.size())
      break;
    switch (text[i].unicode())
    {
    case 'n':
      plain += QLatin1Char('\n');
      break;
    case 'r':
      plain += QLatin1Char('\r');
      break;
    case 'f':
      plain += QLatin1Char('\f');
      break;
    case 't':
      plain += QLatin1Char('\t');
      break;
    default:
      plain += text[i];
      break;
    }
  }
  return plain;
}

QByteArray toQuotedShellString(const QString& text)
{
  const QByteArray bytes = text.toLocal8Bit();
  QByteArray quoted;
  quoted.reserve(bytes.size() + 2);
  quoted += '"';
  for (const char c : bytes)
  {
    if (c == '"' || c == '$' || c == '\\' || c == '`')
      quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

QString qstringStripQuotes(const QString& text)
{
  qsizetype begin = !text.isEmpty() && isQuote(text, 0) ? 1 : 0;
  qsizetype end = text.size();
  if (end > begin && isQuote(text, end - 1))
    --end;
  while (begin < end && text[begin].isSpace())
    ++begin;
  while (end > begin && text[end - 1].isSpace())
    --end;
  return text.mid(begin, end - begin);
}

TextCodec_t actualExportCodec()
{
  return Utf8;
}

QByteArray toExportCodec(const QString& text)
{
  return toCodec(actualExportCodec(), text);
}

QString fromExportCodec(const char* text, int size)
{
  return fromCodec(actualExportCodec(), text, size);
}

QString fromExportCodec(std::string text)
{
  return fromCodec(actualExportCodec(), std::move(text));
}

QByteArray toCodec(TextCodec_t codec, const QString& text)
{
  return codec == Utf8 ? text.toUtf8() : text.toLatin1();
}

QString fromCodec(TextCodec_t codec, const char* text, int size)
{
  return codec == Utf8 ? QString::fromUtf8(text, size) : QString::fromLatin1(text, size);
}

QString fromCodec(TextCodec_t codec, std::string text)
{
  return codec == Utf8 ? QString::fromUtf8(text.data(), qsizetype(text.size()))
                       : QString::fromLatin1(text.data(), qsizetype(text.size()));
}

TString getNameForCodec(TextCodec_t codec)
{
  switch (codec)
  {
  case Latin1:
    return "iso8859-1";
  case Utf8:
    return "utf-8";
  }
  return TString();
}

TString getCodecForLine(TextCodec_t codec)
{
  const TString name = getNameForCodec(codec);
  return name.empty() ? name : TString("# <defaultcodec>%1</defaultcodec>").arg(name);
}

bool getCodecInLine(const char* line, TextCodec_t* codec)
{
  if (!std::strstr(line, CODEC_TAG))
    return false;
  if (std::strstr(line, "utf-8"))
    *codec = Utf8;
  else if (std::strstr(line, "iso8859-1"))
    *codec = Latin1;
  else
    return false;
  return true;
}

} // namespace Kyb
