#include "kyb_parse_parameter.h"

#include "kyb_param_error.h"

#include <kyb_translator.h>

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
  // QString::number ignores the C library's locale: always a decimal point.
  return QString::number(value, 'e', 8);
}

QString Parse::getSelectionKeyName(const char* key)
{
  if (!key || !*key)
    return QStringLiteral("data");
  return QStringLiteral("data_") + QString::fromUtf8(key);
}

} // namespace Kyb
