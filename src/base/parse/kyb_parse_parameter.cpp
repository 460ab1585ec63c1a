#include "kyb_parse_parameter.h"

#include "kyb_param_error.h"

#include "kyb_translator.h"

#include <charconv>
#include <cmath>

namespace Kyb
{
void Parse::InitLibrary()
{
  installTranslator("KybParse");
}

void Parse::checkEmptyParameters(const QString& rest)
{
  if (!stripBlanks(rest).isEmpty())
    throwParamError("Kyb_Parse_err", "unknown parameter: %1", rest);
}

QString Parse::toString(double value)
{
  if (std::isnan(value))
    return NAN_STRING;
  if (std::isinf(value))
    return value < 0 ? QLatin1String("-") + INF_STRING : QString(INF_STRING);
  // to_chars ignores the locale: always a decimal point, at least two exponent digits.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific, 8).ptr;
  return QString::fromLatin1(text, end - text);
}

QString Parse::getSelectionKeyName(const char* key)
{
  if (!key || !*key)
    return QStringLiteral("data");
  return QStringLiteral("data_") + QString::fromUtf8(key);
}

} // namespace Kyb
