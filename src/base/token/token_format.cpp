#include "token_format.h"

#include "kyb_text_tools.h"
#include "kyb_translator.h"
#include "kyb_unit.h"
#include "token_value.h"

#include <QStringList>
#include <algorithm>

namespace Kyb
{
namespace
{
constexpr unsigned MAX_FIELD = 100;
constexpr int MAX_PDP = 50;

std::map<const Unit*, int>& defaultPrecisions()
{
  static std::map<const Unit*, int> precisions;
  return precisions;
}

qsizetype digitRunEnd(const QString& text, qsizetype pos)
{
  while (pos < text.size() && text.at(pos).isNumber())
    ++pos;
  return pos;
}

// Reads a width or precision; false when the digits are no decimal number.
bool parseField(QString digits, int* field)
{
  bool ok = false;
  const unsigned value = digits.toUInt(&ok, 10);
  *field = ok ? static_cast<int>(std::min(value, MAX_FIELD)) : -1;
  return ok;
}

bool isStandAloneOption(const QString& key)
{
  return key == QLatin1String("e") || key == QLatin1String("E");
}

// Blanks in front up to the width, for a sign placed in front of the number.
QString alignRight(const QString& text, int width)
{
  return width != -1 ? text.rightJustified(width) : text;
}
} // namespace

// --- TokenFormat ----------------------------------------------------------------------------------------------------

TokenFormat::TokenFormat(const QString& text) : m_valid(true)
{
  parse(text);
  clamp();
}

TokenFormat::~TokenFormat() = default;

// Grammar: [+|-][width][.precision][<options>][[unit]]. Parsing stops quietly
// at the first character that continues none of the parts.
void TokenFormat::parse(const QString& text)
{
  qsizetype pos = 0;
  if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-')))
  {
    m_sign = true;
    ++pos;
  }

  qsizetype end = digitRunEnd(text, pos);
  if (end > pos && !parseField(text.mid(pos, end - pos), &m_width))
  {
    m_valid = false;
    return;
  }
  pos = end;

  if (pos < text.size() && text.at(pos) == QLatin1Char('.'))
  {
    ++pos;
    end = digitRunEnd(text, pos);
    if (end == pos || !parseField(text.mid(pos, end - pos), &m_precision))
    {
      m_valid = false;
      return;
    }
    pos = end;
  }

  if (pos < text.size() && text.at(pos) == QLatin1Char('<'))
    pos = parseOptions(text, pos + 1);

  if (pos < text.size() && text.at(pos) == QLatin1Char('['))
  {
    end = text.indexOf(QLatin1Char(']'), pos + 1);
    if (end < 0)
    {
      m_valid = false;
      return;
    }
    m_unit = text.mid(pos + 1, end - pos - 1);
  }
}

// Options are separated by commas outside double quotes and end at the first
// '>' outside them. An option the text ends in before its '>' is dropped.
qsizetype TokenFormat::parseOptions(const QString& text, qsizetype pos)
{
  bool quoted = false;
  QString option;
  for (; pos < text.size(); ++pos)
  {
    const QChar c = text.at(pos);
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    else if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char('>')))
    {
      if (!option.isEmpty())
        parseOption(option);
      option.clear();
      if (c == QLatin1Char('>'))
        return pos + 1;
      continue;
    }
    option.append(c);
  }
  return pos;
}

void TokenFormat::parseOption(const QString& option)
{
  const qsizetype equals = option.indexOf(QLatin1Char('='));
  const QString key = (equals < 0 ? option : option.left(equals)).trimmed();
  const QString value = equals < 0 ? QString() : qstringStripQuotes(option.mid(equals + 1).trimmed()).trimmed();
  if (key == OPTION_DECIMALS)
    m_pdp = value.toInt(nullptr, 10);
  else
    m_options[key] = value;
}

void TokenFormat::clamp()
{
  m_width = std::min(m_width, int(MAX_FIELD));
  m_precision = std::min(m_precision, int(MAX_FIELD));
  m_pdp = std::clamp(m_pdp, -MAX_PDP, MAX_PDP);
}

int TokenFormat::getUnitPrecision(const Unit* unit) const
{
  int precision = m_precision;
  if (precision == -1)
  {
    if (!unit)
      return -1;
    precision = getDefaultPrecision(unit);
    if (precision == -1)
      return -1;
  }
  return std::max(precision + m_pdp, 0);
}

void TokenFormat::setDefaultPrecision(const Unit* unit, int precision)
{
  defaultPrecisions()[unit] = precision;
}

int TokenFormat::getDefaultPrecision(const Unit* unit)
{
  const auto& precisions = defaultPrecisions();
  const auto found = precisions.find(unit);
  return found == precisions.end() ? 0 : found->second;
}

QString TokenFormat::toString()
{
  if (!m_valid)
    return QString();
  if (m_precision > 0 && m_pdp != 0)
  {
    m_precision = std::max(0, m_precision + m_pdp);
    m_pdp = 0;
  }

  QString text;
  if (m_sign)
    text += QLatin1Char('+');
  if (m_width > 0)
    text += QString::number(m_width);
  if (m_precision >= 0)
    text += QLatin1Char('.') + QString::number(m_precision);
  if (!m_options.empty() || m_pdp != 0)
  {
    QStringList options;
    for (const auto& [key, value] : m_options)
      options << (isStandAloneOption(key) ? key : QStringLiteral("%1=\"%2\"").arg(key, value));
    if (m_pdp != 0)
      options << QString::fromLatin1(m_pdp > 0 ? "%2=+%1" : "%2=%1").arg(m_pdp).arg(OPTION_DECIMALS);
    text += QLatin1Char('<') + options.join(QLatin1Char(',')) + QLatin1Char('>');
  }
  if (!m_unit.isEmpty())
    text += QLatin1Char('[') + m_unit + QLatin1Char(']');
  return text;
}

// --- Value as text --------------------------------------------------------------------------------------------------

QString Value::_invalid_value_str = QStringLiteral("???");
QString Value::_unknown_token_str = QStringLiteral("???");
QString Value::_wrong_unit_str = QStringLiteral("???");
QString Value::_wrong_format_str = QStringLiteral("???");

void Value::initializeStatics()
{
  _invalid_value_str = translate("KybToken_err", "???");
  _unknown_token_str = translate("KybToken_err", "unknown token");
  _wrong_unit_str = translate("KybToken_err", "wrong unit");
  _wrong_format_str = translate("KybToken_err", "wrong format");
}

QString Value::toString(const QString& format, ConversionResult* result) const
{
  return toString(TokenFormat(format), result);
}

QString Value::toString(const TokenFormat& format, ConversionResult* result) const
{
  ConversionResult ignored;
  ConversionResult& outcome = result ? *result : ignored;
  outcome = {CONVERSION_OK, false};

  QString text;
  switch (m_type)
  {
  case VALUE_INVALID:
    outcome.second = formatOptionString(format, OPTION_INVALID, &text);
    outcome.first = CONVERSION_INVALID_VALUE;
    return outcome.second ? text : _invalid_value_str;
  case VALUE_UNKNOWN:
    outcome.second = formatOptionString(format, OPTION_UNKNOWN, &text);
    outcome.first = CONVERSION_UNKNOWN_TOKEN;
    return outcome.second ? text : _unknown_token_str;
  case VALUE_STRING:
    return formatString(*m_payload.string, format);
  case VALUE_INT:
    return formatInteger(m_payload.integer, format, &outcome);
  case VALUE_IMAGE_ID:
    return formatInteger(m_payload.imageId->getId(), format, &outcome);
  case VALUE_DOUBLE:
    return formatDouble(m_payload.number, m_unit, format, &outcome);
  case VALUE_BOOL:
    return m_payload.flag ? QStringLiteral("True") : QStringLiteral("False");
  case VALUE_TRANSLATED_BOOL:
    return formatString(m_payload.translatedBool->getTranslation(), format);
  case VALUE_TRANSLATED_STRING:
    return formatString(m_payload.translatedString->getTranslation(), format);
  // Formatted texts are read with FormattedText::getText.
  case VALUE_FORMATTED_TEXT:
    return _invalid_value_str;
  }
  return QString();
}

bool Value::formatOptionString(const TokenFormat& format, QLatin1String key, QString* text)
{
  const auto& options = format.getOptions();
  const auto found = options.find(QString(key));
  if (found == options.end())
    return false;
  *text = found->second;
  return true;
}

// Width without decimals left-aligns a text, decimals without width
// right-align it; a text is never cut.
QString Value::formatString(const QString& text, const TokenFormat& format) const
{
  QString shown;
  if (formatOptionString(format, OPTION_VALID, &shown))
    return shown;
  const int width = format.getWidth();
  const int precision = format.getPrecision();
  if (width > 0 && precision <= 0)
    return text.leftJustified(width);
  if (width <= 0 && precision > 0)
    return text.rightJustified(precision);
  return text;
}

QString Value::formatInteger(int number, const TokenFormat& format, ConversionResult* result) const
{
  if (!format.isValid())
  {
    *result = {CONVERSION_WRONG_FORMAT, false};
    return _wrong_format_str;
  }
  QString shown;
  if (formatOptionString(format, OPTION_VALID, &shown))
    return shown;
  const int decimals = std::max(format.getPrecision(), 0);
  const int width = format.getWidth();
  if (format.getSign() && number >= 0)
    return alignRight(QStringLiteral("+%1").arg(double(number), 0, 'f', decimals, QLatin1Char(' ')), width);
  return QStringLiteral("%1").arg(double(number), std::max(width, 0), 'f', decimals, QLatin1Char(' '));
}

QString Value::formatDouble(double number, const Unit* unit, const TokenFormat& format, ConversionResult* result) const
{
  if (!format.isValid())
  {
    *result = {CONVERSION_WRONG_FORMAT, false};
    return _wrong_format_str;
  }
  if (!format.getUnit().isEmpty())
  {
    Unit::Units_t shownUnit = Unit::MM;
    if (!unit || !unit->getUnitByName(format.getUnit(), &shownUnit))
    {
      *result = {CONVERSION_WRONG_UNIT, false};
      return _wrong_unit_str;
    }
    number = unit->to(number, shownUnit);
  }
  else if (unit)
    number = unit->to(number);

  QString shown;
  if (formatOptionString(format, OPTION_VALID, &shown))
    return shown;

  const auto& options = format.getOptions();
  const char style = options.contains(QStringLiteral("e")) ? 'e' : options.contains(QStringLiteral("E")) ? 'E' : 'f';
  const int decimals = format.getUnitPrecision(unit);
  const int width = format.getWidth();
  if (format.getSign() && number >= 0.0)
    return alignRight(QStringLiteral("+%1").arg(number, 0, style, decimals, QLatin1Char(' ')), width);
  return QStringLiteral("%1").arg(number, std::max(width, 0), style, decimals, QLatin1Char(' '));
}

} // namespace Kyb
