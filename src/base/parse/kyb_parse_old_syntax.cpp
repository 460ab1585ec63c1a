#include "kyb_parse_old_syntax.h"

#include "kyb_param_error.h"

#include "BaVec2d.h"
#include "kyb_color.h"

#include <cfloat>
#include <functional>

namespace Kyb
{
namespace
{
constexpr const char* CONTEXT = "Kyb_Parse_err";
constexpr double TOLERANCE = 1e-12;
// Groups nest this deep at most, so that a hostile string cannot exhaust the stack.
constexpr int MAX_NESTING = 64;

using Pos = qsizetype;

Pos readSpaces(const QString& text, Pos pos)
{
  while (pos < text.size() && text[pos].isSpace())
    ++pos;
  return pos;
}

Pos readTo(const QString& text, Pos pos, QChar wanted)
{
  while (pos < text.size() && text[pos] != wanted)
    ++pos;
  return pos;
}

bool holds(const QString& text, Pos pos, QChar c)
{
  return pos < text.size() && text[pos] == c;
}

Pos checkChar(const QString& text, Pos pos, QChar wanted)
{
  if (!holds(text, pos, wanted))
    throwParamError(CONTEXT, "'%1' not found", QString(wanted));
  return pos + 1;
}

Pos checkChar(const QString& text, Pos pos, QChar first, QChar second)
{
  if (!holds(text, pos, first) && !holds(text, pos, second))
    throwParamError(CONTEXT, "'%1' and '%2' not found", QString(first), QString(second));
  return pos + 1;
}

// Position after the closing quote of the quoted text at pos.
Pos parseString(const QString& text, Pos pos)
{
  pos = checkChar(text, pos, QLatin1Char('"'));
  for (; pos < text.size(); ++pos)
  {
    if (text[pos] == QLatin1Char('\\'))
      ++pos;
    else if (text[pos] == QLatin1Char('"'))
      return pos + 1;
  }
  throwParamError(CONTEXT, "Second '\"' not found");
}

// Position after the closing brace of the group at pos.
Pos parseBracket(const QString& text, Pos pos, int depth = 0)
{
  if (depth >= MAX_NESTING)
    throwParamError(CONTEXT, "Vector nested too deeply");
  pos = readSpaces(text, checkChar(text, pos, QLatin1Char('{')));
  while (pos < text.size())
  {
    if (text[pos] == QLatin1Char('{'))
    {
      pos = readSpaces(text, parseBracket(text, pos, depth + 1));
    }
    else if (text[pos] == QLatin1Char('"'))
    {
      pos = readSpaces(text, parseString(text, pos));
    }
    else
    {
      while (pos < text.size() && text[pos] != QLatin1Char(',') && text[pos] != QLatin1Char('}'))
        ++pos;
    }
    const bool closing = holds(text, pos, QLatin1Char('}'));
    pos = checkChar(text, pos, QLatin1Char(','), QLatin1Char('}'));
    if (closing)
      return pos;
    pos = readSpaces(text, pos);
  }
  throwParamError(CONTEXT, "'}' not found");
}

Pos parseValue(const QString& text, Pos pos)
{
  if (pos >= text.size())
    return text.size();
  if (text[pos] == QLatin1Char('{'))
    return parseBracket(text, pos);
  if (text[pos] == QLatin1Char('"'))
    return parseString(text, pos);
  while (pos < text.size() && !text[pos].isSpace())
    ++pos;
  return pos;
}

struct Entry
{
  QString value;
  bool quoted = false;
};

// Removes [begin, end) and the white space around it, leaving one blank
// between neighbours.
void removeEntry(QString& text, Pos begin, Pos end)
{
  while (begin > 0 && text[begin - 1].isSpace())
    --begin;
  end = readSpaces(text, end);
  const bool between = begin > 0 && end < text.size();
  text.replace(begin, end - begin, between ? QStringLiteral(" ") : QString());
}

// Finds, takes and removes the entry of the name; typeCode null accepts any type.
Entry getParameter(QString& text, const QString& name, const char* typeCode)
{
  const QString prefix = name + QLatin1Char('%');
  Pos keyBegin = 0;
  Pos assign = 0;
  for (Pos pos = 0;; pos = parseValue(text, assign + 1))
  {
    keyBegin = readSpaces(text, pos);
    if (keyBegin >= text.size())
      throwParamError(CONTEXT, "Parameter not found: %1", name);
    assign = readTo(text, keyBegin, QLatin1Char('='));
    const QStringView key = QStringView(text).mid(keyBegin, assign - keyBegin);
    if (key.size() > prefix.size() && key.startsWith(prefix))
      break;
  }
  const QStringView key = QStringView(text).mid(keyBegin, assign - keyBegin);
  if (typeCode && key != prefix + QLatin1String(typeCode))
    throwParamError(CONTEXT, "Invalid parameter type: %1 (%2 expected)", name, QLatin1String(typeCode));
  const Pos valueBegin = assign + 1;
  if (valueBegin >= text.size())
    throwParamError(CONTEXT, "Missing value for parameter: %1", name);

  Entry entry;
  Pos valueEnd = 0;
  if (text[valueBegin] == QLatin1Char('"'))
  {
    valueEnd = parseString(text, valueBegin);
    entry.value = text.mid(valueBegin + 1, valueEnd - valueBegin - 2);
    entry.quoted = true;
  }
  else
  {
    valueEnd = parseValue(text, valueBegin);
    entry.value = text.mid(valueBegin, valueEnd - valueBegin);
  }
  removeEntry(text, keyBegin, valueEnd);
  return entry;
}

QString unquoteAndResolve(const QString& text)
{
  QString plain;
  plain.reserve(text.size());
  for (Pos i = 0; i < text.size(); ++i)
  {
    if (text[i] != QLatin1Char('\\') || i + 1 == text.size())
    {
      plain += text[i];
      continue;
    }
    const QChar next = text[++i];
    switch (next.unicode())
    {
    case '0':
      plain += QChar(0);
      break;
    case 'n':
      plain += QLatin1Char('\n');
      break;
    case 'r':
      plain += QLatin1Char('\r');
      break;
    case 't':
      plain += QLatin1Char('\t');
      break;
    case 'f':
      plain += QLatin1Char('\f');
      break;
    case '"':
    case '$':
    case '\\':
    case ' ':
      plain += next;
      break;
    default:
      plain += QLatin1Char('\\') + QString(next);
      break;
    }
  }
  return plain;
}

QString quoteString(const QString& text)
{
  QString quoted;
  quoted.reserve(text.size() + 2);
  for (QChar c : text)
  {
    switch (c.unicode())
    {
    case 0:
      quoted += QLatin1String("\\0");
      break;
    case '\n':
      quoted += QLatin1String("\\n");
      break;
    case '\r':
      quoted += QLatin1String("\\r");
      break;
    case '\t':
      quoted += QLatin1String("\\t");
      break;
    case '\f':
      quoted += QLatin1String("\\f");
      break;
    case '"':
    case '$':
    case '\\':
      quoted += QLatin1Char('\\') + QString(c);
      break;
    default:
      quoted += c;
      break;
    }
  }
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString withoutTrailing(QString text, bool anyWhiteSpace)
{
  Pos end = text.size();
  while (end > 0 && (anyWhiteSpace ? text[end - 1].isSpace() : text[end - 1] == QLatin1Char(' ')))
    --end;
  text.truncate(end);
  return text;
}

// The elements of the group at pos (up to the value's last character, its
// closing brace): quoted texts without quotes, nested groups with braces,
// plain texts up to the next comma outside parentheses.
std::vector<QString> splitGroup(const QString& value, Pos pos, bool trimAnyWhiteSpace)
{
  std::vector<QString> elements;
  const Pos last = value.size() - 1;
  pos = readSpaces(value, checkChar(value, pos, QLatin1Char('{')));
  while (pos < last)
  {
    if (value[pos] == QLatin1Char('"') || value[pos] == QLatin1Char('{'))
    {
      const bool quoted = value[pos] == QLatin1Char('"');
      const Pos end = quoted ? parseString(value, pos) : parseBracket(value, pos);
      elements.push_back(quoted ? value.mid(pos + 1, end - pos - 2) : value.mid(pos, end - pos));
      pos = readSpaces(value, end);
    }
    else
    {
      const Pos begin = pos;
      for (int depth = 0; pos < last && (depth != 0 || value[pos] != QLatin1Char(',')); ++pos)
      {
        if (value[pos] == QLatin1Char('('))
          ++depth;
        else if (value[pos] == QLatin1Char(')'))
          --depth;
      }
      elements.push_back(withoutTrailing(value.mid(begin, pos - begin), trimAnyWhiteSpace));
    }
    if (pos < last)
      pos = readSpaces(value, checkChar(value, pos, QLatin1Char(',')));
  }
  checkChar(value, pos, QLatin1Char('}'));
  return elements;
}

void checkCount(const std::vector<QString>& elements, unsigned int minCount, unsigned int maxCount, const QString& name,
                const char* tooShort, const char* tooLong)
{
  const auto count = qulonglong(elements.size());
  if (count < minCount)
    throwParamError(CONTEXT, tooShort, QString::number(count), QString::number(minCount), name);
  if (count > maxCount)
    throwParamError(CONTEXT, tooLong, QString::number(count), QString::number(maxCount), name);
}

// The element texts of a vector value (not decoded).
std::vector<QString> decomposeVector(const QString& value, bool quoted, unsigned int minCount, unsigned int maxCount,
                                     const QString& name)
{
  std::vector<QString> elements;
  if (quoted)
  {
    elements.push_back(value);
  }
  else
  {
    const Pos begin = readSpaces(value, 0);
    if (begin >= value.size())
      throwParamError(CONTEXT, "Empty vector for parameter: %1", name);
    Pos end = value.size();
    if (value[begin] == QLatin1Char('"'))
    {
      end = parseString(value, begin);
      elements.push_back(value.mid(begin + 1, end - begin - 2));
    }
    else if (value[begin] == QLatin1Char('{'))
    {
      end = parseBracket(value, begin);
      elements = splitGroup(value.left(end), begin, true);
    }
    else
    {
      elements.push_back(withoutTrailing(value.mid(begin), false));
    }
    if (readSpaces(value, end) < value.size())
      throwParamError(CONTEXT, "Invalid vector for parameter: %1", name);
  }
  checkCount(elements, minCount, maxCount, name, "Vector too short for parameter %3 (%1 < %2)",
             "Vector too long for parameter %3 (%1 > %2)");
  return elements;
}

double toDouble(const QString& text, double min, double max, const QString& name)
{
  const double value = text.toDouble(); // C-locale conversion, 0 for anything else
  const double lower = min == -DBL_MAX ? min : min - TOLERANCE;
  const double upper = max == DBL_MAX ? max : max + TOLERANCE;
  if (value < lower)
    throwParamError(CONTEXT, "Double value too small for parameter %3 (%1 < %2)", QString::number(value, 'g', 6),
                    QString::number(min, 'g', 6), name);
  if (value > upper)
    throwParamError(CONTEXT, "Double value too large for parameter %3 (%1 > %2)", QString::number(value, 'g', 6),
                    QString::number(max, 'g', 6), name);
  return value < min ? min : value > max ? max : value;
}

int toInt(const QString& text, int min, int max, const QString& name)
{
  const int value = text.toInt();
  if (value < min)
    throwParamError(CONTEXT, "Integer value too small for parameter %3 (%1 < %2)", QString::number(value),
                    QString::number(min), name);
  if (value > max)
    throwParamError(CONTEXT, "Integer value too large for parameter %3 (%1 > %2)", QString::number(value),
                    QString::number(max), name);
  return value;
}

unsigned int toUInt(const QString& text, unsigned int min, unsigned int max, const QString& name)
{
  const unsigned int value = text.toUInt();
  if (value < min)
    throwParamError(CONTEXT, "Unsigned integer value too small for parameter %3 (%1 < %2)", QString::number(value),
                    QString::number(min), name);
  if (value > max)
    throwParamError(CONTEXT, "Unsigned integer value too large for parameter %3 (%1 > %2)", QString::number(value),
                    QString::number(max), name);
  return value;
}

bool toBool(const QString& text, const QString& name)
{
  if (text == QLatin1String("true"))
    return true;
  if (text != QLatin1String("false"))
    throwParamError(CONTEXT, "Invalid boolean parameter: %1 (must be 'true' or 'false')", name);
  return false;
}

Color decomposeColor(const QString& value, const QString& name)
{
  const std::vector<QString> parts = decomposeVector(value, false, 3, 4, name);
  unsigned int rgb[3];
  for (int i = 0; i < 3; ++i)
  {
    rgb[i] = parts[i].toUInt();
    if (rgb[i] > 255)
      throwParamError(CONTEXT, "Invlid color for parameter: %1", name);
  }
  Color color(rgb[0], rgb[1], rgb[2], 255);
  if (parts.size() == 4)
  {
    const unsigned int alpha = parts[3].toUInt();
    if (alpha > 255)
      throwParamError(CONTEXT, "invlid color for parameter: %1", name);
    color = Color(rgb[0], rgb[1], rgb[2], alpha);
  }
  return color;
}

// A vector entry decoded, split and converted element by element.
template <class T>
std::vector<T> readVector(QString& text, const QString& name, const char* typeCode, unsigned int minCount,
                          unsigned int maxCount, const std::function<T(const QString&)>& convert)
{
  const Entry entry = getParameter(text, name, typeCode);
  std::vector<T> values;
  for (const QString& element : decomposeVector(unquoteAndResolve(entry.value), entry.quoted, minCount, maxCount, name))
    values.push_back(convert(element));
  return values;
}

template <class Values, class Write>
QString joined(const QString& name, const char* typeCode, const Values& values, Write write)
{
  QString text = QLatin1Char(' ') + name + QLatin1Char('%') + QLatin1String(typeCode) + QLatin1String("={");
  for (std::size_t i = 0; i < values.size(); ++i)
    text += (i ? QLatin1String(", ") : QLatin1String()) + write(values[i]);
  return text + QLatin1Char('}');
}

QString entry(const QString& name, const char* typeCode, const QString& value)
{
  return QLatin1Char(' ') + name + QLatin1Char('%') + QLatin1String(typeCode) + QLatin1Char('=') + value;
}

QString doubleText(double value)
{
  return QString::number(value, 'e', 8);
}

QString boolText(bool value)
{
  return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString V541Parser::getString(QString& text, const QString& name)
{
  return unquoteAndResolve(getParameter(text, name, "s").value);
}

double V541Parser::getDouble(QString& text, const QString& name, double min, double max)
{
  return toDouble(unquoteAndResolve(getParameter(text, name, "d").value), min, max, name);
}

int V541Parser::getInt(QString& text, const QString& name, int min, int max)
{
  return toInt(unquoteAndResolve(getParameter(text, name, "i").value), min, max, name);
}

unsigned int V541Parser::getUInt(QString& text, const QString& name, unsigned int min, unsigned int max)
{
  return toUInt(unquoteAndResolve(getParameter(text, name, "u").value), min, max, name);
}

bool V541Parser::getBool(QString& text, const QString& name)
{
  return toBool(unquoteAndResolve(getParameter(text, name, "b").value), name);
}

Color V541Parser::getColor(QString& text, const QString& name)
{
  return decomposeColor(unquoteAndResolve(getParameter(text, name, "c").value), name);
}

BaVec2d<double> V541Parser::getVec2d(QString& text, const QString& name)
{
  const Entry entry = getParameter(text, name, "v2d");
  const std::vector<QString> parts = decomposeVector(unquoteAndResolve(entry.value), entry.quoted, 2, 2, name);
  return BaVec2d<double>(parts[0].toDouble(), parts[1].toDouble());
}

std::vector<double> V541Parser::getDoubleVector(QString& text, const QString& name, double min, double max,
                                                unsigned int minCount, unsigned int maxCount)
{
  return readVector<double>(text, name, "dv", minCount, maxCount,
                            [&](const QString& element) { return toDouble(element, min, max, name); });
}

std::vector<int> V541Parser::getIntVector(QString& text, const QString& name, int min, int max, unsigned int minCount,
                                          unsigned int maxCount)
{
  return readVector<int>(text, name, "iv", minCount, maxCount,
                         [&](const QString& element) { return toInt(element, min, max, name); });
}

std::vector<unsigned int> V541Parser::getUIntVector(QString& text, const QString& name, unsigned int min,
                                                    unsigned int max, unsigned int minCount, unsigned int maxCount)
{
  return readVector<unsigned int>(text, name, "uv", minCount, maxCount,
                                  [&](const QString& element) { return toUInt(element, min, max, name); });
}

std::vector<bool> V541Parser::getBoolVector(QString& text, const QString& name, unsigned int minCount,
                                            unsigned int maxCount)
{
  return readVector<bool>(text, name, "bv", minCount, maxCount,
                          [&](const QString& element) { return toBool(element, name); });
}

std::vector<Color> V541Parser::getColorVector(QString& text, const QString& name, unsigned int minCount,
                                              unsigned int maxCount)
{
  return readVector<Color>(text, name, "cv", minCount, maxCount,
                           [&](const QString& element) { return decomposeColor(element, name); });
}

// Texts are decoded element by element, so that an escaped quote inside a
// quoted element does not end it.
std::vector<QString> V541Parser::getStringVector(QString& text, const QString& name, unsigned int minCount,
                                                 unsigned int maxCount)
{
  const Entry entry = getParameter(text, name, "sv");
  std::vector<QString> elements;
  if (entry.quoted || !entry.value.startsWith(QLatin1Char('{')))
    elements.push_back(entry.value);
  else
    elements = splitGroup(entry.value, 0, false);
  for (QString& element : elements)
    element = unquoteAndResolve(element);
  checkCount(elements, minCount, maxCount, name, "Vector too short for parameter: %3 (%1 < %2)",
             "Vector too long for parameter: %3 (%1 > %2)");
  return elements;
}

bool V541Parser::parameterExists(const QString& text, const QString& name)
{
  const QString prefix = name + QLatin1Char('%');
  for (Pos pos = readSpaces(text, 0); pos < text.size();)
  {
    const Pos assign = readTo(text, pos, QLatin1Char('='));
    if (assign >= text.size())
      return false;
    if (QStringView(text).mid(pos, assign - pos).startsWith(prefix))
      return true;
    pos = readSpaces(text, parseValue(text, assign + 1));
  }
  return false;
}

void V541Parser::checkEmptyParameters(const QString& text)
{
  if (readSpaces(text, 0) < text.size())
    throwParamError(CONTEXT, "Unknown parameters: %1", text);
}

QString V541Parser::createString(const QString& name, const QString& value)
{
  return entry(name, "s", quoteString(value));
}

QString V541Parser::createDouble(const QString& name, double value)
{
  return entry(name, "d", doubleText(value));
}

QString V541Parser::createInt(const QString& name, int value)
{
  return entry(name, "i", QString::number(value));
}

QString V541Parser::createUInt(const QString& name, unsigned int value)
{
  return entry(name, "u", QString::number(value));
}

QString V541Parser::createBool(const QString& name, bool value)
{
  return entry(name, "b", boolText(value));
}

QString V541Parser::createIntVector(const QString& name, const std::vector<int>& values)
{
  return joined(name, "iv", values, [](int value) { return QString::number(value); });
}

QString V541Parser::createUIntVector(const QString& name, const std::vector<unsigned int>& values)
{
  return joined(name, "uv", values, [](unsigned int value) { return QString::number(value); });
}

QString V541Parser::createDoubleVector(const QString& name, const std::vector<double>& values)
{
  return joined(name, "dv", values, doubleText);
}

QString V541Parser::createStringVector(const QString& name, const std::vector<QString>& values)
{
  return joined(name, "sv", values, quoteString);
}

QString V541Parser::createBoolVector(const QString& name, const std::vector<bool>& values)
{
  return joined(name, "bv", values, boolText);
}

} // namespace Kyb
